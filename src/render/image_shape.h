#pragma once

#include "render/design_shape.h"

#include <QImage>
#include <QString>

// What an image item shows and its record holds: the picture file, its
// rectangle and the picture read from the file (or the light-grey
// placeholder where none could be read).
struct ImageFields {
    QString path;
    bool keep_ratio = true;
    int rotation = 0;
    QString custom_role;
    QRectF rect;
    QImage picture;
    bool placeholder = false;

    // A new image of `path`: the picture's own size (at least 80 × 60, at most
    // an item's size), or 80 × 60 with the placeholder when it cannot be read,
    // or the placeholder's 120 × 80 without a path.
    static ImageFields for_path(const QString &path);
    static ImageFields from_record(const Record &record);
    // Takes path, keep_ratio, rotation and custom_role and reads the picture
    // again; a placeholder that now finds its picture with keep_ratio takes
    // the picture's proportions. On NvxError nothing changes.
    void read(const Record &values);
    Record record(const QPointF &pos) const;
};

// An image item as it prints.
class ImageShape : public DesignShape {
public:
    explicit ImageShape(const ImageFields &fields);

    Kind kind() const override { return Kind::Image; }
    QRectF content_rect() const override { return _fields.rect; }
    void paint(QPainter *painter, EditingAids aids) const override;
    Record record() const override { return _fields.record(pos); }
    // Draws from what it read when it was built, and finds nothing out while painting.
    bool paints_on_any_thread() const override { return true; }

    const ImageFields &fields() const { return _fields; }

private:
    ImageFields _fields;
};
