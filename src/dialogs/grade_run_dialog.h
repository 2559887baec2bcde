#pragma once

#include "model/document.h"
#include "output/grade_run.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Imprimir grade": one quantity per size, in the order the run prints them,
// the labels and rows that the quantities give on the label's columns, and
// the separator option. Changes nothing itself; the caller reads
// quantities() and separator() after an accepted end.
class GradeRunDialog : public QDialog {
    Q_OBJECT
public:
    // `grades`: the listed sizes in print order, the label's current grade
    // first; `remembered`: quantities to prefill (others start at 0);
    // `output`: how the run will print, shown under the heading.
    GradeRunDialog(QWidget *parent, const QStringList &grades, const QString &current_grade,
                   const QList<grade_run::GradeQuantity> &remembered, const LabelConfig &config, bool separator,
                   const QString &output);

    // Every listed size with its quantity, in list order (0 for those skipped).
    QList<grade_run::GradeQuantity> quantities() const;
    bool separator() const;
    grade_run::GradeRunPlan plan() const;

    QSpinBox *quantity_spin(const QString &grade) const { return _spins.value(grade); }

    QLabel *total_label = nullptr;
    QCheckBox *separator_check = nullptr;
    QPushButton *clear_btn = nullptr;
    QPushButton *print_btn = nullptr;
    QPushButton *cancel_btn = nullptr;

private:
    void _refresh_totals();

    QStringList _grades;
    LabelConfig _config;
    QMap<QString, QSpinBox *> _spins;
    QMap<QString, QLabel *> _row_labels;
};
