#include "render/laundry_symbols_shape.h"

#include "base/units.h"
#include "render/laundry_symbol_files.h"
#include "render/laundry_symbols_painter.h"
#include "rules/text_rules.h"

#include <algorithm>
#include <optional>

using namespace record_values;

QStringList LaundrySymbolsFields::resolved(const QStringList &paths)
{
    QStringList result;
    result.reserve(paths.size());
    for (const QString &path : paths)
        result << resolve_laundry_symbol_path(path);
    return result;
}

LaundrySymbolsFields LaundrySymbolsFields::from_record(const Record &record)
{
    // Read over an empty group, so that every value is checked and each picture loaded once.
    LaundrySymbolsFields fields;
    fields.load_pixmaps();
    fields.read(record);
    return fields;
}

QList<QList<int>> LaundrySymbolsFields::rows() const
{
    const int count = pixmaps.size();
    if (count == 0)
        return {QList<int>()};
    QList<QList<int>> result;
    if (!row_layout_counts.isEmpty()) {
        int next = 0;
        for (int wanted : row_layout_counts) {
            if (wanted <= 0)
                continue;
            QList<int> row;
            for (int taken = 0; taken < wanted && next < count; ++taken)
                row << next++;
            result << row;
        }
        if (next < count) {
            QList<int> rest;
            while (next < count)
                rest << next++;
            result << rest;
        }
        if (result.isEmpty()) {
            QList<int> all;
            for (int i = 0; i < count; ++i)
                all << i;
            result << all;
        }
        return result;
    }
    QList<int> first;
    for (int i = 0; i < std::min(count, DEFAULT_ROW_LENGTH); ++i)
        first << i;
    result << first;
    if (count > DEFAULT_ROW_LENGTH) {
        QList<int> second;
        for (int i = DEFAULT_ROW_LENGTH; i < std::min(count, 2 * DEFAULT_ROW_LENGTH); ++i)
            second << i;
        result << second;
    }
    return result;
}

int LaundrySymbolsFields::_non_empty_row_count() const
{
    const QList<QList<int>> all = rows();
    return int(std::count_if(all.begin(), all.end(), [](const QList<int> &row) { return !row.isEmpty(); }));
}

double LaundrySymbolsFields::base_width() const
{
    int longest = 0;
    for (const QList<int> &row : rows())
        longest = std::max(longest, int(row.size()));
    const double row_mm = longest * symbol_width_mm + std::max(0, longest - 1) * spacing_mm;
    return std::max(min_group_width_mm, row_mm) * MM_TO_PX;
}

double LaundrySymbolsFields::base_height() const
{
    // Every shown row below the first adds one row pitch, so that rows beyond
    // the second (possible through row counts) stay inside the rectangle.
    const int extra_rows = std::max(0, _non_empty_row_count() - 1);
    return (symbol_width_mm + extra_rows * row_gap_mm) * MM_TO_PX;
}

QList<QPair<int, QRectF>> LaundrySymbolsFields::layout_geometry() const
{
    QList<QList<int>> shown = rows();
    shown.erase(std::remove_if(shown.begin(), shown.end(), [](const QList<int> &row) { return row.isEmpty(); }), shown.end());
    if (shown.isEmpty())
        return {};
    const double sx = std::max(0.01, rect.width() / std::max(1.0, base_width()));
    const double sy = std::max(0.01, rect.height() / std::max(1.0, base_height()));
    const double box_w = symbol_width_mm * MM_TO_PX * sx;
    const double box_h = symbol_width_mm * MM_TO_PX * sy;
    const double gap = spacing_mm * MM_TO_PX * sx;
    const double pitch = row_gap_mm * MM_TO_PX * sy;

    QList<QPair<int, QRectF>> boxes;
    for (int r = 0; r < shown.size(); ++r) {
        const QList<int> &row = shown[r];
        const int k = row.size();
        const double row_width = k * box_w + (k - 1) * gap;
        const double free = std::max(0.0, rect.width() - row_width);
        double start = rect.left() + free / 2;
        if (row_alignment == QStringLiteral("left"))
            start = rect.left();
        else if (row_alignment == QStringLiteral("right"))
            start = rect.left() + free;
        const double top = rect.top() + r * pitch;
        for (int c = 0; c < k; ++c)
            boxes.append({row[c], QRectF(start + c * (box_w + gap), top, box_w, box_h)});
    }
    return boxes;
}

