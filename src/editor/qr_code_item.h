#pragma once

#include "editor/base_design_item.h"
#include "render/qr_code_shape.h"
#include "render/qr_symbol.h"

#include <QImage>
#include <memory>

// A QR code for a text (typically a web address) in a square anchored at the
// item's origin. The symbol, the smallest version that holds the text with a
// 2-module light border, is encoded once per change of the text and its
// modules are painted over the square at the device's resolution.
class QRCodeItem : public BaseDesignItem {
public:
    enum { Type = design_item_types::QRCode };

    static constexpr double MIN_SIDE = 30.0;
    static constexpr double DEFAULT_SIDE = 120.0;
    static constexpr int PIXELS_PER_MODULE = 10;
    static constexpr int QUIET_ZONE_MODULES = 2;
    static const QString DEFAULT_VALUE;

    // Throws NvxError when the value is too long for the largest symbol.
    explicit QRCodeItem(const QString &value = DEFAULT_VALUE, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QString item_type() const override { return QStringLiteral("qrcode"); }

    QRectF content_rect() const override { return rect; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // Keeps the square: the pointer axis farther from the fixed corner decides the side.
    void resize_with_handle(Handle handle, const QPointF &pos) override;

    // Keys, in order: type, x, y, w, h (the side, twice), value, rotation,
    // line_spacing (0.8, never read back), custom_role.
    Record to_dict() const override;
    // Reads any subset of value, rotation and custom_role and encodes the value
    // again when it changed. Throws NvxError, leaving the item as it was, when a
    // value cannot be converted or the text is too long for the largest symbol.
    void set_properties(const Record &values) override;
    std::unique_ptr<DesignShape> output_shape() const override;
    // The item's values as its record holds them.
    QRCodeFields fields() const;
    static std::unique_ptr<QRCodeItem> from_dict(const Record &record);

    // The symbol image of `value` (a single space when it is empty): black
    // modules on white, PIXELS_PER_MODULE pixels per module, the light border
    // included. Throws NvxError when the text is too long.
    static QImage _render_qr(const QString &value);
    // The modules of `value` (a single space when it is empty), without the
    // light border; none for a value with fields, encoded row by row as the
    // label prints. Throws NvxError when the text is too long.
    static qr_symbol::Modules _encode(const QString &value);

    QString value;
    QRectF rect{0.0, 0.0, DEFAULT_SIDE, DEFAULT_SIDE};
    // The symbol of `value`: what the item paints, light border added. A few
    // kilobytes whatever the square's size.
    qr_symbol::Modules _modules;
};
