#include "dialogs/order_print_dialog.h"

#include "base/nvx_error.h"
#include "dialogs/dialog_style.h"
#include "dialogs/order_rows_model.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString rows_text(qsizetype rows)
{
    return rows == 1 ? QStringLiteral("1 linha de dados") : QStringLiteral("%1 linhas de dados").arg(rows);
}

} // namespace

OrderPrintDialog::OrderPrintDialog(QWidget *parent, const Document &design, const OrderTable &table, const QString &file_name,
                                   int dpi, bool zpl, bool full_formats, const QString &output)
    : QDialog(parent), _table(table), _dpi(dpi)
{
    setWindowTitle(QStringLiteral("Imprimir lote"));
    setModal(true);
    resize(1040, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);

    add_dialog_title(layout, this, QStringLiteral("Lote de produção"), 20);
    add_dialog_subtitle(layout, this,
                        QStringLiteral("%1: %2. Cada linha marcada sai com os valores dela, em linhas de etiquetas "
                                       "só suas, na ordem do arquivo, num único trabalho.")
                            .arg(QFileInfo(file_name).fileName(), rows_text(qsizetype(table.rows.size()))));

    auto *body = new QHBoxLayout;
    body->setSpacing(14);

    _model = new OrderRowsModel(table, design.config, this);
    rows_view = new QTableView(this);
    rows_view->setObjectName(QStringLiteral("orderRows"));
    rows_view->setModel(_model);
    rows_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows_view->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_view->setAlternatingRowColors(true);
    rows_view->setWordWrap(false);
    rows_view->setTextElideMode(Qt::ElideRight);
    rows_view->verticalHeader()->hide();
    // Rows of one height: the view then never measures 10 000 rows.
    rows_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rows_view->verticalHeader()->setDefaultSectionSize(rows_view->fontMetrics().height() + 8);
    rows_view->horizontalHeader()->setHighlightSections(false);
    rows_view->horizontalHeader()->setStretchLastSection(false);
    rows_view->installEventFilter(this);
    rows_view->resizeColumnsToContents();
    // A quantity that cannot be read is told in full under the preview and in its tip.
    for (int column = 0; column < _model->columnCount(); ++column)
        rows_view->setColumnWidth(
            column, std::min(rows_view->columnWidth(column) + 8, column == OrderRowsModel::QUANTITY_COLUMN ? 120 : 240));
    body->addWidget(rows_view, 3);

    auto *preview_box = new QVBoxLayout;
    preview_box->setSpacing(6);
    preview_label = new QLabel(this);
    preview_label->setObjectName(QStringLiteral("orderPreview"));
    preview_label->setAlignment(Qt::AlignCenter);
    preview_label->setMinimumSize(300, 220);
    // Ignored: the picture, fitted to the room the label has, never asks for more room.
    preview_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    preview_label->setWordWrap(true);
    preview_label->setStyleSheet(QStringLiteral("background: #e5e7eb; border: 1px solid #d1d5db; border-radius: 8px; "
                                                "padding: 8px; color: #b91c1c;"));
    preview_box->addWidget(preview_label, 1);
    preview_caption = new QLabel(this);
    preview_caption->setAlignment(Qt::AlignCenter);
    preview_caption->setWordWrap(true);
    preview_caption->setStyleSheet(QStringLiteral("color: #555;"));
    preview_box->addWidget(preview_caption);
    preview_problem = new QLabel(this);
    preview_problem->setAlignment(Qt::AlignCenter);
    preview_problem->setWordWrap(true);
    preview_problem->setTextFormat(Qt::PlainText);
    preview_problem->setStyleSheet(QStringLiteral("color: #b91c1c;"));
    preview_box->addWidget(preview_problem);
    body->addLayout(preview_box, 2);
    layout->addLayout(body, 1);

    auto *ticks = new QHBoxLayout;
    tick_all_btn = new QPushButton(QStringLiteral("Marcar todas"), this);
    untick_all_btn = new QPushButton(QStringLiteral("Desmarcar todas"), this);
    for (QPushButton *button : {tick_all_btn, untick_all_btn}) {
        button->setAutoDefault(false);
        ticks->addWidget(button);
    }
    connect(tick_all_btn, &QPushButton::clicked, this, [this] { _model->set_all_ticked(true); });
    connect(untick_all_btn, &QPushButton::clicked, this, [this] { _model->set_all_ticked(false); });
    ticks->addSpacing(16);
    full_formats_check = new QCheckBox(QStringLiteral("Enviar etiqueta inteira em cada formato"), this);
    full_formats_check->setChecked(full_formats);
    full_formats_check->setEnabled(zpl);
    full_formats_check->setToolTip(zpl ? QStringLiteral("Para impressoras sem memória livre para guardar a parte comum "
                                                        "da etiqueta: cada linha leva a etiqueta inteira.")
                                       : QStringLiteral("Só vale para a impressão em ZPL."));
    ticks->addWidget(full_formats_check);
    ticks->addStretch();
    layout->addLayout(ticks);

    output_label = new QLabel(output, this);
    output_label->setWordWrap(true);
    output_label->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(output_label);

    total_label = add_run_totals(layout, this);
    add_run_buttons(layout, this, &print_btn, &cancel_btn);
    cancel_btn->setAutoDefault(false);
    print_btn->setDefault(true);

    try {
        _labels = std::make_unique<production_order::OrderLabels>(design, table, std::max(1, dpi));
    } catch (const NvxError &error) {
        _labels_problem = error.message();
    }

    connect(_model, &OrderRowsModel::ticksChanged, this, &OrderPrintDialog::_refresh_totals);
    connect(rows_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { _show_preview(current.isValid() ? current.row() : -1); });
    _refresh_totals();
    if (_model->rowCount() > 0) {
        int first = 0;
        while (first < _model->rowCount() && !_model->can_tick(first))
            ++first;
        if (first == _model->rowCount())
            first = 0;
        rows_view->setCurrentIndex(_model->index(first, OrderRowsModel::TICK_COLUMN));
        rows_view->scrollTo(_model->index(first, 0));
    } else {
        _show_preview(-1);
    }
    rows_view->setFocus();
}

