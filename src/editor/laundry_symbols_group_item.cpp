#include "editor/laundry_symbols_group_item.h"

#include "render/laundry_symbols_painter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

LaundrySymbolsGroupItem::LaundrySymbolsGroupItem(const QStringList &paths, double spacing, double symbol_width,
                                                 double min_group_width, double row_gap, QGraphicsItem *parent)
    : BaseDesignItem(parent), symbol_paths(LaundrySymbolsFields::resolved(paths)), spacing_mm(spacing),
      symbol_width_mm(symbol_width), min_group_width_mm(min_group_width), row_gap_mm(row_gap)
{
    _load_pixmaps();
}

QRectF LaundrySymbolsGroupItem::boundingRect() const { return _content_bounds(); }

LaundrySymbolsFields LaundrySymbolsGroupItem::fields() const
{
    LaundrySymbolsFields f;
    f.symbol_paths = symbol_paths;
    f.spacing_mm = spacing_mm;
    f.symbol_width_mm = symbol_width_mm;
    f.min_group_width_mm = min_group_width_mm;
    f.row_gap_mm = row_gap_mm;
    f.row_layout_counts = row_layout_counts;
    f.row_alignment = row_alignment;
    f.rotation = rotation_value;
    f.custom_role = custom_role;
    f.custom_sequence = custom_sequence;
    f.pixmaps = _pixmaps;
    f.rect = rect;
    return f;
}

void LaundrySymbolsGroupItem::_take(const LaundrySymbolsFields &f)
{
    prepareGeometryChange();
    symbol_paths = f.symbol_paths;
    spacing_mm = f.spacing_mm;
    symbol_width_mm = f.symbol_width_mm;
    min_group_width_mm = f.min_group_width_mm;
    row_gap_mm = f.row_gap_mm;
    row_layout_counts = f.row_layout_counts;
    row_alignment = f.row_alignment;
    rotation_value = f.rotation;
    custom_role = f.custom_role;
    custom_sequence = f.custom_sequence;
    _pixmaps = f.pixmaps;
    rect = f.rect;
}

QList<QList<int>> LaundrySymbolsGroupItem::rows() const { return fields().rows(); }

double LaundrySymbolsGroupItem::base_width() const { return fields().base_width(); }

double LaundrySymbolsGroupItem::base_height() const { return fields().base_height(); }

QList<QPair<int, QRectF>> LaundrySymbolsGroupItem::_layout_geometry() const { return fields().layout_geometry(); }

std::unique_ptr<DesignShape> LaundrySymbolsGroupItem::output_shape() const
{
    auto shape = std::make_unique<LaundrySymbolsShape>(fields());
    _place_shape(*shape);
    return shape;
}

void LaundrySymbolsGroupItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    laundry_symbols_painter::paint(painter, rect, _pixmaps, _layout_geometry(), _editing_aids());
    draw_handles(painter);
}

void LaundrySymbolsGroupItem::resize_with_handle(Handle handle, const QPointF &pos)
{
    const double min_w = base_width();
    const double min_h = std::max(8.0, base_height());
    QPointF top_left = rect.topLeft();
    QPointF bottom_right = rect.bottomRight();
    switch (handle) {
    case Handle::BottomRight:
        bottom_right = QPointF(std::max(pos.x(), rect.left() + min_w), std::max(pos.y(), rect.top() + min_h));
        break;
    case Handle::BottomLeft:
        top_left.setX(std::min(pos.x(), rect.right() - min_w));
        bottom_right.setY(std::max(pos.y(), rect.top() + min_h));
        break;
    case Handle::TopRight:
        bottom_right.setX(std::max(pos.x(), rect.left() + min_w));
        top_left.setY(std::min(pos.y(), rect.bottom() - min_h));
        break;
    case Handle::TopLeft:
        top_left = QPointF(std::min(pos.x(), rect.right() - min_w), std::min(pos.y(), rect.bottom() - min_h));
        break;
    }
    _reanchor(QRectF(top_left, bottom_right).normalized(), rect);
}

Record LaundrySymbolsGroupItem::to_dict() const { return fields().record(pos()); }

void LaundrySymbolsGroupItem::set_properties(const Record &values)
{
    LaundrySymbolsFields f = fields();
    f.read(values);
    _take(f);
    setRotation(rotation_value);
    _notify_visual_change();
}

void LaundrySymbolsGroupItem::_load_pixmaps()
{
    LaundrySymbolsFields f = fields();
    f.load_pixmaps();
    _take(f);
}

std::unique_ptr<LaundrySymbolsGroupItem> LaundrySymbolsGroupItem::from_dict(const Record &record)
{
    // Built empty, so that set_properties checks every value and loads each picture once.
    auto item = std::make_unique<LaundrySymbolsGroupItem>();
    item->_place_from_record(record);
    item->set_properties(record);
    return item;
}
