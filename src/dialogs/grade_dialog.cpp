#include "dialogs/grade_dialog.h"

#include "dialogs/dialog_style.h"

#include "dialogs/assistant_button_look.h"

#include "base/app_paths.h"
#include "base/app_settings.h"
#include "dialogs/confirm_delete_dialog.h"
#include "dialogs/eliding_push_button.h"
#include "dialogs/long_text_display.h"
#include "dialogs/text_length_limit.h"
#include "model/record_values.h"
#include "rules/content_text.h"
#include "rules/grade_text.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString WINDOW_TITLE = QStringLiteral("Adicionar Grade");

const QString ADD_BUTTON_STYLE =
    QStringLiteral("QPushButton { background-color: #2563eb; color: white; font-weight: 700; border: none;"
                   " border-radius: 8px; padding: 8px 16px; }"
                   " QPushButton:hover { background-color: #1d4ed8; }");
const QString CARD_BUTTON_STYLE =
    QStringLiteral("QPushButton { text-align: center; background: white; border: 1px solid #d0d7de; border-radius: 12px;"
                   " padding: 10px 14px; font-size: 18px; font-weight: 800; }"
                   " QPushButton:hover { border: 1px solid #6aa9ff; background: #f8fbff; }"
                   " QPushButton:checked { border: 2px solid #2d7ff9; background: #eef5ff; }");
const QString DELETE_BUTTON_STYLE =
    QStringLiteral("QPushButton { background-color: #dc2626; color: white; font-weight: 700; border: none;"
                   " border-radius: 8px; padding: 7px 12px; }"
                   " QPushButton:hover { background-color: #b91c1c; }");
const QString SECTION_CAPTION_STYLE = QStringLiteral("font-size: 13px; font-weight: 700; color: #444;");

// Removes and disposes of everything in the layout. Widgets go later: the
// click that asked for the rebuild may still be on its way to one of them.
void clear_layout(QLayout *layout)
{
    while (QLayoutItem *entry = layout->takeAt(0)) {
        if (QWidget *widget = entry->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = entry->layout()) {
            clear_layout(inner);
        }
        delete entry;
    }
}

} // namespace

const QStringList &GradeDialog::PRESET_GRADES = grade_text::PRESET_GRADES;
const QString &GradeDialog::SETTINGS_KEY = settings_keys::GRADE_OPTIONS;

GradeDialog::GradeDialog(QWidget *parent, const QString &initial_grade) : QDialog(parent)
{
    setWindowTitle(WINDOW_TITLE);
    setModal(true);
    resize(620, 620);
    const QString icon = app_paths::assets_path(QStringLiteral("icons/grade.png"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));

    settings = open_app_settings(this);
    _custom_options = grade_text::saved_grades_from(app_settings::text_list(*settings, SETTINGS_KEY));
    _selected_grade = grade_text::_normalize_grade(initial_grade);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 18);
    root->setSpacing(12);

    add_dialog_title(root, this, QStringLiteral("Escolha a grade"));
    add_dialog_subtitle(root, this,
                        QStringLiteral("As grades padrão não podem ser excluídas. As grades adicionadas pelo "
                                       "usuário podem ser removidas da lista."));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cards_host = new QWidget(scroll);
    _cards_layout = new QVBoxLayout(cards_host);
    _cards_layout->setContentsMargins(0, 0, 0, 0);
    _cards_layout->setSpacing(12);
    scroll->setWidget(cards_host);
    root->addWidget(scroll, 1);

    auto *custom_caption = new QLabel(QStringLiteral("Adicionar grade personalizada"), this);
    custom_caption->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; margin-top: 4px;"));
    root->addWidget(custom_caption);

    auto *add_row = new QHBoxLayout;
    custom_edit = new QLineEdit(this);
    custom_edit->setPlaceholderText(QStringLiteral("Digite a nova grade"));
    custom_edit->setMaxLength(record_values::MAX_TEXT_CHARS);
    connect(custom_edit, &QLineEdit::textChanged, this, &GradeDialog::_refresh_limit_note);
    connect(custom_edit, &QLineEdit::returnPressed, this, &GradeDialog::_add_custom_grade);
    add_row->addWidget(custom_edit, 1);
    add_btn = new QPushButton(QStringLiteral("Adicionar"), this);
    add_btn->setMinimumHeight(36);
    add_btn->setStyleSheet(ADD_BUTTON_STYLE);
    add_btn->setAutoDefault(false);
    connect(add_btn, &QPushButton::clicked, this, &GradeDialog::_add_custom_grade);
    add_row->addWidget(add_btn);
    root->addLayout(add_row);

    limit_label = TextLengthLimit::make_note(this);
    root->addWidget(limit_label);

    preview_label = new QLabel(this);
    preview_label->setAlignment(Qt::AlignCenter);
    preview_label->setWordWrap(true);
    // A size is shown as typed, never read as markup.
    preview_label->setTextFormat(Qt::PlainText);
    preview_label->setStyleSheet(QStringLiteral("QLabel { padding: 12px; background: #f8f9fb; border: 1px solid #e1e4e8;"
                                                " border-radius: 12px; font-size: 18px; font-weight: 800; }"));
    root->addWidget(preview_label);

    QDialogButtonBox *buttons = assistant_button_row(this, &insert_btn, &cancel_btn);
    connect(insert_btn, &QPushButton::clicked, this, &GradeDialog::_accept_dialog);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(buttons);

    _rebuild_cards();
}

