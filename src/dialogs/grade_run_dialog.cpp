#include "dialogs/grade_run_dialog.h"

#include "dialogs/dialog_style.h"
#include "output/zpl_encoding.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {

// A quantity field that the mouse wheel changes only while it has the
// keyboard focus: otherwise the wheel scrolls the list, and scrolling past a
// field can never change how many labels print.
class QuantitySpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (hasFocus())
            QSpinBox::wheelEvent(event);
        else
            event->ignore();
    }
};

QString rows_text(int rows) { return rows == 1 ? QStringLiteral("1 linha") : QStringLiteral("%1 linhas").arg(rows); }

} // namespace

GradeRunDialog::GradeRunDialog(QWidget *parent, const QStringList &grades, const QString &current_grade,
                               const QList<grade_run::GradeQuantity> &remembered, const LabelConfig &config, bool separator,
                               const QString &output)
    : QDialog(parent), _grades(grades), _config(config)
{
    setWindowTitle(QStringLiteral("Imprimir grade"));
    setModal(true);
    resize(460, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    add_dialog_title(layout, this, QStringLiteral("Quantidade por tamanho"), 20);
    add_dialog_subtitle(layout, this,
                        QStringLiteral("Informe quantas etiquetas imprimir de cada tamanho (0 pula o "
                                       "tamanho). Os tamanhos saem nesta ordem, num único trabalho.\n%1")
                            .arg(output));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rows_widget = new QWidget(scroll);
    auto *grid = new QGridLayout(rows_widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    QMap<QString, int> prefill;
    for (const grade_run::GradeQuantity &entry : remembered)
        prefill.insert(entry.grade, entry.quantity);
    int row = 0;
    for (const QString &grade : _grades) {
        auto *name = new QLabel(grade, rows_widget);
        name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800;"));
        grid->addWidget(name, row, 0);
        if (grade == current_grade) {
            auto *mark = new QLabel(QStringLiteral("na etiqueta"), rows_widget);
            mark->setStyleSheet(QStringLiteral("color: #2d7ff9; font-size: 11px;"));
            grid->addWidget(mark, row, 1);
        }
        auto *spin = new QuantitySpinBox(rows_widget);
        spin->setFocusPolicy(Qt::StrongFocus);
        spin->setRange(0, grade_run::MAX_QUANTITY);
        spin->setValue(std::clamp(prefill.value(grade, 0), 0, grade_run::MAX_QUANTITY));
        spin->setMinimumWidth(110);
        spin->setAccessibleName(grade);
        grid->addWidget(spin, row, 2);
        auto *rows_label = new QLabel(rows_widget);
        rows_label->setStyleSheet(QStringLiteral("color: #555;"));
        rows_label->setMinimumWidth(80);
        grid->addWidget(rows_label, row, 3);
        _spins.insert(grade, spin);
        _row_labels.insert(grade, rows_label);
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &GradeRunDialog::_refresh_totals);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    scroll->setWidget(rows_widget);
    layout->addWidget(scroll, 1);

    // The quantities of the last run come back prefilled; one click empties them all.
    clear_btn = new QPushButton(QStringLiteral("Zerar quantidades"), this);
    clear_btn->setAutoDefault(false);
    connect(clear_btn, &QPushButton::clicked, this, [this] {
        for (QSpinBox *spin : std::as_const(_spins))
            spin->setValue(0);
    });
    layout->addWidget(clear_btn, 0, Qt::AlignRight);

    separator_check = new QCheckBox(QStringLiteral("Separar os tamanhos com uma etiqueta do tamanho em letras grandes"), this);
    separator_check->setChecked(separator);
    connect(separator_check, &QCheckBox::toggled, this, &GradeRunDialog::_refresh_totals);
    layout->addWidget(separator_check);

    total_label = add_run_totals(layout, this);
    add_run_buttons(layout, this, &print_btn, &cancel_btn);

    _refresh_totals();
}

QList<grade_run::GradeQuantity> GradeRunDialog::quantities() const
{
    QList<grade_run::GradeQuantity> values;
    for (const QString &grade : _grades)
        values.append({grade, _spins.value(grade)->value()});
    return values;
}

bool GradeRunDialog::separator() const { return separator_check->isChecked(); }

grade_run::GradeRunPlan GradeRunDialog::plan() const { return grade_run::plan_grade_run(_config, quantities(), separator()); }

void GradeRunDialog::_refresh_totals()
{
    const LabelConfig &config = _config;
    for (const QString &grade : _grades) {
        const int quantity = _spins.value(grade)->value();
        _row_labels.value(grade)->setText(quantity > 0 ? rows_text(requested_labels_to_print_rows(config, quantity).rows)
                                                       : QString());
    }
    const grade_run::GradeRunPlan run = plan();
    if (run.sizes.isEmpty()) {
        total_label->setText(QStringLiteral("Nenhum tamanho com quantidade"));
    } else {
        QString text = QStringLiteral("Tamanhos: %1 | Etiquetas: %2 | Linhas impressas: %3 | Total impresso: %4")
                           .arg(QString::number(run.sizes.size()), QString::number(run.requested), QString::number(run.rows),
                                QString::number(run.total));
        if (run.separators > 0)
            text += QStringLiteral(" | Separadores: %1").arg(run.separators);
        total_label->setText(text);
    }
    print_btn->setEnabled(!run.sizes.isEmpty());
}
