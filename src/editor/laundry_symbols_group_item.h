#pragma once

#include "editor/base_design_item.h"
#include "render/laundry_symbols_shape.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <memory>

// The garment's care symbols as one block of square pictures on white, in
// one row or more. Rows come from `row_layout_counts`, or by default the
// first five symbols and the next five (further symbols are not shown). The
// group has a base size that holds its rows at the symbol size; it can be
// stretched larger, never smaller, and its symbols stretch with it.
class LaundrySymbolsGroupItem : public BaseDesignItem {
public:
    enum { Type = design_item_types::LaundrySymbols };

    static constexpr double DEFAULT_SPACING_MM = LaundrySymbolsFields::DEFAULT_SPACING_MM;
    static constexpr double DEFAULT_SYMBOL_WIDTH_MM = LaundrySymbolsFields::DEFAULT_SYMBOL_WIDTH_MM;
    static constexpr double DEFAULT_MIN_GROUP_WIDTH_MM = LaundrySymbolsFields::DEFAULT_MIN_GROUP_WIDTH_MM;
    static constexpr double DEFAULT_ROW_GAP_MM = LaundrySymbolsFields::DEFAULT_ROW_GAP_MM;
    // Pictures are drawn from files at this side.
    static constexpr int PIXMAP_SIZE_HINT = LaundrySymbolsFields::PIXMAP_SIZE_HINT;
    // Symbols per row without row counts, and how many rows of them.
    static constexpr int DEFAULT_ROW_LENGTH = LaundrySymbolsFields::DEFAULT_ROW_LENGTH;

    // Resolves and loads the paths; the rectangle takes the base size.
    explicit LaundrySymbolsGroupItem(const QStringList &symbol_paths = {}, double spacing_mm = DEFAULT_SPACING_MM,
                                     double symbol_width_mm = DEFAULT_SYMBOL_WIDTH_MM,
                                     double min_group_width_mm = DEFAULT_MIN_GROUP_WIDTH_MM,
                                     double row_gap_mm = DEFAULT_ROW_GAP_MM, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QString item_type() const override { return QStringLiteral("laundry_symbols"); }

    QRectF content_rect() const override { return rect; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The dragged corner follows the pointer, never closer to the opposite
    // corner than the base size.
    void resize_with_handle(Handle handle, const QPointF &pos) override;

    Record to_dict() const override;
    // Any of symbol_paths, spacing_mm, symbol_width_mm, min_group_width_mm,
    // row_gap_mm, row_layout_counts, row_alignment, rotation, custom_role,
    // custom_sequence, w, h. The pictures are loaded again and the rectangle
    // returns to the base size, or to w × h where they are given and larger.
    // Throws NvxError, leaving the group as it was, on a value that cannot be
    // converted (a path list or a count list that is no list included).
    void set_properties(const Record &values) override;
    std::unique_ptr<DesignShape> output_shape() const override;
    // The item's values as its record holds them.
    LaundrySymbolsFields fields() const;
    static std::unique_ptr<LaundrySymbolsGroupItem> from_dict(const Record &record);

    // Picture indices of each row, first row first (rows may be empty).
    QList<QList<int>> rows() const;
    // The size that holds the rows at the symbol size, in scene units.
    double base_width() const;
    double base_height() const;
    // Each shown symbol's picture index and target box, in item coordinates.
    QList<QPair<int, QRectF>> _layout_geometry() const;

    QStringList symbol_paths;
    double spacing_mm = DEFAULT_SPACING_MM;
    double symbol_width_mm = DEFAULT_SYMBOL_WIDTH_MM;
    double min_group_width_mm = DEFAULT_MIN_GROUP_WIDTH_MM;
    double row_gap_mm = DEFAULT_ROW_GAP_MM;
    QList<int> row_layout_counts;
    QString row_alignment = QStringLiteral("center");
    // One picture per path; the placeholder where a file could not be loaded.
    QList<QImage> _pixmaps;
    QRectF rect;

private:
    void _load_pixmaps();
    void _take(const LaundrySymbolsFields &fields);
};
