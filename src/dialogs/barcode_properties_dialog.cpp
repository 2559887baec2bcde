#include "dialogs/barcode_properties_dialog.h"

#include "dialogs/rotation_choice.h"

#include "dialogs/dialog_style.h"
#include "dialogs/q_font_combo_box_fixed.h"
#include "dialogs/text_length_limit.h"
#include "rules/barcode_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace record_values;
using namespace barcode_values;

namespace {

constexpr int MAX_FONT_SIZE = 500;
constexpr int FREE_TEXT_MAX_LENGTH = 200;

// A content with a brace is (or is becoming) a field such as "{{EAN}}",
// filled from each row of data as the label prints: it is taken as written,
// and the row's value is checked when it is known.
bool writing_field(const QString &text) { return text.contains(QLatin1Char('{')); }

QWidget *bare_row(QWidget *parent, QHBoxLayout **layout)
{
    auto *row = new QWidget(parent);
    *layout = new QHBoxLayout(row);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

const std::array<std::pair<const char *, const char *>, 10> BarcodePropertiesDialog::SYMBOLOGIES{{
    {"EAN13", "EAN13"},
    {"EAN8", "EAN8"},
    {"UPCA", "UPCA"},
    {"UPCE", "UPCE"},
    {"Code128A", "Code 128 A"},
    {"Code128B", "Code 128 B"},
    {"Code128C", "Code 128 C"},
    {"Code128Auto", "Code 128 Autoswitch"},
    {"Standard39", "Code 39"},
    {"Code25", "Code 25"},
}};

BarcodePropertiesDialog::BarcodePropertiesDialog(QWidget *parent, const Record &data) : QDialog(parent)
{
    const QString kind = text_or(data, "barcode_kind", QStringLiteral("EAN13"));
    const QString stored_value = text_or(data, "value", QStringLiteral("123456789012"));
    const bool show_text = bool_or(data, "show_text", true);
    QString family = text_or(data, "text_font_family", QString());
    if (family.isEmpty())
        family = QApplication::font().family();
    const int min_size = std::max(1, int_or(data, "min_font_size", 1));
    const int size = int_or(data, "text_font_size", 12);
    const bool bold = bool_or(data, "text_bold", false);
    const bool italic = bool_or(data, "text_italic", false);
    const bool underline = bool_or(data, "text_underline", false);

    setWindowTitle(QStringLiteral("Propriedades do código de barras"));
    setModal(true);
    setFixedWidth(520);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    layout->addLayout(form);

    kind_combo = new QComboBox(this);
    for (const auto &[kind_text, label] : SYMBOLOGIES)
        kind_combo->addItem(QString::fromUtf8(label), QString::fromUtf8(kind_text));
    const int kind_index = kind_combo->findData(kind);
    if (kind_index >= 0)
        kind_combo->setCurrentIndex(kind_index);
    form->addRow(QStringLiteral("Simbologia:"), kind_combo);

    QHBoxLayout *value_layout = nullptr;
    QWidget *value_row = bare_row(this, &value_layout);
    value_edit = new QLineEdit(value_row);
    value_edit->setFixedWidth(220);
    checkdigit_label = new QLabel(value_row);
    checkdigit_label->setMinimumWidth(80);
    value_layout->addWidget(value_edit);
    value_layout->addWidget(checkdigit_label);
    value_layout->addStretch();
    form->addRow(QStringLiteral("Conteúdo:"), value_row);
    value_limit_label = TextLengthLimit::make_note(this);
    value_limit_label->setText(TextLengthLimit::note_for(FREE_TEXT_MAX_LENGTH));
    form->addRow(QString(), value_limit_label);

    show_text_check = new QCheckBox(QStringLiteral("Exibir caracteres humanos"), this);
    show_text_check->setChecked(show_text);
    form->addRow(QString(), show_text_check);

    font_combo = new QFontComboBoxFixed(this);
    font_combo->setCurrentFontByFamily(family);
    form->addRow(QStringLiteral("Fonte leitura humana:"), font_combo);

    size_spin = new QSpinBox(this);
    size_spin->setRange(min_size, MAX_FONT_SIZE);
    size_spin->setValue(size);
    form->addRow(QStringLiteral("Tamanho leitura humana:"), size_spin);

    QHBoxLayout *style_layout = nullptr;
    QWidget *style_row = bare_row(this, &style_layout);
    bold_check = new QCheckBox(QStringLiteral("Negrito"), style_row);
    italic_check = new QCheckBox(QStringLiteral("Itálico"), style_row);
    underline_check = new QCheckBox(QStringLiteral("Sublinhado"), style_row);
    bold_check->setChecked(bold);
    italic_check->setChecked(italic);
    underline_check->setChecked(underline);
    style_layout->addWidget(bold_check);
    style_layout->addWidget(italic_check);
    style_layout->addWidget(underline_check);
    style_layout->addStretch();
    form->addRow(QStringLiteral("Estilo leitura humana:"), style_row);

    rotation_combo = rotation_choice::make_rotation_combo(data, this);
    form->addRow(QStringLiteral("Rotação:"), rotation_combo);

    auto *hint = new QLabel(QStringLiteral("Para EAN13, EAN8, UPCA e UPCE você informa apenas a base. "
                                           "O dígito verificador é calculado automaticamente."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(ok_cancel_row(this));

    connect(kind_combo, &QComboBox::currentIndexChanged, this, [this] { _apply_kind_rules(); });
    connect(value_edit, &QLineEdit::textChanged, this, [this](const QString &text) { _handle_value_text(text); });
    // A field pasted into a base of digits must not be cut at the base length.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { _apply_max_length(); });

    // The content handling is connected, so setting the text already filters it.
    const QString selected_kind = current_kind();
    value_edit->setText(barcode_has_checkdigit(selected_kind) && !writing_field(stored_value)
                            ? barcode_editor_base_value(selected_kind, stored_value)
                            : stored_value);
    _apply_kind_rules();
}

QString BarcodePropertiesDialog::current_kind() const { return kind_combo->currentData().toString(); }

void BarcodePropertiesDialog::_apply_kind_rules()
{
    const QString remembered = value_edit->text();
    const QString kind = current_kind();
    if (barcode_has_checkdigit(kind))
        value_edit->setPlaceholderText(QStringLiteral("Informe %1 dígitos").arg(barcode_base_length(kind)));
    else
        value_edit->setPlaceholderText(QStringLiteral("Conteúdo do código"));
    _handle_value_text(remembered);
}

int BarcodePropertiesDialog::_value_max_length() const
{
    const QString kind = current_kind();
    if (!barcode_has_checkdigit(kind) || writing_field(value_edit->text()) || writing_field(QGuiApplication::clipboard()->text()))
        return FREE_TEXT_MAX_LENGTH;
    return barcode_base_length(kind);
}

void BarcodePropertiesDialog::_apply_max_length()
{
    const bool updating = _updating_value;
    _updating_value = true;
    value_edit->setMaxLength(_value_max_length());
    _updating_value = updating;
}

void BarcodePropertiesDialog::_handle_value_text(const QString &text)
{
    if (_updating_value)
        return;
    const QString kind = current_kind();
    if (!barcode_has_checkdigit(kind)) {
        _apply_max_length();
        checkdigit_label->clear();
        // A free content stops at its most characters; the note says so.
        value_limit_label->setVisible(text.size() >= FREE_TEXT_MAX_LENGTH);
        return;
    }
    value_limit_label->hide();
    if (writing_field(text)) {
        // The field's name and any text around it stay; the check digit is
        // computed on each row's value.
        _apply_max_length();
        checkdigit_label->clear();
        return;
    }
    const QString digits = barcode_digits(text).left(barcode_base_length(kind));
    if (digits != value_edit->text()) {
        _updating_value = true;
        value_edit->setText(digits);
        _updating_value = false;
    }
    _apply_max_length();
    const QString checkdigit = barcode_editor_checkdigit(kind, digits);
    checkdigit_label->setText(QStringLiteral("-") + (checkdigit.isEmpty() ? QStringLiteral("?") : checkdigit));
}

Record BarcodePropertiesDialog::values() const
{
    Record values = Record::object();
    values["barcode_kind"] = current_kind().toStdString();
    values["value"] = value_edit->text().toStdString();
    values["show_text"] = show_text_check->isChecked();
    values["rotation"] = rotation_choice::selected_rotation(rotation_combo);
    values["text_font_family"] = font_combo->currentFont().family().toStdString();
    values["text_font_size"] = size_spin->value();
    values["text_bold"] = bold_check->isChecked();
    values["text_italic"] = italic_check->isChecked();
    values["text_underline"] = underline_check->isChecked();
    return values;
}
