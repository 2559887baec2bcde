// Label geometry and seam margin commands of the main window.
#include "shell/main_window.h"

#include "editor/canvas_view.h"
#include "dialogs/dialog_style.h"
#include "dialogs/label_config_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

void MainWindow::configure_label()
{
    const LabelConfig &current = canvas->config();
    LabelConfigDialog dialog(this, current.width_mm, current.height_mm, current.columns, current.margin_left_mm,
                             current.margin_right_mm, current.column_spacing_mm);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Record values = dialog.values();
    values["duplex_mode"] = current.duplex_mode;
    values["seam_margin_mm"] = current.seam_margin_mm;
    canvas->set_config(LabelConfig::from_dict(values));
    document_mark_changed();
}

void MainWindow::configure_seam_margin()
{
    const double current = std::max(0.0, canvas->config().seam_margin_mm);

    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Configurar Margem de Costura"));
    dialog.setModal(true);
    auto *form = new QFormLayout(&dialog);
    auto *spin = new QDoubleSpinBox(&dialog);
    spin->setRange(0.0, 1000.0);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setValue(current);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    form->addRow(QStringLiteral("Informe a margem de segurança para costura (mm):"), spin);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    ok->setStyleSheet(OK_STYLE_PLAIN);
    cancel->setStyleSheet(CANCEL_STYLE_PLAIN);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, spin] {
        spin->interpretText();
        dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Opens with the field's text selected, so that typing replaces the margin.
    QTimer::singleShot(0, spin, [spin] {
        spin->setFocus(Qt::OtherFocusReason);
        if (QLineEdit *editor = spin->findChild<QLineEdit *>())
            editor->selectAll();
    });
    if (dialog.exec() != QDialog::Accepted)
        return;

    const double value = std::max(0.0, spin->value());
    if (std::abs(value - current) < 0.0001)
        return;
    canvas->editor()->edit(QStringLiteral("margem de costura"), [&] { canvas->scene_obj->set_seam_margin_mm(value); });
    canvas->viewport()->update();
    statusBar()->showMessage(
        QStringLiteral("Margem de costura configurada: %1 mm").arg(QString::number(value, 'f', 1)), 4000);
}
