#pragma once

#include "output/printer_settings.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Ajustes da impressora": the printer settings of one print target. Each
// setting has its box to turn it on; one left off sends nothing and the
// printer keeps its own. The spin boxes hold every value within its range.
// Changes nothing itself: the caller reads settings() once it was accepted.
// "Imprimir etiqueta de teste" asks the caller (test_label_requested) to
// print the test label with the settings as they stand in the dialog.
class PrinterSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `target_text` names the printer; `columns` is the label's, for the note
    // on cutting a row of several columns.
    PrinterSettingsDialog(const PrinterSettings &current, const QString &target_text, int columns, QWidget *parent = nullptr);

    // The settings as the dialog shows them.
    PrinterSettings settings() const;

    QCheckBox *darkness_check = nullptr;
    QSpinBox *darkness_spin = nullptr;
    QCheckBox *speed_check = nullptr;
    QSpinBox *speed_spin = nullptr;
    QComboBox *media_combo = nullptr;   // item data: -1 unset, else MediaTracking
    QDoubleSpinBox *gap_spin = nullptr; // with "Contínuo"
    QComboBox *after_combo = nullptr;   // item data: -1 unset, else AfterPrinting
    QCheckBox *top_check = nullptr;
    QDoubleSpinBox *top_spin = nullptr;
    QCheckBox *left_check = nullptr;
    QDoubleSpinBox *left_spin = nullptr;
    QCheckBox *upside_down_check = nullptr;
    QCheckBox *check_status_check = nullptr;
    QLabel *notes_label = nullptr;   // continuous media and cutting a row
    QLabel *summary_label = nullptr; // what goes to the printer, in words
    QPushButton *test_label_button = nullptr;

signals:
    void test_label_requested(const PrinterSettings &settings);

private:
    void _refresh();

    int _columns;
};
