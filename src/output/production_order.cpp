#include "output/production_order.h"

#include "base/nvx_error.h"
#include "model/data_fields.h"
#include "model/kind_table.h"
#include "output/grade_run.h"
#include "output/grade_run_check.h"
#include "output/grade_run_output.h"
#include "render/barcode_shape.h"
#include "render/design_shape.h"
#include "render/label_measure.h"
#include "render/label_renderer.h"
#include "render/print_image.h"
#include "render/row_layout.h"
#include "rules/grade_text.h"
#include "rules/label_check_records.h"

#include <QHash>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <map>

using label_check::Finding;
using label_check::Severity;

namespace production_order {

namespace {

// Lines named one by one before the rest are only counted.
constexpr int LINES_NAMED = 8;

QString row_size(const OrderTable &table, const OrderRow &row)
{
    if (table.size_column < 0 || table.size_column >= row.values.size())
        return {};
    return grade_text::_normalize_grade(row.values[table.size_column]);
}

// The columns behind an item of the design: those its fields name, and
// TAMANHO for the grade block.
QStringList item_columns(const Document &design, const OrderTable &table, int index)
{
    QStringList columns;
    if (index < 0 || std::size_t(index) >= design.items.size())
        return columns;
    for (const QString &name : data_fields::field_names(data_fields::field_text(design.items[std::size_t(index)]))) {
        const int column = table.column(name);
        columns << (column >= 0 ? table.columns[column] : name);
    }
    if (table.size_column >= 0 && grade_run::grade_block_indexes(design).contains(index))
        columns << table.columns[table.size_column];
    return columns;
}

QString columns_text(const QStringList &columns)
{
    if (columns.isEmpty())
        return {};
    return (columns.size() == 1 ? QStringLiteral(", coluna %1") : QStringLiteral(", colunas %1"))
        .arg(columns.join(QStringLiteral(", ")));
}

QString lines_text(const QList<int> &lines)
{
    QStringList named;
    for (qsizetype i = 0; i < lines.size() && i < LINES_NAMED; ++i)
        named << QString::number(lines[i]);
    QString text =
        (lines.size() == 1 ? QStringLiteral("Linha %1") : QStringLiteral("Linhas %1")).arg(named.join(QStringLiteral(", ")));
    if (lines.size() > LINES_NAMED)
        text += QStringLiteral(" e mais %1").arg(lines.size() - LINES_NAMED);
    return text;
}

Finding row_finding(Severity severity, int line, const QStringList &columns, const QString &message, QList<int> items = {})
{
    return Finding{severity, QStringLiteral("Linha %1%2: %3").arg(QString::number(line), columns_text(columns), message),
                   std::move(items)};
}

// The values of the columns the design uses, one text per row: rows with the
// same key print the same label.
QString row_key(const OrderRow &row, const QList<int> &used_columns)
{
    QString key;
    for (const int column : used_columns) {
        if (column < row.values.size())
            key += row.values[column];
        key += QChar(0x1F);
    }
    return key;
}

QList<int> used_columns(const Document &design, const OrderTable &table)
{
    QList<int> columns;
    for (const QString &name : data_fields::document_fields(design)) {
        const int column = table.column(name);
        if (column >= 0 && !columns.contains(column))
            columns << column;
    }
    if (table.size_column >= 0 && !columns.contains(table.size_column))
        columns << table.size_column;
    return columns;
}

bool sort_errors_first(const Finding &a, const Finding &b)
{
    return a.severity == Severity::Erro && b.severity != Severity::Erro;
}

} // namespace

OrderPlan plan_order(const LabelConfig &config, const OrderTable &table, const QList<int> &lines)
{
    OrderPlan plan;
    const QSet<int> chosen(lines.begin(), lines.end());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const OrderRow &row = table.rows[i];
        if (!chosen.isEmpty() && !chosen.contains(row.line))
            continue;
        QString problem;
        const std::optional<int> quantity = row_quantity(table, row, &problem);
        if (!quantity)
            plan.unreadable.push_back({row.line, problem});
        if (!quantity || *quantity <= 0)
            continue;
        OrderEntry entry;
        entry.row = int(i);
        entry.line = row.line;
        entry.quantity = *quantity;
        entry.print = requested_labels_to_print_rows(config, *quantity);
        plan.requested += entry.print.requested;
        plan.rows += entry.print.rows;
        plan.total += entry.print.total;
        plan.entries.push_back(entry);
    }
    return plan;
}