OrderPrintDialog::~OrderPrintDialog() = default;

production_order::OrderPlan OrderPrintDialog::plan() const { return _model->plan(); }

bool OrderPrintDialog::full_formats() const { return full_formats_check->isChecked(); }

bool OrderPrintDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rows_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Space ticks and unticks the current row whichever of its cells has the focus.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            const int row = rows_view->currentIndex().row();
            if (row >= 0)
                _model->set_ticked(row, !_model->is_ticked(row));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OrderPrintDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    _fit_preview();
}

void OrderPrintDialog::_refresh_totals()
{
    const production_order::OrderPlan plan = _model->plan();
    if (plan.entries.empty())
        total_label->setText(QStringLiteral("Nenhuma linha marcada para imprimir"));
    else
        total_label->setText(production_order::plan_summary(plan));
    print_btn->setEnabled(!plan.entries.empty());
}

void OrderPrintDialog::_show_preview(int row)
{
    _preview_row = row;
    _preview = QImage();
    if (row < 0 || row >= int(_table.rows.size())) {
        preview_label->clear();
        preview_caption->clear();
        preview_problem->clear();
        return;
    }
    const OrderRow &data_row = _table.rows[std::size_t(row)];
    QString problem = _labels_problem;
    if (_labels) {
        try {
            _preview = _labels->label(data_row);
        } catch (const NvxError &error) {
            problem = error.message();
        }
    }
    preview_label->setText(_preview.isNull() ? QStringLiteral("Não foi possível montar a etiqueta desta linha.\n\n") + problem
                                             : QString());
    preview_caption->setText(QStringLiteral("Linha %1, como sai a %2 dpi").arg(data_row.line).arg(_dpi));
    QString why = _model->quantity_problem(row);
    if (why.isEmpty() && !_model->can_tick(row))
        why = QStringLiteral("Quantidade 0: esta linha não imprime.");
    preview_problem->setText(why);
    _fit_preview();
}

void OrderPrintDialog::_fit_preview()
{
    if (_preview.isNull())
        return;
    // Smoothing off: the dots the printer makes stay visible.
    const QSize room = preview_label->contentsRect().size().boundedTo(QSize(4096, 4096)).expandedTo(QSize(1, 1));
    preview_label->setPixmap(QPixmap::fromImage(_preview.scaled(room, Qt::KeepAspectRatio, Qt::FastTransformation)));
}
