#include "dialogs/care_symbols_wizard_dialog.h"

#include "dialogs/content_languages_box.h"

#include <QCheckBox>

#include "base/app_paths.h"
#include "dialogs/dialog_style.h"
#include "render/laundry_symbol_files.h"
#include "rules/care_symbol_rules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using care_symbol_rules::GROUPS;

namespace {

const QString SYMBOL_BUTTON_STYLE =
    QStringLiteral("QToolButton { background: #ffffff; border: 1px solid #dcdcdc; border-radius: 14px; padding: 12px; }"
                   " QToolButton:hover { border: 1px solid #a8c8ff; background: #f8fbff; }"
                   " QToolButton:checked { border: 2px solid #2d7ff9; background: #eef5ff; }");

QString wizard_button_style(const QString &background, const QString &hover)
{
    return QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: 700; border: none;"
                          " border-radius: 6px; padding: 8px 18px; }"
                          " QPushButton:hover { background-color: %2; }")
        .arg(background, hover);
}

const QString LAYOUT_OPTION_STYLE =
    QStringLiteral("QPushButton { background-color: #0d6efd; color: white; font-weight: 700; border: 2px solid transparent;"
                   " border-radius: 6px; padding: 8px 18px; min-height: 30px; }"
                   " QPushButton:hover { background-color: #0b5ed7; }"
                   " QPushButton:checked { background-color: #084298; border-color: #9ec5fe; }");

const QString NO_SYMBOLS_TEXT = QStringLiteral("Nenhum símbolo encontrado para esta categoria.");

QString normal_form(const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

// The key under which a listed file counts as already shown: the file it
// finally is (links followed), compared without case where the file system
// ignores case.
QString resolved_key(const QString &path)
{
    QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty())
        key = normal_form(path);
#ifdef Q_OS_WIN
    key = key.toCaseFolded();
#endif
    return key;
}

QString file_name_key(const QString &path) { return care_symbol_rules::file_name_of(path).toCaseFolded(); }

void clear_layout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            clear_layout(inner);
        delete item;
    }
}

} // namespace

