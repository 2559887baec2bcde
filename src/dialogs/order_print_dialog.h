#pragma once

#include "model/document.h"
#include "output/order_table.h"
#include "output/production_order.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <memory>

class OrderRowsModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// "Imprimir lote": the rows of a production order file, each with a tick
// (space toggles the current row's), its quantity and what it prints; the
// totals of the ticked rows; the selected row's label as it prints; and the
// option to send the whole label in every ZPL format. Changes nothing itself;
// the caller reads plan() and full_formats() after an accepted end. The table
// must outlive the dialog.
class OrderPrintDialog : public QDialog {
    Q_OBJECT
public:
    // `dpi`: the resolution the labels print at (the preview shows their
    // dots); `zpl`: whether the order goes as ZPL, where `full_formats`
    // applies; `output`: where it prints, in a line of its own.
    OrderPrintDialog(QWidget *parent, const Document &design, const OrderTable &table, const QString &file_name, int dpi,
                     bool zpl, bool full_formats, const QString &output);
    ~OrderPrintDialog() override;

    // The ticked rows as they print.
    production_order::OrderPlan plan() const;
    bool full_formats() const;

    OrderRowsModel *rows_model() const { return _model; }
    // The label of the selected row as it prints (null when it cannot be rendered).
    const QImage &preview_image() const { return _preview; }
    // The table row whose label the preview shows, or -1.
    int preview_row() const { return _preview_row; }

    QTableView *rows_view = nullptr;
    QLabel *preview_label = nullptr;
    QLabel *preview_caption = nullptr;
    // Why the selected row does not print (empty when it does).
    QLabel *preview_problem = nullptr;
    QLabel *total_label = nullptr;
    QLabel *output_label = nullptr;
    QCheckBox *full_formats_check = nullptr;
    QPushButton *tick_all_btn = nullptr;
    QPushButton *untick_all_btn = nullptr;
    QPushButton *print_btn = nullptr;
    QPushButton *cancel_btn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _refresh_totals();
    void _show_preview(int row);
    void _fit_preview();

    const OrderTable &_table;
    int _dpi;
    OrderRowsModel *_model = nullptr;
    std::unique_ptr<production_order::OrderLabels> _labels;
    QString _labels_problem;
    QImage _preview;
    int _preview_row = -1;
};
