#include "dialogs/printer_settings_dialog.h"

#include "dialogs/dialog_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString PRINTER_OWN = QStringLiteral("Como está na impressora");

QDoubleSpinBox *mm_spin(QWidget *parent, double low, double high)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    spin->setRange(low, high);
    spin->setDecimals(2);
    spin->setSingleStep(0.25);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}

// A box that turns a setting on, and the field it enables.
void pair(QCheckBox *check, QWidget *field)
{
    field->setEnabled(check->isChecked());
    QObject::connect(check, &QCheckBox::toggled, field, &QWidget::setEnabled);
}

int combo_value(const QComboBox *combo) { return combo->currentData().toInt(); }

void select_value(QComboBox *combo, int value)
{
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

PrinterSettingsDialog::PrinterSettingsDialog(const PrinterSettings &stored, const QString &target_text, int columns,
                                             QWidget *parent)
    : QDialog(parent), _columns(std::max(1, columns))
{
    setWindowTitle(QStringLiteral("Ajustes da impressora"));
    setModal(true);
    setMinimumWidth(480);
    QStringList clamp_notes;
    const PrinterSettings current = clamped_printer_settings(stored, &clamp_notes);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Ajustes enviados com cada etiqueta para %1. Um ajuste desmarcado não é "
                                              "enviado: vale o que está na impressora.")
                                   .arg(target_text),
                               this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto *grid = new QGridLayout;
    int row = 0;
    darkness_check = new QCheckBox(QStringLiteral("Escurecimento"), this);
    darkness_spin = new QSpinBox(this);
    darkness_spin->setRange(DARKNESS_MIN, DARKNESS_MAX);
    darkness_spin->setValue(current.darkness.value_or(15));
    darkness_check->setChecked(current.darkness.has_value());
    pair(darkness_check, darkness_spin);
    grid->addWidget(darkness_check, row, 0);
    grid->addWidget(darkness_spin, row++, 1);

    speed_check = new QCheckBox(QStringLiteral("Velocidade"), this);
    speed_spin = new QSpinBox(this);
    speed_spin->setRange(SPEED_MIN_IPS, SPEED_MAX_IPS);
    speed_spin->setSuffix(QStringLiteral(" pol/s (ips)"));
    speed_spin->setValue(current.speed_ips.value_or(4));
    speed_check->setChecked(current.speed_ips.has_value());
    pair(speed_check, speed_spin);
    grid->addWidget(speed_check, row, 0);
    grid->addWidget(speed_spin, row++, 1);

    media_combo = new QComboBox(this);
    media_combo->addItem(PRINTER_OWN, -1);
    for (MediaTracking media : {MediaTracking::Gap, MediaTracking::Mark, MediaTracking::Continuous})
        media_combo->addItem(media_tracking_text(media), int(media));
    select_value(media_combo, current.media ? int(*current.media) : -1);
    grid->addWidget(new QLabel(QStringLiteral("Etiquetas"), this), row, 0);
    grid->addWidget(media_combo, row++, 1);

    gap_spin = mm_spin(this, 0.0, CONTINUOUS_GAP_MAX_MM);
    gap_spin->setValue(current.continuous_gap_mm);
    grid->addWidget(new QLabel(QStringLiteral("Espaço entre etiquetas (contínuo)"), this), row, 0);
    grid->addWidget(gap_spin, row++, 1);

    after_combo = new QComboBox(this);
    after_combo->addItem(PRINTER_OWN, -1);
    for (AfterPrinting after : {AfterPrinting::TearOff, AfterPrinting::CutEach, AfterPrinting::CutAtEnd, AfterPrinting::Rewind})
        after_combo->addItem(after_printing_text(after), int(after));
    select_value(after_combo, current.after_printing ? int(*current.after_printing) : -1);
    grid->addWidget(new QLabel(QStringLiteral("Depois de imprimir"), this), row, 0);
    grid->addWidget(after_combo, row++, 1);

    top_check = new QCheckBox(QStringLiteral("Deslocamento do topo"), this);
    top_spin = mm_spin(this, -TOP_OFFSET_LIMIT_MM, TOP_OFFSET_LIMIT_MM);
    top_spin->setValue(current.top_offset_mm.value_or(0.0));
    top_check->setChecked(current.top_offset_mm.has_value());
    pair(top_check, top_spin);
    grid->addWidget(top_check, row, 0);
    grid->addWidget(top_spin, row++, 1);

    left_check = new QCheckBox(QStringLiteral("Deslocamento da esquerda"), this);
    left_spin = mm_spin(this, -LEFT_OFFSET_LIMIT_MM, LEFT_OFFSET_LIMIT_MM);
    left_spin->setValue(current.left_offset_mm.value_or(0.0));
    left_check->setChecked(current.left_offset_mm.has_value());
    pair(left_check, left_spin);
    grid->addWidget(left_check, row, 0);
    grid->addWidget(left_spin, row++, 1);
    layout->addLayout(grid);

    auto *direction = new QLabel(offset_direction_note(), this);
    direction->setWordWrap(true);
    direction->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(direction);

    upside_down_check = new QCheckBox(QStringLiteral("Imprimir de cabeça para baixo"), this);
    upside_down_check->setChecked(current.upside_down);
    layout->addWidget(upside_down_check);
    check_status_check = new QCheckBox(QStringLiteral("Perguntar o estado da impressora antes e depois de cada envio"), this);
    check_status_check->setChecked(current.check_status);
    layout->addWidget(check_status_check);

    notes_label = new QLabel(this);
    notes_label->setWordWrap(true);
    layout->addWidget(notes_label);
    summary_label = new QLabel(this);
    summary_label->setWordWrap(true);
    summary_label->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(summary_label);
    if (!clamp_notes.isEmpty()) {
        auto *clamped = new QLabel(clamp_notes.join(QLatin1Char('\n')), this);
        clamped->setWordWrap(true);
        clamped->setStyleSheet(QStringLiteral("color: #b02a37;"));
        layout->addWidget(clamped);
    }

    test_label_button = new QPushButton(QStringLiteral("Imprimir etiqueta de teste"), this);
    test_label_button->setAutoDefault(false);
    auto *test_row = new QHBoxLayout;
    test_row->addWidget(test_label_button);
    test_row->addStretch(1);
    layout->addLayout(test_row);
    layout->addWidget(ok_cancel_row(this));

    connect(test_label_button, &QPushButton::clicked, this, [this] { emit test_label_requested(settings()); });
    for (QCheckBox *check : {darkness_check, speed_check, top_check, left_check, upside_down_check})
        connect(check, &QCheckBox::toggled, this, &PrinterSettingsDialog::_refresh);
    for (QSpinBox *spin : {darkness_spin, speed_spin})
        connect(spin, &QSpinBox::valueChanged, this, &PrinterSettingsDialog::_refresh);
    for (QDoubleSpinBox *spin : {gap_spin, top_spin, left_spin})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &PrinterSettingsDialog::_refresh);
    for (QComboBox *combo : {media_combo, after_combo})
        connect(combo, &QComboBox::currentIndexChanged, this, &PrinterSettingsDialog::_refresh);
    _refresh();
}

