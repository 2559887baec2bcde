#include "render/image_shape.h"

#include "render/image_painter.h"
#include "render/picture_files.h"

#include <QColor>

#include <algorithm>

using namespace record_values;

namespace {

constexpr double MIN_SIZE = 20.0;

QImage placeholder_picture()
{
    QImage picture(120, 80, QImage::Format_ARGB32_Premultiplied);
    // The named colour "lightgray" (211, 211, 211), lighter than Qt::lightGray.
    picture.fill(QColor(211, 211, 211));
    return picture;
}

} // namespace

ImageFields ImageFields::for_path(const QString &path)
{
    ImageFields fields;
    fields.path = path;
    if (!path.isEmpty())
        fields.picture = picture_files::load_picture(path);
    // A picture wider than any label still gives a rectangle that a project can hold.
    const auto side = [](int pixels, int minimum) { return std::min(MAX_ITEM_SIZE, double(std::max(minimum, pixels))); };
    // A file that cannot be read starts at 80 x 60, the placeholder of a new item at its own 120 x 80.
    fields.rect = QRectF(0, 0, side(fields.picture.width(), 80), side(fields.picture.height(), 60));
    if (fields.picture.isNull()) {
        fields.picture = placeholder_picture();
        fields.placeholder = true;
        if (path.isEmpty())
            fields.rect = QRectF(0, 0, fields.picture.width(), fields.picture.height());
    }
    return fields;
}

ImageFields ImageFields::from_record(const Record &record)
{
    ImageFields fields = for_path(text_or(record, "path", QString()));
    const double w = item_size_or(record, "w", fields.rect.width());
    const double h = item_size_or(record, "h", fields.rect.height());
    fields.rect = QRectF(0, 0, w, h);
    // The picture has just been read; applying the same path again would read it twice.
    Record rest = record;
    rest.erase("path");
    fields.read(rest);
    return fields;
}

void ImageFields::read(const Record &values)
{
    const QString new_path = text_or(values, "path", path);
    const bool ratio = bool_or(values, "keep_ratio", keep_ratio);
    const int new_rotation = int_or(values, "rotation", rotation);
    const QString role = text_or(values, "custom_role", custom_role);

    path = new_path;
    keep_ratio = ratio;
    rotation = new_rotation;
    custom_role = role;
    if (!path.isEmpty()) {
        QImage loaded = picture_files::load_picture(path);
        if (!loaded.isNull()) {
            if (placeholder && keep_ratio && loaded.width() > 0)
                rect.setHeight(std::max(MIN_SIZE, rect.width() * loaded.height() / loaded.width()));
            picture = std::move(loaded);
            placeholder = false;
        }
    }
}

Record ImageFields::record(const QPointF &pos) const
{
    Record record = Record::object();
    record["type"] = "image";
    record["x"] = pos.x();
    record["y"] = pos.y();
    record["w"] = rect.width();
    record["h"] = rect.height();
    record["path"] = path.toStdString();
    record["keep_ratio"] = keep_ratio;
    record["rotation"] = rotation;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    return record;
}

ImageShape::ImageShape(const ImageFields &fields) : _fields(fields) { rotation = fields.rotation; }

void ImageShape::paint(QPainter *painter, EditingAids aids) const
{
    image_painter::paint(painter, _fields.rect, _fields.picture, aids);
}
