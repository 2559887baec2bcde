#include "dialogs/composition_dialog.h"

#include "dialogs/assistant_button_look.h"

#include "base/app_paths.h"
#include "base/app_settings.h"
#include "dialogs/content_languages_box.h"
#include "dialogs/dialog_style.h"
#include "dialogs/long_text_display.h"
#include "dialogs/percent_spin_box.h"
#include "dialogs/text_length_limit.h"
#include "model/record_values.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const QString WINDOW_TITLE = QStringLiteral("Adicionar Composição");
const QString EMPTY_PREVIEW = QStringLiteral("Nenhuma composição informada");

const QString ADD_BUTTON_STYLE =
    QStringLiteral("QPushButton { background-color: #2563eb; color: white; font-weight: 700; border: none;"
                   " border-radius: 8px; padding: 8px 18px; }"
                   " QPushButton:hover { background-color: #1d4ed8; }");
const QString REMOVE_BUTTON_STYLE =
    QStringLiteral("QPushButton { background-color: #dc2626; border: none; border-radius: 9px; padding: 8px 10px;"
                   " color: white; font-size: 11px; font-weight: 700; }"
                   " QPushButton:hover { background-color: #b91c1c; }"
                   " QPushButton:disabled { background-color: #fca5a5; color: #fff7f7; }");

constexpr int FOLDED_NAME_ROLE = Qt::UserRole + 1;

// Completes fibre names without regard to case or accents: the typed text and
// the names are compared folded, and the name is inserted as written.
class FibreNameCompleter : public QCompleter {
public:
    FibreNameCompleter(QAbstractItemModel *model, QObject *parent) : QCompleter(model, parent)
    {
        setCompletionRole(FOLDED_NAME_ROLE);
        setCaseSensitivity(Qt::CaseInsensitive);
        setModelSorting(QCompleter::UnsortedModel);
        setCompletionMode(QCompleter::PopupCompletion);
    }

    QStringList splitPath(const QString &path) const override { return {composition_text::folded_for_matching(path)}; }

    QString pathFromIndex(const QModelIndex &index) const override { return index.data(Qt::DisplayRole).toString(); }
};

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

} // namespace