PrinterSettings PrinterSettingsDialog::settings() const
{
    PrinterSettings s;
    if (darkness_check->isChecked())
        s.darkness = darkness_spin->value();
    if (speed_check->isChecked())
        s.speed_ips = speed_spin->value();
    if (combo_value(media_combo) >= 0)
        s.media = MediaTracking(combo_value(media_combo));
    s.continuous_gap_mm = gap_spin->value();
    if (combo_value(after_combo) >= 0)
        s.after_printing = AfterPrinting(combo_value(after_combo));
    if (top_check->isChecked())
        s.top_offset_mm = top_spin->value();
    if (left_check->isChecked())
        s.left_offset_mm = left_spin->value();
    s.upside_down = upside_down_check->isChecked();
    s.check_status = check_status_check->isChecked();
    return clamped_printer_settings(s);
}

void PrinterSettingsDialog::_refresh()
{
    const PrinterSettings s = settings();
    const bool continuous = s.media == MediaTracking::Continuous;
    gap_spin->setEnabled(continuous);
    QStringList notes;
    if (continuous)
        notes << QStringLiteral("Contínuo: cada etiqueta ocupa a altura da etiqueta mais o espaço, com metade do espaço "
                                "acima e metade abaixo; o corte cai no meio do espaço.");
    if (s.after_printing == AfterPrinting::CutEach && _columns > 1)
        notes << QStringLiteral("Com %1 colunas, cada linha de etiquetas é um só corte: as %1 etiquetas da linha "
                                "saem juntas, presas umas às outras.")
                     .arg(_columns);
    if (s.after_printing == AfterPrinting::CutAtEnd)
        notes << QStringLiteral("O corte vem depois da última etiqueta de cada lote (em uma grade, de cada tamanho).");
    notes_label->setText(notes.join(QLatin1Char('\n')));
    notes_label->setVisible(!notes.isEmpty());
    const QString summary = printer_settings_summary(s);
    summary_label->setText(summary.isEmpty() ? QStringLiteral("Nenhum ajuste é enviado.")
                                             : QStringLiteral("Enviado com cada etiqueta: %1").arg(summary));
}