QFrame *GradeDialog::_make_card(const QString &grade, bool saved)
{
    auto *card = new QFrame;
    card->setFrameShape(QFrame::NoFrame);
    card->setStyleSheet(QStringLiteral("QFrame { background: transparent; border: none; }"));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // A long saved size is shown cut, whole in the tooltip, and leaves room for "Excluir".
    auto *main_button = new ElidingPushButton(grade, card);
    main_button->setCheckable(true);
    main_button->setMinimumHeight(52);
    main_button->setCursor(Qt::PointingHandCursor);
    main_button->setStyleSheet(CARD_BUTTON_STYLE);
    main_button->setAutoDefault(false);
    connect(main_button, &QPushButton::clicked, this, [this, grade] { _select_grade(grade); });
    layout->addWidget(main_button, 1);
    _buttons.insert(grade, main_button);

    if (saved) {
        auto *delete_button = new QPushButton(QStringLiteral("Excluir"), card);
        delete_button->setMinimumHeight(38);
        delete_button->setCursor(Qt::PointingHandCursor);
        delete_button->setStyleSheet(DELETE_BUTTON_STYLE);
        delete_button->setAutoDefault(false);
        connect(delete_button, &QPushButton::clicked, this, [this, grade] { _delete_custom_grade(grade); });
        layout->addWidget(delete_button);
        _delete_buttons.insert(grade, delete_button);
    }
    return card;
}

void GradeDialog::_rebuild_cards()
{
    clear_layout(_cards_layout);
    _buttons.clear();
    _delete_buttons.clear();
    QWidget *host = _cards_layout->parentWidget();

    auto *standard_caption = new QLabel(QStringLiteral("Grades padrão"), host);
    standard_caption->setStyleSheet(SECTION_CAPTION_STYLE);
    _cards_layout->addWidget(standard_caption);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (int i = 0; i < PRESET_GRADES.size(); ++i)
        grid->addWidget(_make_card(PRESET_GRADES[i], false), i / 4, i % 4);
    _cards_layout->addLayout(grid);

    auto *custom_caption = new QLabel(QStringLiteral("Grades personalizadas"), host);
    custom_caption->setStyleSheet(SECTION_CAPTION_STYLE + QStringLiteral(" margin-top: 6px;"));
    _cards_layout->addWidget(custom_caption);

    if (_custom_options.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Nenhuma grade personalizada adicionada."), host);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #777; padding: 10px;"));
        _cards_layout->addWidget(none);
    }
    for (const QString &grade : _custom_options)
        _cards_layout->addWidget(_make_card(grade, true));
    _cards_layout->addStretch(1);
    _refresh_state();
}