QString plan_summary(const OrderPlan &plan)
{
    return QStringLiteral("Linhas de dados: %1 | Total solicitado: %2 | Linhas impressas: %3 | Total impresso: %4")
        .arg(QString::number(plan.entries.size()), QString::number(plan.requested), QString::number(plan.rows),
             QString::number(plan.total));
}

QString field_value(const OrderTable &table, const OrderRow &row, const QString &name)
{
    const int column = table.column(name);
    if (column < 0 || column >= row.values.size())
        return {};
    return row.values[column];
}

Document fill_design(const Document &design, const OrderTable &table, const OrderRow &row)
{
    Document filled = design;
    for (Record &record : filled.items) {
        const QString text = data_fields::field_text(record);
        if (!data_fields::has_fields(text))
            continue;
        record[data_fields::field_key(record)] =
            data_fields::fill_fields(text, [&](const QString &name) { return field_value(table, row, name); }).toStdString();
    }
    const QString size = row_size(table, row);
    if (!size.isEmpty() && grade_run::grade_block_indexes(filled).size() == 1)
        return grade_run_document(filled, size);
    return filled;
}

std::vector<int> varying_items(const Document &design, const OrderTable &table)
{
    std::vector<int> indexes;
    const QList<int> grades = grade_run::grade_block_indexes(design);
    for (std::size_t i = 0; i < design.items.size(); ++i) {
        const bool fields = data_fields::has_fields(data_fields::field_text(design.items[i]));
        const bool grade = table.size_column >= 0 && grades.size() == 1 && grades.first() == int(i);
        if (fields || grade)
            indexes.push_back(int(i));
    }
    return indexes;
}

std::vector<Finding> blocking_findings(const Document &design, const OrderTable &table, const OrderPlan &plan)
{
    std::vector<Finding> found;
    for (const QString &name : data_fields::document_fields(design))
        if (table.column(name) < 0)
            found.push_back(Finding{Severity::Erro,
                                    QStringLiteral("O campo {{%1}} da etiqueta não é uma coluna do arquivo de dados "
                                                   "(colunas: %2).")
                                        .arg(name, table.columns.join(QStringLiteral(", "))),
                                    {}});
    const int grade_blocks = int(grade_run::grade_block_indexes(design).size());
    if (table.size_column >= 0 && grade_blocks != 1)
        found.push_back(Finding{Severity::Erro,
                                QStringLiteral("O arquivo de dados tem a coluna %1, que preenche o bloco de grade. %2")
                                    .arg(table.columns[table.size_column], grade_run::grade_block_problem(grade_blocks)),
                                {}});
    for (const auto &[line, problem] : plan.unreadable)
        found.push_back(row_finding(Severity::Erro, line, {table.columns.value(table.quantity_column)}, problem));
    if (!found.empty())
        return found;

    // Each filled value of a barcode or QR code is tried once.
    std::vector<int> codes;
    for (const int index : varying_items(design, table))
        if (!kind_table::is_kind(design.items[std::size_t(index)], Kind::Text))
            codes.push_back(index);
    std::map<std::pair<int, QString>, QString> tried;
    for (const OrderEntry &entry : plan.entries) {
        const OrderRow &row = table.rows[std::size_t(entry.row)];
        for (const int index : codes) {
            Record record = design.items[std::size_t(index)];
            const QString value = data_fields::fill_fields(data_fields::field_text(record),
                                                           [&](const QString &name) { return field_value(table, row, name); });
            const std::pair<int, QString> key{index, value};
            auto seen = tried.find(key);
            if (seen == tried.end()) {
                QString problem;
                const bool barcode = kind_table::is_kind(record, Kind::Barcode);
                if (barcode && value.trimmed().isEmpty()) {
                    problem = QStringLiteral("o código de barras ficou sem valor. Preencha a coluna nesta linha.");
                } else if (data_fields::has_fields(value)) {
                    problem = QStringLiteral("o valor \"%1\" ainda tem um campo entre chaves duplas; o código precisa "
                                             "do valor em si.")
                                  .arg(value);
                } else {
                    record["value"] = value.toStdString();
                    try {
                        const std::unique_ptr<DesignShape> shape = design_shapes::from_record(record);
                        if (barcode && shape) {
                            const auto *code = static_cast<const BarcodeShape *>(shape.get());
                            if (!code->_drawing)
                                problem = !code->error_message.isEmpty()
                                              ? code->error_message
                                              : QStringLiteral("o código de barras não pôde ser montado com o valor "
                                                               "\"%1\".")
                                                    .arg(value);
                        }
                    } catch (const NvxError &error) {
                        problem = error.message();
                    }
                }
                seen = tried.emplace(key, problem).first;
            }
            if (!seen->second.isEmpty())
                found.push_back(row_finding(Severity::Erro, row.line, item_columns(design, table, index), seen->second, {index}));
        }
    }
    return found;
}

