#include "editor/image_item.h"

#include "render/image_painter.h"
#include "render/picture_files.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <memory>

namespace {

QImage placeholder_picture()
{
    QImage picture(120, 80, QImage::Format_ARGB32_Premultiplied);
    // The named colour "lightgray" (211, 211, 211), lighter than Qt::lightGray.
    picture.fill(QColor(211, 211, 211));
    return picture;
}

} // namespace

ImageItem::ImageItem(const QString &image_path, QGraphicsItem *parent) : BaseDesignItem(parent), path(image_path)
{
    if (!path.isEmpty())
        _pixmap = picture_files::load_picture(path);
    // A picture wider than any label still gives a rectangle that a project can hold.
    const auto side = [](int pixels, int minimum) {
        return std::min(record_values::MAX_ITEM_SIZE, double(std::max(minimum, pixels)));
    };
    // A file that cannot be read starts at 80 x 60, the placeholder of a new item at its own 120 x 80.
    rect = QRectF(0, 0, side(_pixmap.width(), 80), side(_pixmap.height(), 60));
    if (_pixmap.isNull()) {
        _pixmap = placeholder_picture();
        _placeholder = true;
        if (path.isEmpty())
            rect = QRectF(0, 0, _pixmap.width(), _pixmap.height());
    }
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
        if (!loaded.isNull()) {
            if (_placeholder && keep_ratio && loaded.width() > 0) {
                prepareGeometryChange();
                rect.setHeight(std::max(MIN_SIZE, rect.width() * loaded.height() / loaded.width()));
            }
            _pixmap = std::move(loaded);
            _placeholder = false;
        }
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
