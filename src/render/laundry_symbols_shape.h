#pragma once

#include "render/design_shape.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What a care-symbol group's record holds, its pictures and its layout: one
// block of square pictures on white, in one row or more. Rows come from
// `row_layout_counts`, or by default the first five symbols and the next
// five (further symbols are not shown). The group has a base size that holds
// its rows at the symbol size; it can be stretched larger, never smaller, and
// its symbols stretch with it.
struct LaundrySymbolsFields {
    static constexpr double DEFAULT_SPACING_MM = 0.5;
    static constexpr double DEFAULT_SYMBOL_WIDTH_MM = 4.91625;
    static constexpr double DEFAULT_MIN_GROUP_WIDTH_MM = 26.58125;
    static constexpr double DEFAULT_ROW_GAP_MM = 5.5;
    // Pictures are drawn from files at this side.
    static constexpr int PIXMAP_SIZE_HINT = 128;
    // Symbols per row without row counts, and how many rows of them.
    static constexpr int DEFAULT_ROW_LENGTH = 5;

    QStringList symbol_paths;
    double spacing_mm = DEFAULT_SPACING_MM;
    double symbol_width_mm = DEFAULT_SYMBOL_WIDTH_MM;
    double min_group_width_mm = DEFAULT_MIN_GROUP_WIDTH_MM;
    double row_gap_mm = DEFAULT_ROW_GAP_MM;
    QList<int> row_layout_counts;
    QString row_alignment = QStringLiteral("center");
    int rotation = 0;
    QString custom_role;
    int custom_sequence = 0;
    // One picture per path; the placeholder where a file could not be loaded.
    QList<QImage> pixmaps;
    QRectF rect;

    // Each path as it is to be used here (see resolve_laundry_symbol_path).
    static QStringList resolved(const QStringList &paths);
    static LaundrySymbolsFields from_record(const Record &record);

    // Any of symbol_paths, spacing_mm, symbol_width_mm, min_group_width_mm,
    // row_gap_mm, row_layout_counts, row_alignment, rotation, custom_role,
    // custom_sequence, w, h. The pictures are loaded again and the rectangle
    // returns to the base size, or to w × h where they are given and larger.
    // On NvxError (a value that cannot be converted, a path list or a count
    // list that is no list included) nothing changes.
    void read(const Record &values);
    Record record(const QPointF &pos) const;

    // Loads a picture per path and takes the base size.
    void load_pixmaps();
    // Picture indices of each row, first row first (rows may be empty).
    QList<QList<int>> rows() const;
    // The size that holds the rows at the symbol size, in scene units.
    double base_width() const;
    double base_height() const;
    // Each shown symbol's picture index and target box, in item coordinates.
    QList<QPair<int, QRectF>> layout_geometry() const;

private:
    int _non_empty_row_count() const;
};

// A care-symbol group as it prints.
class LaundrySymbolsShape : public DesignShape {
public:
    explicit LaundrySymbolsShape(const LaundrySymbolsFields &fields);

    Kind kind() const override { return Kind::LaundrySymbols; }
    QRectF content_rect() const override { return _fields.rect; }
    void paint(QPainter *painter, EditingAids aids) const override;
    Record record() const override { return _fields.record(pos); }
    // Draws from what it read when it was built, and finds nothing out while painting.
    bool paints_on_any_thread() const override { return true; }

    const LaundrySymbolsFields &fields() const { return _fields; }

private:
    LaundrySymbolsFields _fields;
};