std::optional<std::vector<Finding>> check_order(const Document &design, const OrderTable &table, const OrderPlan &plan,
                                                const label_check::CheckSettings &settings, const Progress &progress)
{
    std::vector<Finding> found = blocking_findings(design, table, plan);
    if (label_check::has_error(found)) {
        std::stable_sort(found.begin(), found.end(), sort_errors_first);
        return found;
    }

    // The frames that hold the texts with fields, as the design places them.
    std::vector<std::pair<int, QRectF>> held;
    for (const int index : varying_items(design, table))
        if (kind_table::is_kind(design.items[std::size_t(index)], Kind::Text))
            if (const auto frame = grade_run_check::holding_frame(design, index))
                held.push_back({index, frame->second});

    // Each finding once, with the lines it holds for, in the order first found.
    std::vector<std::pair<Finding, QList<int>>> gathered;
    auto gather = [&gathered](const Finding &finding, int line) {
        for (auto &[seen, lines] : gathered) {
            if (seen == finding) {
                lines << line;
                return;
            }
        }
        gathered.push_back({finding, {line}});
    };
    // The fields are filled: the design's own note about them does not apply.
    label_check::CheckSettings filled_settings = settings;
    filled_settings.fields_filled = true;
    // Rows that print the same label share its findings.
    QHash<QString, std::vector<Finding>> by_key;
    const QList<int> columns = used_columns(design, table);
    const qsizetype total = qsizetype(plan.entries.size());
    for (qsizetype i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            return std::nullopt;
        const OrderEntry &entry = plan.entries[std::size_t(i)];
        const OrderRow &row = table.rows[std::size_t(entry.row)];
        const QString key = row_key(row, columns);
        auto known = by_key.find(key);
        if (known == by_key.end()) {
            const Document label = fill_design(design, table, row);
            std::vector<Finding> findings = label_measure::check_document(label, filled_settings);
            for (const auto &[index, inside] : held)
                if (!grade_run_check::text_fits(label.items[std::size_t(index)], inside))
                    findings.push_back(Finding{Severity::Erro,
                                               QStringLiteral("o texto preenchido não cabe na moldura em volta dele e "
                                                              "sai dela na impressão. Diminua a fonte ou aumente a "
                                                              "moldura."),
                                               {index}});
            // A finding that quotes a filled text quotes the design's text
            // instead, so that the rows it holds for are listed together.
            for (Finding &finding : findings)
                for (const int index : finding.items) {
                    if (index < 0 || std::size_t(index) >= label.items.size())
                        continue;
                    const Record &filled = label.items[std::size_t(index)];
                    const Record &written = design.items[std::size_t(index)];
                    finding.message.replace(label_check::detail::item_name(filled), label_check::detail::item_name(written));
                    finding.message.replace(label_check::detail::item_name_in_sentence(filled),
                                            label_check::detail::item_name_in_sentence(written));
                }
            known = by_key.insert(key, findings);
        }
        for (const Finding &finding : *known)
            gather(finding, row.line);
    }
    if (progress)
        progress(total, total);

    for (auto &[finding, lines] : gathered) {
        if (lines.size() < total || total == 0) {
            QStringList finding_columns;
            for (const int index : finding.items)
                for (const QString &column : item_columns(design, table, index))
                    if (!finding_columns.contains(column))
                        finding_columns << column;
            finding.message = lines_text(lines) + columns_text(finding_columns) + QStringLiteral(": ") + finding.message;
        }
        found.push_back(std::move(finding));
    }
    std::stable_sort(found.begin(), found.end(), sort_errors_first);
    return found;
}

OrderLabels::OrderLabels(const Document &design, const OrderTable &table, int dpi)
    : _design(design), _table(table), _dpi(dpi), _renderer(std::make_unique<LabelRenderer>(design)),
      _varying(varying_items(design, table)), _label(_renderer->label_image(dpi))
{
}

OrderLabels::~OrderLabels() = default;

const LabelConfig &OrderLabels::config() const { return _renderer->config(); }