CompositionDialog::CompositionDialog(QWidget *parent, const QString &initial_text) : QDialog(parent)
{
    setWindowTitle(WINDOW_TITLE);
    setModal(true);
    resize(760, 680);
    const QString icon = app_paths::assets_path(QStringLiteral("icons/composicao.png"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));

    _fibre_names = new QStandardItemModel(this);
    for (const QString &name : composition_text::FIBRE_NAMES) {
        auto *entry = new QStandardItem(name);
        entry->setData(composition_text::folded_for_matching(name), FOLDED_NAME_ROLE);
        _fibre_names->appendRow(entry);
    }

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 18);
    root->setSpacing(12);

    add_dialog_title(root, this, QStringLiteral("Montar composição do produto"));
    add_dialog_subtitle(root, this,
                        QStringLiteral("Informe um ou mais materiais. O app sempre colocará primeiro a "
                                       "composição com maior percentual. O resultado será inserido em "
                                       "MAIÚSCULAS."));

    auto *scroll = _rows_scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *rows_host = new QWidget(scroll);
    rows_host->setObjectName(QStringLiteral("compositionRows"));
    rows_host->setStyleSheet(QStringLiteral("QWidget#compositionRows { background: transparent; }"));
    _rows_layout = new QVBoxLayout(rows_host);
    _rows_layout->setContentsMargins(0, 0, 0, 0);
    _rows_layout->setSpacing(10);
    _rows_layout->addStretch(1);
    scroll->setWidget(rows_host);
    scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll, 1);

    add_btn = new QPushButton(QStringLiteral("Adicionar material"), this);
    add_btn->setStyleSheet(ADD_BUTTON_STYLE);
    add_btn->setAutoDefault(false);
    connect(add_btn, &QPushButton::clicked, this, [this] { _add_row(); });
    root->addWidget(add_btn, 0, Qt::AlignHCenter);

    legend_check = new QCheckBox(QStringLiteral("Incluir legenda COMPOSIÇÃO:"), this);
    legend_check->setStyleSheet(QStringLiteral("QCheckBox { font-weight: 600; padding: 4px; }"));
    legend_check->setChecked(initial_text.isEmpty() || composition_text::_text_has_composition_legend(initial_text));
    connect(legend_check, &QCheckBox::toggled, this, &CompositionDialog::_refresh_preview);
    root->addWidget(legend_check, 0, Qt::AlignHCenter);

    // A block being edited opens in the languages it was written in; a new one in the operator's.
    content_languages::Choice remembered;
    {
        const std::unique_ptr<QSettings> settings(open_app_settings(nullptr));
        remembered = content_languages::read_choice(*settings);
    }
    const composition_text::ReadComposition initial = composition_text::read_composition(initial_text, remembered);
    languages_box = new ContentLanguagesBox(initial_text.trimmed().isEmpty() ? remembered : initial.choice, this);
    connect(languages_box, &ContentLanguagesBox::choiceChanged, this, &CompositionDialog::_refresh_preview);
    root->addWidget(languages_box);

    auto *preview_caption = new QLabel(QStringLiteral("Pré-visualização"), this);
    preview_caption->setAlignment(Qt::AlignCenter);
    preview_caption->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; margin-top: 4px;"));
    root->addWidget(preview_caption);

    // The preview wraps its lines and, past a few lines, scrolls inside its own area.
    _preview_scroll = new QScrollArea(this);
    _preview_scroll->setWidgetResizable(true);
    _preview_scroll->setFrameShape(QFrame::NoFrame);
    _preview_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _preview_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    preview_label = new QLabel(EMPTY_PREVIEW, _preview_scroll);
    preview_label->setAlignment(Qt::AlignCenter);
    preview_label->setWordWrap(true);
    preview_label->setMinimumHeight(110);
    preview_label->setStyleSheet(QStringLiteral("QLabel { padding: 14px; background: #f8f9fb; border: 1px solid #e1e4e8;"
                                                " border-radius: 12px; font-size: 16px; font-weight: 700; }"));
    _preview_scroll->setWidget(preview_label);
    _preview_scroll->viewport()->installEventFilter(this);
    root->addWidget(_preview_scroll);

    limit_label = TextLengthLimit::make_note(this);
    limit_label->setAlignment(Qt::AlignCenter);
    root->addWidget(limit_label);

    QDialogButtonBox *buttons = assistant_button_row(this, &insert_btn, &cancel_btn);
    connect(insert_btn, &QPushButton::clicked, this, &CompositionDialog::_accept_dialog);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(buttons);

    for (const composition_text::CompositionRow &row : initial.rows)
        _add_row(row.percent, row.material);
    if (initial.rows.empty())
        _add_row(100.0, QStringLiteral("ALGODÃO"));
    _building = false;
    _refresh_preview();
}

void CompositionDialog::_add_row(std::optional<double> percent, const QString &material)
{
    const double value = percent.value_or(_remaining_percent());

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("compositionRowCard"));
    card->setStyleSheet(QStringLiteral("QFrame#compositionRowCard { background: white; border: 1px solid #d0d7de;"
                                       " border-radius: 12px; }"));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    Row row;
    row.card = card;

    auto *percent_column = new QVBoxLayout;
    percent_column->setContentsMargins(0, 0, 0, 0);
    percent_column->setSpacing(4);
    percent_column->addWidget(caption(QStringLiteral("Percentual"), card));
    row.percent_spin = new PercentSpinBox(card);
    // Decimals and range first, so that the value is held within them.
    row.percent_spin->setDecimals(2);
    row.percent_spin->setRange(0.0, 100.0);
    row.percent_spin->setSingleStep(1.0);
    row.percent_spin->setSuffix(QStringLiteral("%"));
    row.percent_spin->setValue(value);
    percent_column->addWidget(row.percent_spin);
    layout->addLayout(percent_column);

    auto *material_column = new QVBoxLayout;
    material_column->setContentsMargins(0, 0, 0, 0);
    material_column->setSpacing(4);
    material_column->addWidget(caption(QStringLiteral("Material"), card));
    row.material_edit = new QLineEdit(composition_text::_normalize_material(material), card);
    row.material_edit->setPlaceholderText(QStringLiteral("Ex.: ALGODÃO"));
    row.material_edit->setMaxLength(record_values::MAX_TEXT_CHARS);
    row.material_edit->setCompleter(new FibreNameCompleter(_fibre_names, row.material_edit));
    material_column->addWidget(row.material_edit);
    layout->addLayout(material_column, 1);

    row.remove_btn = new QPushButton(QStringLiteral("Remover"), card);
    row.remove_btn->setProperty("role", QStringLiteral("remove-row"));
    row.remove_btn->setStyleSheet(REMOVE_BUTTON_STYLE);
    row.remove_btn->setAutoDefault(false);
    layout->addWidget(row.remove_btn, 0, Qt::AlignBottom);

    connect(row.percent_spin, &QDoubleSpinBox::valueChanged, this, &CompositionDialog::_refresh_preview);
    connect(row.material_edit, &QLineEdit::textChanged, this, &CompositionDialog::_refresh_preview);
    connect(row.remove_btn, &QPushButton::clicked, this, [this, card] { _remove_row(card); });

    // The last entry of the layout is the stretch that keeps the cards at the top.
    _rows_layout->insertWidget(_rows_layout->count() - 1, card);
    rows.push_back(row);
    _refresh_remove_buttons();
    _refresh_preview();
}