void GradeDialog::_refresh_state()
{
    for (auto it = _buttons.cbegin(); it != _buttons.cend(); ++it)
        it.value()->setChecked(it.key() == _selected_grade);
    insert_btn->setEnabled(!_selected_grade.isEmpty());
    preview_label->setText(_selected_grade.isEmpty()
                               ? QStringLiteral("Nenhuma grade selecionada")
                               : QStringLiteral("Grade selecionada: ")
                                     + long_text_display::breakable(long_text_display::shortened(_selected_grade)));
    preview_label->setToolTip(long_text_display::shortened(_selected_grade) == _selected_grade
                                  ? QString()
                                  : long_text_display::tooltip_lines(_selected_grade));
}

void GradeDialog::_refresh_limit_note()
{
    const bool full = custom_edit->text().size() >= custom_edit->maxLength();
    limit_label->setText(full ? QStringLiteral("A grade chegou ao limite de %1 caracteres; o que passar disso não entra.")
                                    .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(custom_edit->maxLength()))
                              : QString());
    limit_label->setVisible(full);
}

void GradeDialog::_select_grade(const QString &grade)
{
    _selected_grade = grade_text::_normalize_grade(grade);
    _refresh_state();
}

void GradeDialog::_write_custom_options(StoreChange change)
{
    if (content_text::write_saved_texts(*settings, SETTINGS_KEY, _custom_options))
        return;
    const QString consequence = change == StoreChange::Added
                                    ? QStringLiteral("A grade será usada agora, mas não ficará salva para a próxima vez.")
                                    : QStringLiteral("A grade sai da lista agora, mas voltará a aparecer na próxima vez.");
    QMessageBox::warning(this, WINDOW_TITLE,
                         QStringLiteral("Não foi possível gravar as grades salvas nas configurações.\n\n") + consequence);
}

void GradeDialog::_add_custom_grade()
{
    const QString grade = grade_text::_normalize_grade(custom_edit->text());
    if (grade.isEmpty()) {
        QMessageBox::warning(this, WINDOW_TITLE, QStringLiteral("Digite uma grade para adicionar."));
        return;
    }
    // A size the label cannot take is not saved; the field keeps it for shortening.
    if (const std::optional<QString> problem = grade_text::length_problem(grade)) {
        QMessageBox::warning(this, WINDOW_TITLE, *problem);
        return;
    }
    if (PRESET_GRADES.contains(grade) || _custom_options.contains(grade)) {
        _select_grade(grade);
        custom_edit->clear();
        return;
    }
    _custom_options.append(grade);
    _selected_grade = grade;
    custom_edit->clear();
    _rebuild_cards();
    // Kept for this use even when the store cannot be written.
    _write_custom_options(StoreChange::Added);
}

void GradeDialog::_delete_custom_grade(const QString &grade)
{
    const QString key = grade_text::_normalize_grade(grade);
    if (!_custom_options.contains(key))
        return;
    // A long size is named by its beginning and its end, and may break anywhere.
    ConfirmDeleteDialog confirm(this, QStringLiteral("Excluir grade personalizada"),
                                QStringLiteral("Deseja apagar a grade personalizada \"%1\"?")
                                    .arg(long_text_display::breakable(long_text_display::shortened(key))));
    if (confirm.exec() != QDialog::Accepted)
        return;
    _custom_options.removeAll(key);
    if (_selected_grade == key)
        _selected_grade.clear();
    _rebuild_cards();
    _write_custom_options(StoreChange::Deleted);
}

void GradeDialog::_accept_dialog()
{
    if (_selected_grade.isEmpty()) {
        QMessageBox::warning(this, WINDOW_TITLE, QStringLiteral("Escolha ou adicione uma grade antes de inserir."));
        return;
    }
    // A size saved by an earlier version may be longer than a label's text.
    if (const std::optional<QString> problem = grade_text::length_problem(_selected_grade)) {
        QMessageBox::warning(this, WINDOW_TITLE, *problem);
        return;
    }
    accept();
}

void GradeDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && custom_edit->hasFocus()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