std::vector<std::unique_ptr<DesignShape>> OrderLabels::_row_shapes(const OrderRow &row) const
{
    const Document filled = fill_design(_design, _table, row);
    std::vector<std::unique_ptr<DesignShape>> shapes;
    for (const int index : _varying)
        shapes.push_back(design_shapes::from_record(filled.items[std::size_t(index)]));
    return shapes;
}

QList<QRect> OrderLabels::varying_pixels(const OrderRow &row) const
{
    QList<QRect> pixels;
    for (const std::unique_ptr<DesignShape> &shape : _row_shapes(row))
        pixels << (shape ? _renderer->shape_pixels(*shape, _label.size()) : QRect());
    return pixels;
}

void OrderLabels::paint_areas(QImage &label, const OrderRow &row, const QList<QRect> &areas) const
{
    const std::vector<std::unique_ptr<DesignShape>> row_shapes = _row_shapes(row);
    // The design's stacking with each varying item replaced by the row's.
    std::vector<const DesignShape *> stacking = _renderer->stacking();
    for (std::size_t k = 0; k < _varying.size(); ++k) {
        const DesignShape *was = _renderer->shapes()[std::size_t(_varying[k])].get();
        const auto at = std::find(stacking.begin(), stacking.end(), was);
        if (at == stacking.end())
            continue;
        if (row_shapes[k])
            *at = row_shapes[k].get();
        else
            stacking.erase(at);
    }
    for (const QRect &area : areas) {
        if (area.isEmpty())
            continue;
        // Only what meets the area changes its pixels; the order stays the design's.
        std::vector<const DesignShape *> meeting;
        for (const DesignShape *shape : stacking)
            if (_renderer->shape_pixels(*shape, label.size()).intersects(area))
                meeting.push_back(shape);
        _renderer->render_faces(label, meeting, true, area);
    }
}

QImage OrderLabels::label(const OrderRow &row) const
{
    QImage label = _label.copy();
    QList<QRect> areas = design_varying_pixels();
    const QList<QRect> now = varying_pixels(row);
    for (qsizetype k = 0; k < areas.size(); ++k)
        areas[k] |= now.value(k);
    paint_areas(label, row, areas);
    return label;
}

QList<QRect> OrderLabels::design_varying_pixels() const
{
    QList<QRect> pixels;
    for (const int index : _varying) {
        const DesignShape *shape = _renderer->shapes()[std::size_t(index)].get();
        pixels << (shape ? _renderer->shape_pixels(*shape, _label.size()) : QRect());
    }
    return pixels;
}

QImage OrderLabels::row_of(const QImage &label) const { return _renderer->row_of(label, _dpi); }

