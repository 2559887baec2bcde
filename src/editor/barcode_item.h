#pragma once

#include "editor/base_design_item.h"
#include "render/barcode_painter.h"
#include "render/barcode_shape.h"

// A one-dimensional barcode with its human-readable text under the bars, in a
// rectangle anchored at the item's origin. A value that cannot be encoded is
// shown as its message in a red-outlined box instead of bars.
class BarcodeItem : public BarcodePainter, public BaseDesignItem {
public:
    enum { Type = design_item_types::Barcode };

    static constexpr double MIN_WIDTH = 40.0;
    static constexpr double MIN_HEIGHT = 30.0;
    static constexpr double DEFAULT_WIDTH = barcode_record::DEFAULT_WIDTH;
    static constexpr double DEFAULT_HEIGHT = barcode_record::DEFAULT_HEIGHT;
    static const QString DEFAULT_KIND;
    static const QString DEFAULT_VALUE;

    explicit BarcodeItem(const QString &kind = DEFAULT_KIND, const QString &value = DEFAULT_VALUE,
                         QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QString item_type() const override { return QStringLiteral("barcode"); }

    QRectF content_rect() const override { return rect; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void resize_with_handle(Handle handle, const QPointF &pos) override;

    // Keys, in order: type, x, y, w, h, value, show_text, rotation,
    // line_spacing (0.8, never read back), custom_role, barcode_kind,
    // text_font_family, text_font_size, text_bold, text_italic, text_underline.
    Record to_dict() const override;
    // Reads any subset of the record's keys (and the dialog's values), then
    // rebuilds the bars. Throws NvxError, leaving the item as it was, when a
    // value cannot be converted; an unencodable value is not a failure here.
    void set_properties(const Record &values) override;
    std::unique_ptr<DesignShape> output_shape() const override;

    static std::unique_ptr<BarcodeItem> from_dict(const Record &record);

    QRectF rect{0.0, 0.0, DEFAULT_WIDTH, DEFAULT_HEIGHT};

protected:
    QRectF _barcode_rect() const override { return rect; }
};
