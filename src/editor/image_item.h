#pragma once

#include "editor/base_design_item.h"
#include "render/image_shape.h"

#include <QImage>
#include <memory>

// A picture file stretched over the item's rectangle. Without a file, or with
// one that cannot be read, it shows a light grey placeholder over its
// rectangle; handle resizing can keep the picture's proportions.
class ImageItem : public BaseDesignItem {
public:
    enum { Type = design_item_types::Image };

    static constexpr double MIN_SIZE = 20.0;

    // Loads `path` when one is given, else makes the grey placeholder; the
    // rectangle starts at the picture's size, at least 80 x 60.
    explicit ImageItem(const QString &path = QString(), QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QString item_type() const override { return QStringLiteral("image"); }

    QRectF content_rect() const override { return rect; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void resize_with_handle(Handle handle, const QPointF &pos) override;

    Record to_dict() const override;
    // path, keep_ratio, rotation, custom_role; missing keys keep their values.
    // A file that cannot be loaded leaves the current picture. The first picture
    // that replaces the placeholder, with keep_ratio on, gives the rectangle its
    // proportions at the same width; otherwise the rectangle stays.
    // Throws NvxError on a value that cannot be converted.
    void set_properties(const Record &values) override;
    std::unique_ptr<DesignShape> output_shape() const override;
    // The item's values as its record holds them.
    ImageFields fields() const;
    static std::unique_ptr<ImageItem> from_dict(const Record &record);

    QString path;
    bool keep_ratio = true;
    // The picture as loaded, or the grey placeholder.
    QImage _pixmap;
    // Whether _pixmap is the placeholder (no file, or one that could not be read).
    bool _placeholder = false;
    QRectF rect;

private:
    void _take(const ImageFields &fields);
};
