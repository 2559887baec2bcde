#include "editor/image_item.h"

#include "render/image_painter.h"
#include <QPainter>
#include <algorithm>
#include <memory>

ImageItem::ImageItem(const QString &image_path, QGraphicsItem *parent) : BaseDesignItem(parent)
{
    _take(ImageFields::for_path(image_path));
}

QRectF ImageItem::boundingRect() const { return _content_bounds(); }

void ImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    image_painter::paint(painter, rect, _pixmap, _editing_aids());
    draw_handles(painter);
}

void ImageItem::resize_with_handle(Handle handle, const QPointF &pos)
{
    const double left = rect.left();
    const double top = rect.top();
    const double right = rect.right();
    const double bottom = rect.bottom();
    // The placeholder keeps the proportions of the box it stands in for.
    const QSizeF proportions = _placeholder ? rect.size() : QSizeF(_pixmap.size());
    const bool use_ratio = keep_ratio && proportions.width() > 0;
    const double ratio = use_ratio ? proportions.height() / proportions.width() : 0.0;

    const bool from_left = handle == Handle::TopLeft || handle == Handle::BottomLeft;
    const bool from_top = handle == Handle::TopLeft || handle == Handle::TopRight;

    // The width always follows the pointer; with the ratio the height follows
    // from the width and the pointer's vertical position is ignored.
    const double new_left = from_left ? std::min(pos.x(), right - MIN_SIZE) : left;
    const double new_width = from_left ? right - new_left : std::max(pos.x(), left + MIN_SIZE) - left;
    double new_height;
    if (use_ratio)
        new_height = std::max(MIN_SIZE, new_width * ratio);
    else if (from_top)
        new_height = bottom - std::min(pos.y(), bottom - MIN_SIZE);
    else
        new_height = std::max(pos.y(), top + MIN_SIZE) - top;
    const double new_top = from_top ? bottom - new_height : top;

    _reanchor(QRectF(new_left, new_top, new_width, new_height).normalized(), rect);
}

ImageFields ImageItem::fields() const
{
    ImageFields f;
    f.path = path;
    f.keep_ratio = keep_ratio;
    f.rotation = rotation_value;
    f.custom_role = custom_role;
    f.rect = rect;
    f.picture = _pixmap;
    f.placeholder = _placeholder;
    return f;
}

void ImageItem::_take(const ImageFields &f)
{
    prepareGeometryChange();
    path = f.path;
    keep_ratio = f.keep_ratio;
    rotation_value = f.rotation;
    custom_role = f.custom_role;
    rect = f.rect;
    _pixmap = f.picture;
    _placeholder = f.placeholder;
}

Record ImageItem::to_dict() const { return fields().record(pos()); }

std::unique_ptr<DesignShape> ImageItem::output_shape() const
{
    auto shape = std::make_unique<ImageShape>(fields());
    _place_shape(*shape);
    return shape;
}

void ImageItem::set_properties(const Record &values)
{
    ImageFields f = fields();
    f.read(values);
    _take(f);
    setRotation(rotation_value);
    _notify_visual_change();
}

std::unique_ptr<ImageItem> ImageItem::from_dict(const Record &record)
{
    auto item = std::make_unique<ImageItem>();
    item->_place_from_record(record);
    item->_take(ImageFields::from_record(record));
    item->setRotation(item->rotation_value);
    return item;
}
