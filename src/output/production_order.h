#pragma once

#include "model/document.h"
#include "output/order_table.h"
#include "output/zpl_encoding.h"
#include "rules/label_check.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class LabelRenderer;
class DesignShape;

// A production order: one design printed for every row of a data table, its
// fields ({{NAME}}) filled with the row's values and, with a "TAMANHO"
// column, its grade block reading the row's size. Each row prints in rows of
// its own (the columns of a printed row are never shared between data rows).
// Everything here works on copies: the design that the canvas shows is never
// changed.
namespace production_order {

// One data row as it prints.
struct OrderEntry {
    int row = 0;  // index into OrderTable::rows
    int line = 0; // the file's line where the row starts
    int quantity = 1;
    PrintRows print; // the rows and labels the quantity gives on the label's columns
};

// The rows that print, in the file's order, and the sums.
struct OrderPlan {
    std::vector<OrderEntry> entries;
    // Chosen rows whose quantity cannot be read: the line and why.
    std::vector<std::pair<int, QString>> unreadable;
    long long requested = 0;
    long long rows = 0;
    long long total = 0;
};

// The rows chosen: every row when `lines` is empty, else those starting on
// one of `lines`. A row with quantity 0 is left out, and so is a row whose
// quantity cannot be read (kept in `unreadable`; blocking_findings reports it).
OrderPlan plan_order(const LabelConfig &config, const OrderTable &table, const QList<int> &lines = {});

// "Linhas de dados: 3 | Total solicitado: 100 | Linhas impressas: 50 | Total impresso: 100".
QString plan_summary(const OrderPlan &plan);

// The value of the field `name` in `row` (empty when the table has no such column).
QString field_value(const OrderTable &table, const OrderRow &row, const QString &name);

// The design as row `row` prints it: every field filled and, with a TAMANHO
// column holding a size, the grade block reading it (moved as a grade run
// moves it). A row without a size keeps the design's grade.
Document fill_design(const Document &design, const OrderTable &table, const OrderRow &row);

// Indexes of the design's items that change from row to row: those holding
// fields and, with a TAMANHO column, the grade block.
std::vector<int> varying_items(const Document &design, const OrderTable &table);

// Findings that keep the order from printing at all, whatever the operator
// says: a field of the design that is no column of the table, a row whose
// quantity cannot be read (of the rows chosen), a barcode or QR code whose filled value is empty
// where one is needed or refused by its kind, a TAMANHO column on a design
// without exactly one grade block. Each row's finding begins with its line
// and column ("Linha 7, coluna EAN: …").
std::vector<label_check::Finding> blocking_findings(const Document &design, const OrderTable &table, const OrderPlan &plan);

// Called with the rows checked so far and all of them; returning false stops the check.
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

// Everything found before the order prints: blocking_findings, then the label
// check of each row's filled label and, for a text that held fields, a filled
// text that leaves the frame that held it. A finding that holds for every row
// is listed once as it is; one that holds for some rows begins with them
// ("Linhas 4, 9: …", with the columns behind the items concerned). Errors
// first. Returns nothing when `progress` stopped it.
std::optional<std::vector<label_check::Finding>> check_order(const Document &design, const OrderTable &table,
                                                             const OrderPlan &plan, const label_check::CheckSettings &settings,
                                                             const Progress &progress = {});

// The labels of an order, rendered from one render of the design: only the
// items that vary are built again for each row, and only the pixels they can
// reach are painted again.
class OrderLabels {
public:
    // Throws NvxError when the design cannot be rendered.
    OrderLabels(const Document &design, const OrderTable &table, int dpi);
    ~OrderLabels();

    const LabelConfig &config() const;
    int dpi() const { return _dpi; }
    // The design's label at the resolution, as every row prints it outside the varying areas.
    const QImage &design_label() const { return _label; }
    // The label of `row`: the design's label with the varying areas painted for the row.
    QImage label(const OrderRow &row) const;
    // The row of columns of `label`.
    QImage row_of(const QImage &label) const;
    // The label pixels each varying item of the design itself can reach.
    QList<QRect> design_varying_pixels() const;
    // The label pixels each varying item of `row` can reach.
    QList<QRect> varying_pixels(const OrderRow &row) const;
    // Paints the varying items of `row` into `label` (an image of the design's
    // label size) within `areas` only: each area is painted whole, as a full
    // render paints it.
    void paint_areas(QImage &label, const OrderRow &row, const QList<QRect> &areas) const;

private:
    std::vector<std::unique_ptr<DesignShape>> _row_shapes(const OrderRow &row) const;

    Document _design;
    const OrderTable &_table;
    int _dpi;
    std::unique_ptr<LabelRenderer> _renderer;
    std::vector<int> _varying;
    QImage _label;
};

// The name under which the order's common graphic is kept in the printer's memory.
inline constexpr const char *STORED_GRAPHIC = "R:NVXLOTE.GRF";

struct OrderJob {
    int dpi = 203;
    ZplBitmapEncoding encoding = ZplBitmapEncoding::Hex;
    ZplFormat format;
    // "Enviar etiqueta inteira em cada formato": every format carries its
    // whole row image, for printers without memory to spare.
    bool full_formats = false;
};

// Writes the ZPL program of `plan` piece by piece to `sink` (which returns
// false to stop). By default the part of the row that no field changes is
// downloaded once as a stored graphic (~DG), each row's format recalls it
// (^XG) and carries only the bitmaps of its varying areas, and the graphic is
// deleted at the end (^ID); printed, every row is dot for dot its full label.
// With `full_formats` each row's format is the program "Imprimir" sends.
// Returns false when `sink` or `progress` stopped it. Throws NvxError when
// the design cannot be rendered.
bool write_order_zpl(const Document &design, const OrderTable &table, const OrderPlan &plan, const OrderJob &job,
                     const std::function<bool(const QByteArray &)> &sink, const Progress &progress = {});

// The whole program in memory.
QByteArray build_order_zpl(const Document &design, const OrderTable &table, const OrderPlan &plan, const OrderJob &job);

} // namespace production_order