CareSymbolsWizardDialog::CareSymbolsWizardDialog(QWidget *parent, FolderResolver folder_resolver,
                                                 const Selection &initial_selection)
    : QDialog(parent), _folder_resolver(std::move(folder_resolver))
{
    for (const care_symbol_rules::SymbolStep &step : GROUPS)
        _selection[step.folder] = initial_selection.value(step.folder);

    setModal(true);
    setWindowTitle(QStringLiteral("Inserir Símbolos de Cuidados"));
    resize(860, 560);
    const QString icon = app_paths::assets_path(QStringLiteral("icons/care.png"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    title_label = new QLabel(this);
    title_label->setAlignment(Qt::AlignHCenter);
    title_label->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700;"));
    layout->addWidget(title_label);

    subtitle_label = new QLabel(this);
    subtitle_label->setAlignment(Qt::AlignCenter);
    subtitle_label->setWordWrap(true);
    subtitle_label->setStyleSheet(QStringLiteral("color: #555; font-size: 13px;"));
    layout->addWidget(subtitle_label);

    auto *scroll = _symbols_scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *content = new QWidget;
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    _symbols_layout = new QVBoxLayout(content);
    _symbols_layout->setContentsMargins(0, 8, 0, 8);
    _symbols_layout->setSpacing(18);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    status_label = new QLabel(this);
    status_label->setAlignment(Qt::AlignCenter);
    status_label->setWordWrap(true);
    status_label->setStyleSheet(QStringLiteral("color: #666; font-size: 11px;"));
    layout->addWidget(status_label);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    back_button = new QPushButton(QStringLiteral("Voltar"), this);
    cancel_button = new QPushButton(QStringLiteral("Cancelar"), this);
    next_button = new QPushButton(this);
    finish_button = new QPushButton(this);
    back_button->setStyleSheet(wizard_button_style(QStringLiteral("#0d6efd"), QStringLiteral("#0b5ed7")));
    cancel_button->setStyleSheet(wizard_button_style(QStringLiteral("#ff7a00"), QStringLiteral("#e86f00")));
    next_button->setStyleSheet(wizard_button_style(QStringLiteral("#198754"), QStringLiteral("#157347")));
    finish_button->setStyleSheet(wizard_button_style(QStringLiteral("#198754"), QStringLiteral("#157347")));
    buttons->addWidget(back_button);
    buttons->addStretch();
    for (QPushButton *button : {cancel_button, next_button, finish_button})
        buttons->addWidget(button);
    for (QPushButton *button : {back_button, cancel_button, next_button, finish_button}) {
        button->setFixedHeight(38);
        button->setAutoDefault(false);
    }
    layout->addLayout(buttons);

    connect(back_button, &QPushButton::clicked, this, &CareSymbolsWizardDialog::_go_back);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(next_button, &QPushButton::clicked, this, &CareSymbolsWizardDialog::_go_next);
    connect(finish_button, &QPushButton::clicked, this, &CareSymbolsWizardDialog::_finish);

    _load_current_step();
}

QStringList CareSymbolsWizardDialog::selected_paths() const
{
    QStringList paths;
    for (const care_symbol_rules::SymbolStep &step : GROUPS)
        for (const QString &path : _selection.value(step.folder))
            if (!path.isEmpty())
                paths << path;
    return paths;
}

QList<int> CareSymbolsWizardDialog::row_layout_counts() const { return _row_layout_counts; }

QString CareSymbolsWizardDialog::row_alignment() const
{
    if (_row_alignment == QStringLiteral("left") || _row_alignment == QStringLiteral("right"))
        return _row_alignment;
    return QStringLiteral("center");
}

int CareSymbolsWizardDialog::total_selected() const { return selected_paths().size(); }

QStringList CareSymbolsWizardDialog::_collect_files(const QString &folder_name) const
{
    QStringList files;
    if (!_folder_resolver)
        return files;
    QSet<QString> seen_files;
    QSet<QString> seen_names;
    for (const QString &folder : _folder_resolver(folder_name)) {
        if (!QFileInfo(folder).isDir())
            continue;
        const QDir dir(folder);
        // Only regular files (or links to them): drawing a FIFO's button
        // would wait for a writer, a device's would read without end.
        QStringList names = dir.entryList(QDir::Files);
        names.removeIf([&dir](const QString &name) { return !QFileInfo(dir.filePath(name)).isFile(); });
        for (const QString &name : care_symbol_rules::ordered_symbol_file_names(names)) {
            const QString path = normal_form(dir.filePath(name));
            // The same file reached again (a linked or differently spelt
            // folder), or a copy of a symbol already listed from an earlier
            // folder (an application copy beside the development folder):
            // each symbol is offered once.
            const QString file_key = resolved_key(path);
            const QString name_key = name.toCaseFolded();
            if (seen_files.contains(file_key) || seen_names.contains(name_key))
                continue;
            seen_files.insert(file_key);
            seen_names.insert(name_key);
            files << path;
        }
    }
    return files;
}

void CareSymbolsWizardDialog::_load_current_step()
{
    const care_symbol_rules::SymbolStep &step = GROUPS[_current_step];
    title_label->setText(step.title);
    subtitle_label->setText(QStringLiteral("Selecione até 2 símbolo(s) desta categoria. Depois avance para o próximo grupo."));

    clear_layout(_symbols_layout);
    _buttons.clear();

    const QStringList files = _collect_files(step.folder);
    // A chosen path shows as its button when it names the same file; the
    // wizard lists each symbol once, so a chosen copy from another folder
    // (or another installation) is matched by its file name.
    QSet<QString> chosen_paths;
    QSet<QString> chosen_names;
    for (const QString &path : _selection.value(step.folder)) {
        chosen_paths.insert(normal_form(path));
        chosen_names.insert(file_name_key(path));
    }

    _symbols_layout->addStretch();
    if (files.isEmpty()) {
        auto *notice = new QLabel(NO_SYMBOLS_TEXT);
        notice->setAlignment(Qt::AlignCenter);
        notice->setStyleSheet(QStringLiteral("color: #666; font-size: 13px; padding: 20px;"));
        _symbols_layout->addWidget(notice);
    } else {
        QHBoxLayout *row = nullptr;
        for (int i = 0; i < files.size(); ++i) {
            if (i % BUTTONS_PER_ROW == 0) {
                if (row)
                    row->addStretch();
                row = new QHBoxLayout;
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(18);
                row->addStretch();
                _symbols_layout->addLayout(row);
            }
            QToolButton *button = _make_symbol_button(files[i]);
            button->setChecked(chosen_paths.contains(files[i]) || chosen_names.contains(file_name_key(files[i])));
            row->addWidget(button, 0, Qt::AlignCenter);
            _buttons.append({files[i], button});
        }
        row->addStretch();
    }
    _symbols_layout->addStretch();
    // Each step starts at its first symbols, whatever the previous step scrolled to.
    _symbols_layout->activate();
    _symbols_scroll->verticalScrollBar()->setValue(0);

    const bool last = _current_step == int(GROUPS.size()) - 1;
    back_button->setVisible(_current_step > 0);
    next_button->setVisible(!last);
    next_button->setText(step.next_text);
    finish_button->setVisible(last);
    if (instructions_check)
        instructions_check->setVisible(last);
    if (languages_box)
        languages_box->setVisible(last);
    _update_status_label();
}

void CareSymbolsWizardDialog::offer_instructions(bool create, const content_languages::Choice &languages)
{
    _instruction_languages = languages;
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    const int at = layout->indexOf(status_label);
    if (!languages_box) {
        languages_box = new ContentLanguagesBox(languages, this);
        layout->insertWidget(at, languages_box);
    }
    if (create && !instructions_check) {
        instructions_check = new QCheckBox(QStringLiteral("Inserir também as instruções de cuidado por escrito"), this);
        instructions_check->setStyleSheet(QStringLiteral("QCheckBox { font-weight: 600; padding: 4px; }"));
        layout->insertWidget(at, instructions_check, 0, Qt::AlignHCenter);
    }
    const bool last = _current_step == int(GROUPS.size()) - 1;
    languages_box->setVisible(last);
    if (instructions_check)
        instructions_check->setVisible(last);
}

bool CareSymbolsWizardDialog::write_instructions() const { return instructions_check && instructions_check->isChecked(); }

content_languages::Choice CareSymbolsWizardDialog::instruction_languages() const
{
    return languages_box ? languages_box->choice() : _instruction_languages;
}

QToolButton *CareSymbolsWizardDialog::_make_symbol_button(const QString &path)
{
    auto *button = new QToolButton;
    button->setCheckable(true);
    button->setFixedSize(SYMBOL_BUTTON_SIZE, SYMBOL_BUTTON_SIZE);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(false);
    const QImage picture = load_symbol_pixmap(path, SYMBOL_ICON_SIZE);
    if (!picture.isNull())
        button->setIcon(QIcon(QPixmap::fromImage(picture)));
    button->setIconSize(QSize(SYMBOL_ICON_SIZE, SYMBOL_ICON_SIZE));
    button->setToolTip(QFileInfo(path).completeBaseName());
    button->setProperty("symbol_path", path);
    button->setStyleSheet(SYMBOL_BUTTON_STYLE);
    connect(button, &QToolButton::clicked, this, [this, button] { _on_symbol_button_clicked(button); });
    return button;
}

void CareSymbolsWizardDialog::_on_symbol_button_clicked(QToolButton *button)
{
    int checked = 0;
    for (const auto &entry : _buttons)
        checked += entry.second->isChecked() ? 1 : 0;
    if (checked > MAX_PER_STEP)
        button->setChecked(false);
    _save_current_selection();
    _update_status_label();
}

void CareSymbolsWizardDialog::_save_current_selection()
{
    QStringList chosen;
    for (const auto &entry : _buttons)
        if (entry.second->isChecked() && chosen.size() < MAX_PER_STEP)
            chosen << entry.first;
    _selection[GROUPS[_current_step].folder] = chosen;
}

void CareSymbolsWizardDialog::_update_status_label()
{
    const int total = total_selected();
    if (_buttons.isEmpty()) {
        status_label->setText(NO_SYMBOLS_TEXT);
    } else {
        const int in_step = _selection.value(GROUPS[_current_step].folder).size();
        status_label->setText(QStringLiteral("%1 símbolo(s) carregado(s). Selecionados nesta etapa: %2/2. Total atual: %3.")
                                  .arg(_buttons.size())
                                  .arg(in_step)
                                  .arg(total));
    }
    finish_button->setText(QStringLiteral("Inserir os %1 símbolos na etiqueta").arg(total));
}

void CareSymbolsWizardDialog::_go_back()
{
    _save_current_selection();
    if (_current_step > 0)
        --_current_step;
    _load_current_step();
}

void CareSymbolsWizardDialog::_go_next()
{
    _save_current_selection();
    if (_current_step < int(GROUPS.size()) - 1)
        ++_current_step;
    _load_current_step();
}

bool CareSymbolsWizardDialog::_confirm_small_count(int total)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmar quantidade de símbolos"),
                    QStringLiteral("Você selecionou apenas %1 símbolo(s). Tem certeza que deseja inserir somente %1 "
                                   "símbolo(s)?")
                        .arg(total),
                    QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    dialog_style::_style_ok_cancel_buttons(yes, no);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void CareSymbolsWizardDialog::_finish()
{
    _save_current_selection();
    _update_status_label();
    const int total = total_selected();
    if (total == 0) {
        QMessageBox::warning(this, QStringLiteral("Nenhum símbolo selecionado"),
                             QStringLiteral("Selecione pelo menos 1 símbolo antes de inserir na etiqueta."));
        return;
    }
    if (total <= 4) {
        if (!_confirm_small_count(total))
            return;
        _row_layout_counts.clear();
        _row_alignment = QStringLiteral("center");
    } else if (total >= 6 && total <= 10) {
        const std::optional<RowLayoutAnswer> answer =
            _ask_row_layout(QStringLiteral("Escolher distribuição dos %1 símbolos").arg(total),
                            QStringLiteral("Como deseja organizar os %1 símbolos?").arg(total), total);
        if (!answer)
            return;
        _row_layout_counts = answer->counts;
        _row_alignment = answer->alignment;
    } else {
        _row_layout_counts.clear();
        _row_alignment = QStringLiteral("center");
    }
    accept();
}

std::optional<CareSymbolsWizardDialog::RowLayoutAnswer> CareSymbolsWizardDialog::_ask_row_layout(const QString &title,
                                                                                                 const QString &question,
                                                                                                 int total)
{
    const QList<care_symbol_rules::RowLayoutOption> options = care_symbol_rules::row_layout_options(total);
    QDialog dialog(this);
    dialog.setModal(true);
    dialog.setWindowTitle(title);
    dialog.setMinimumWidth(540);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    auto *question_label = new QLabel(question, &dialog);
    question_label->setAlignment(Qt::AlignCenter);
    question_label->setWordWrap(true);
    question_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700;"));
    layout->addWidget(question_label);

    auto *layout_title = new QLabel(QStringLiteral("Distribuição:"), &dialog);
    layout_title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(layout_title);
    auto *option_group = new QButtonGroup(&dialog);
    option_group->setExclusive(true);
    for (int i = 0; i < options.size(); ++i) {
        auto *option = new QPushButton(options[i].text, &dialog);
        option->setCheckable(true);
        option->setAutoDefault(false);
        option->setStyleSheet(LAYOUT_OPTION_STYLE);
        option->setChecked(i == 0);
        option_group->addButton(option, i);
        layout->addWidget(option);
    }

    auto *alignment_title = new QLabel(QStringLiteral("Alinhamento dos símbolos nas duas linhas:"), &dialog);
    alignment_title->setStyleSheet(QStringLiteral("font-weight: 700; margin-top: 8px;"));
    layout->addWidget(alignment_title);
    auto *alignment_row = new QHBoxLayout;
    auto *alignment_group = new QButtonGroup(&dialog);
    alignment_group->setExclusive(true);
    const QList<QPair<QString, QString>> alignments{{QStringLiteral("Alinhar à esquerda"), QStringLiteral("left")},
                                                    {QStringLiteral("Centralizar"), QStringLiteral("center")},
                                                    {QStringLiteral("Alinhar à direita"), QStringLiteral("right")}};
    QList<QCheckBox *> alignment_boxes;
    for (const auto &[text, value] : alignments) {
        auto *box = new QCheckBox(text, &dialog);
        box->setProperty("alignment", value);
        box->setChecked(value == QStringLiteral("center"));
        alignment_group->addButton(box);
        alignment_row->addWidget(box);
        alignment_boxes << box;
    }
    layout->addLayout(alignment_row);

    auto *button_row = new QHBoxLayout;
    button_row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), &dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    cancel->setStyleSheet(BUTTON_CANCEL_STYLE);
    ok->setStyleSheet(BUTTON_OK_STYLE);
    cancel->setAutoDefault(false);
    button_row->addWidget(cancel);
    button_row->addWidget(ok);
    layout->addLayout(button_row);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const int chosen = option_group->checkedId();
    if (chosen < 0 || chosen >= options.size())
        return std::nullopt;
    QString alignment = QStringLiteral("center");
    for (QCheckBox *box : alignment_boxes)
        if (box->isChecked())
            alignment = box->property("alignment").toString().toLower();
    if (alignment != QStringLiteral("left") && alignment != QStringLiteral("right"))
        alignment = QStringLiteral("center");
    return RowLayoutAnswer{options[chosen].counts, alignment};
}