Record LaundrySymbolsFields::record(const QPointF &pos) const
{
    Record record = Record::object();
    record["type"] = "laundry_symbols";
    record["x"] = pos.x();
    record["y"] = pos.y();
    record["w"] = rect.width();
    record["h"] = rect.height();
    record["rotation"] = rotation;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    record["custom_sequence"] = custom_sequence;
    record["spacing_mm"] = spacing_mm;
    record["symbol_width_mm"] = symbol_width_mm;
    record["min_group_width_mm"] = min_group_width_mm;
    record["row_gap_mm"] = row_gap_mm;
    Record counts = Record::array();
    for (int count : row_layout_counts)
        counts.push_back(count);
    record["row_layout_counts"] = counts;
    record["row_alignment"] = row_alignment.toStdString();
    Record paths = Record::array();
    for (const QString &path : symbol_paths)
        paths.push_back(path.toStdString());
    record["symbol_paths"] = paths;
    return record;
}

void LaundrySymbolsFields::read(const Record &values)
{
    // Everything is converted before anything is assigned, so that a value
    // that cannot be converted leaves the group as it was.
    QStringList new_paths = symbol_paths;
    if (const Record *list = list_at_most(values, "symbol_paths", MAX_GROUP_SYMBOLS)) {
        new_paths.clear();
        for (const Record &path : *list)
            new_paths << to_text(path, "symbol_paths");
    }
    new_paths = resolved(new_paths);
    // Bounded so that the base size stays within an item's size (see MAX_SYMBOL_MM).
    const double new_spacing = real_within_or(values, "spacing_mm", spacing_mm, 0.0, MAX_SYMBOL_MM);
    const double new_symbol_width = positive_real_or(values, "symbol_width_mm", symbol_width_mm, MAX_SYMBOL_MM);
    const double new_min_width = real_within_or(values, "min_group_width_mm", min_group_width_mm, 0.0, MAX_LABEL_MM);
    const double new_row_gap = real_within_or(values, "row_gap_mm", row_gap_mm, 0.0, MAX_SYMBOL_MM);
    QList<int> new_counts;
    if (const Record *list = list_at_most(values, "row_layout_counts", MAX_GROUP_SYMBOLS)) {
        for (const Record &count : *list)
            new_counts << to_int(count, "row_layout_counts");
    } else {
        new_counts = row_layout_counts;
    }
    new_counts.erase(std::remove_if(new_counts.begin(), new_counts.end(), [](int count) { return count <= 0; }),
                     new_counts.end());
    const QString new_alignment = text_rules::normalised_alignment(text_or(values, "row_alignment", row_alignment));
    const int new_rotation = int_or(values, "rotation", rotation);
    const QString new_role = text_or(values, "custom_role", custom_role);
    const int new_sequence = sequence_or(values, custom_sequence);
    const std::optional<double> w = values.contains("w") ? std::optional<double>(item_size_or(values, "w", 0.0)) : std::nullopt;
    const std::optional<double> h = values.contains("h") ? std::optional<double>(item_size_or(values, "h", 0.0)) : std::nullopt;

    symbol_paths = new_paths;
    spacing_mm = new_spacing;
    symbol_width_mm = new_symbol_width;
    min_group_width_mm = new_min_width;
    row_gap_mm = new_row_gap;
    row_layout_counts = new_counts;
    row_alignment = new_alignment;
    rotation = new_rotation;
    custom_role = new_role;
    custom_sequence = new_sequence;

    load_pixmaps();
    rect = QRectF(0, 0, std::max(w.value_or(rect.width()), rect.width()), std::max(h.value_or(rect.height()), rect.height()));
}

void LaundrySymbolsFields::load_pixmaps()
{
    pixmaps.clear();
    pixmaps.reserve(symbol_paths.size());
    for (const QString &path : symbol_paths) {
        QImage picture = load_symbol_pixmap(path, PIXMAP_SIZE_HINT);
        pixmaps << (picture.isNull() ? laundry_symbol_placeholder() : picture);
    }
    rect = QRectF(0, 0, base_width(), base_height());
}

LaundrySymbolsShape::LaundrySymbolsShape(const LaundrySymbolsFields &fields) : _fields(fields) { rotation = fields.rotation; }

void LaundrySymbolsShape::paint(QPainter *painter, EditingAids aids) const
{
    if (laundry_symbols_painter::paints_vectors(painter)) {
        QList<QByteArray> drawings;
        for (const QString &path : _fields.symbol_paths)
            drawings << load_symbol_svg(path).value_or(QByteArray());
        laundry_symbols_painter::paint_drawings(painter, _fields.rect, _fields.pixmaps, drawings, _fields.layout_geometry());
        return;
    }
    laundry_symbols_painter::paint(painter, _fields.rect, _fields.pixmaps, _fields.layout_geometry(), aids);
}