void CompositionDialog::_remove_row(QFrame *card)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [card](const Row &row) { return row.card == card; });
    if (found == rows.end() || rows.size() <= 1)
        return;
    rows.erase(found);
    _rows_layout->removeWidget(card);
    card->hide();
    // The click that asked for the removal is still being delivered to the card's button.
    card->deleteLater();
    _refresh_remove_buttons();
    _refresh_preview();
}

std::vector<composition_text::CompositionRow> CompositionDialog::_row_values() const
{
    std::vector<composition_text::CompositionRow> values;
    values.reserve(rows.size());
    for (const Row &row : rows)
        values.push_back({row.percent_spin->value(), row.material_edit->text()});
    return values;
}

QString CompositionDialog::composed_text() const
{
    return composition_text::composed_text(_row_values(), legend_check->isChecked(), languages_box->choice());
}

double CompositionDialog::_current_total() const { return composition_text::current_total(_row_values()); }

double CompositionDialog::_remaining_percent() const { return composition_text::remaining_percent(_row_values()); }

void CompositionDialog::_refresh_remove_buttons()
{
    const bool removable = rows.size() > 1;
    for (const Row &row : rows)
        row.remove_btn->setEnabled(removable);
}

void CompositionDialog::_refresh_preview()
{
    if (_building)
        return;
    const QString text = composed_text();
    if (text.isEmpty()) {
        preview_label->setTextFormat(Qt::PlainText);
        preview_label->setText(EMPTY_PREVIEW);
    } else {
        preview_label->setTextFormat(Qt::RichText);
        preview_label->setText(QStringLiteral("<div style=\"text-align:center; line-height:%1;\">%2</div>")
                                   .arg(QString::number(DEFAULT_LINE_HEIGHT, 'f', 2),
                                        dialog_style::_html_preview_lines(long_text_display::breakable(text))));
    }
    insert_btn->setEnabled(!text.isEmpty());
    _refresh_limit_note(text);
    _fit_preview_height();
}

void CompositionDialog::_refresh_limit_note(const QString &text)
{
    QString note = composition_text::length_problem(text).value_or(QString());
    for (const Row &row : rows) {
        if (!note.isEmpty())
            break;
        if (row.material_edit->text().size() >= row.material_edit->maxLength())
            note = QStringLiteral("Um material chegou ao limite de %1 caracteres; o que passar disso não entra.")
                       .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(row.material_edit->maxLength()));
    }
    limit_label->setText(note);
    limit_label->setVisible(!note.isEmpty());
}

void CompositionDialog::_fit_preview_height()
{
    // As tall as the wrapped preview needs, up to the largest height; the rest scrolls.
    const int needed = preview_label->heightForWidth(_preview_scroll->viewport()->width());
    _preview_scroll->setFixedHeight(std::clamp(needed, preview_label->minimumHeight(), PREVIEW_MAX_HEIGHT));
}

bool CompositionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (_preview_scroll && watched == _preview_scroll->viewport() && event->type() == QEvent::Resize)
        _fit_preview_height();
    return QDialog::eventFilter(watched, event);
}

void CompositionDialog::_accept_dialog()
{
    const std::optional<composition_text::AcceptanceProblem> problem =
        composition_text::acceptance_problem(_row_values(), legend_check->isChecked(), languages_box->choice());
    if (!problem) {
        accept();
        return;
    }
    QMessageBox::warning(this, WINDOW_TITLE, problem->message);
    // The warning names a row: bring it into view with its material field ready for typing.
    if (problem->row && *problem->row < int(rows.size())) {
        const Row &row = rows[std::size_t(*problem->row)];
        _rows_scroll->ensureWidgetVisible(row.card);
        row.material_edit->setFocus();
    }
}