namespace {

// Rectangles that overlap are joined until none do.
QList<QRect> joined(QList<QRect> rects)
{
    rects.removeIf([](const QRect &r) { return r.isEmpty(); });
    bool merged = true;
    while (merged) {
        merged = false;
        for (qsizetype i = 0; i < rects.size() && !merged; ++i)
            for (qsizetype j = i + 1; j < rects.size() && !merged; ++j)
                if (rects[i].intersects(rects[j])) {
                    rects[i] |= rects[j];
                    rects.removeAt(j);
                    merged = true;
                }
    }
    return rects;
}

// The smallest rectangle of `grey` (Grayscale8) within `area` that holds
// every printed dot; empty when there is none.
QRect printed_bounds(const QImage &grey, const QRect &area)
{
    int left = area.right() + 1, right = area.left() - 1, top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar *line = grey.constScanLine(y);
        int first = -1, last = -1;
        for (int x = area.left(); x <= area.right(); ++x)
            if (line[x] < GFA_THRESHOLD) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// ^FO{x},{y}^GFA fields of `grey`'s `rect`, printed at `at`: one field, or
// bands of whole rows when it holds more than one field can.
void append_area_fields(QByteArray &out, const QImage &grey, const QRect &rect, const QPoint &at, ZplBitmapEncoding encoding)
{
    const QImage part = grey.copy(rect);
    const int bytes_per_row = (part.width() + 7) / 8;
    const int rows_per_band = std::max(1, GFA_MAX_FIELD_BYTES / bytes_per_row);
    for (int first = 0; first < part.height(); first += rows_per_band) {
        const QImage band = part.copy(0, first, part.width(), std::min(rows_per_band, part.height() - first));
        const int bytes = bytes_per_row * band.height();
        out.append("^FO").append(QByteArray::number(at.x())).append(',').append(QByteArray::number(at.y() + first));
        out.append("^GFA,").append(QByteArray::number(bytes)).append(',').append(QByteArray::number(bytes));
        out.append(',').append(QByteArray::number(bytes_per_row)).append(',');
        if (encoding == ZplBitmapEncoding::Z64)
            out.append(z64_field_data(qimage_to_gfa_bytes(band)));
        else
            out.append(qimage_to_gfa_hex(band).hex);
        out.append("^FS");
    }
}

} // namespace

bool write_order_zpl(const Document &design, const OrderTable &table, const OrderPlan &plan, const OrderJob &job,
                     const std::function<bool(const QByteArray &)> &sink, const Progress &progress)
{
    const OrderLabels labels(design, table, job.dpi);
    const qsizetype total = qsizetype(plan.entries.size());
    if (job.full_formats) {
        for (qsizetype i = 0; i < total; ++i) {
            if (progress && !progress(i, total))
                return false;
            const OrderEntry &entry = plan.entries[std::size_t(i)];
            const QImage row = labels.row_of(labels.label(table.rows[std::size_t(entry.row)]));
            if (!sink(build_zpl_program(row, entry.print.rows, job.encoding, job.format)))
                return false;
        }
        return !progress || progress(total, total);
    }

    // The areas that vary: wherever a varying item of the design or of any
    // row can paint. Outside them every row's label is the design's.
    QList<QRect> reach = labels.design_varying_pixels();
    for (qsizetype i = 0; i < total; ++i) {
        const QList<QRect> pixels = labels.varying_pixels(table.rows[std::size_t(plan.entries[std::size_t(i)].row)]);
        for (qsizetype k = 0; k < reach.size(); ++k)
            reach[k] |= pixels.value(k);
    }
    const QList<QRect> areas = joined(reach);

    // The common graphic: the design's label, white in the varying areas.
    QImage work = labels.design_label().copy();
    {
        QPainter painter(&work);
        for (const QRect &area : areas)
            painter.fillRect(area, Qt::white);
    }
    const QImage base = labels.row_of(work);
    const GfaData base_hex = qimage_to_gfa_hex(base);
    const row_layout::RowDots layout = row_layout::row_dots(labels.config(), job.dpi);
    QByteArray start = "~DG";
    start.append(STORED_GRAPHIC).append(',').append(QByteArray::number(base_hex.binary_byte_count));
    start.append(',').append(QByteArray::number(base_hex.bytes_per_row)).append(',').append(base_hex.hex).append('\n');
    if (!sink(start))
        return false;

    for (qsizetype i = 0; i < total; ++i) {
        if (progress && !progress(i, total))
            return false;
        const OrderEntry &entry = plan.entries[std::size_t(i)];
        labels.paint_areas(work, table.rows[std::size_t(entry.row)], areas);
        QByteArray format;
        append_zpl_format_start(format, base.width(), base.height(), job.format);
        format.append("^FO0,0^XG").append(STORED_GRAPHIC).append(",1,1^FS");
        for (const QRect &area : areas) {
            // Only the area's own pixels are read, as the printer's levels.
            const QImage grey = work.copy(area).convertToFormat(QImage::Format_Grayscale8);
            const QRect printed = printed_bounds(grey, grey.rect());
            if (printed.isEmpty())
                continue;
            for (const int x : layout.column_x) {
                // A column cut by the row's edge sends what the row holds of it.
                const QRect in_row =
                    printed.translated(area.topLeft() + QPoint(x, 0)).intersected(QRect(0, 0, base.width(), base.height()));
                if (!in_row.isEmpty())
                    append_area_fields(format, grey, in_row.translated(-area.topLeft() - QPoint(x, 0)), in_row.topLeft(),
                                       job.encoding);
            }
        }
        append_zpl_format_end(format, entry.print.rows, job.format);
        if (!sink(format))
            return false;
    }
    QByteArray end = "^XA\n^ID";
    end.append(STORED_GRAPHIC).append("^FS\n^XZ\n");
    if (!sink(end))
        return false;
    return !progress || progress(total, total);
}

QByteArray build_order_zpl(const Document &design, const OrderTable &table, const OrderPlan &plan, const OrderJob &job)
{
    QByteArray program;
    write_order_zpl(design, table, plan, job, [&program](const QByteArray &piece) {
        program += piece;
        return true;
    });
    return program;
}

} // namespace production_order
