#include "ui/items/image_item.h"

#include "ui/items/picture_files.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <memory>

ImageItem::ImageItem(const QString &image_path, QGraphicsItem *parent) : BaseDesignItem(parent), path(image_path)
{
    if (path.isEmpty()) {
        _pixmap = QImage(120, 80, QImage::Format_ARGB32_Premultiplied);
        // The named colour "lightgray" (211, 211, 211), lighter than Qt::lightGray.
        _pixmap.fill(QColor(211, 211, 211));
    } else {
        _pixmap = picture_files::load_picture(path);
    }
    // A picture wider than any label still gives a rectangle that a project can hold.
    const auto side = [](int pixels, int minimum) {
        return std::min(record_values::MAX_ITEM_SIZE, double(std::max(minimum, pixels)));
    };
    rect = QRectF(0, 0, side(_pixmap.width(), 80), side(_pixmap.height(), 60));
}

QRectF ImageItem::boundingRect() const { return _content_bounds(); }

void ImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!_pixmap.isNull())
        painter->drawImage(rect.toRect(), _pixmap);
    draw_handles(painter);
}

void ImageItem::resize_with_handle(Handle handle, const QPointF &pos)
{
    const double left = rect.left();
    const double top = rect.top();
    const double right = rect.right();
    const double bottom = rect.bottom();
    const bool use_ratio = keep_ratio && _pixmap.width() > 0;
    const double ratio = use_ratio ? double(_pixmap.height()) / _pixmap.width() : 0.0;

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

Record ImageItem::to_dict() const
{
    Record record = _record_head();
    record["w"] = rect.width();
    record["h"] = rect.height();
    record["path"] = path.toStdString();
    record["keep_ratio"] = keep_ratio;
    record["rotation"] = rotation_value;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    return record;
}

void ImageItem::set_properties(const Record &values)
{
    using namespace record_values;
    const QString new_path = text_or(values, "path", path);
    const bool ratio = bool_or(values, "keep_ratio", keep_ratio);
    const int rotation = int_or(values, "rotation", rotation_value);
    const QString role = text_or(values, "custom_role", custom_role);

    path = new_path;
    keep_ratio = ratio;
    rotation_value = rotation;
    custom_role = role;
    if (!path.isEmpty()) {
        QImage loaded = picture_files::load_picture(path);
        if (!loaded.isNull())
            _pixmap = std::move(loaded);
    }
    setRotation(rotation_value);
    _notify_visual_change();
}

std::unique_ptr<ImageItem> ImageItem::from_dict(const Record &record)
{
    using namespace record_values;
    auto item = std::make_unique<ImageItem>(text_or(record, "path", QString()));
    item->_place_from_record(record);
    const double w = item_size_or(record, "w", item->rect.width());
    const double h = item_size_or(record, "h", item->rect.height());
    item->prepareGeometryChange();
    item->rect = QRectF(0, 0, w, h);
    // The constructor has just read the file; applying the same path again would read it twice.
    Record rest = record;
    rest.erase("path");
    item->set_properties(rest);
    return item;
}
