#pragma once

#include "render/design_shape.h"
#include "render/qr_symbol.h"

#include <QString>
#include <QTransform>
#include <QVector>

#include <optional>

// What a QR code's record holds, and its symbol.
struct QRCodeFields {
    static constexpr double DEFAULT_SIDE = 120.0;
    static constexpr int QUIET_ZONE_MODULES = 2;
    static inline const QString DEFAULT_VALUE = QStringLiteral("https://www.example.com");

    QString value;
    QRectF rect{0.0, 0.0, DEFAULT_SIDE, DEFAULT_SIDE};
    int rotation = 0;
    QString custom_role;
    qr_symbol::Modules modules;

    // The symbol of a value (an empty value is encoded as one space); throws
    // NvxError when no symbol holds it. A value with fields, filled from each
    // row of data as the label prints, has no symbol yet: no modules.
    static qr_symbol::Modules encode(const QString &value);
    // The square's side is the larger of w and h.
    static QRectF square(const Record &record);
    static QRCodeFields from_record(const Record &record);
    // Takes value, rotation and custom_role, encoding the symbol again only
    // when the value changed. On NvxError nothing changes.
    void read(const Record &values);
    Record record(const QPointF &pos) const;
};

// A QR code as it prints.
class QRCodeShape : public DesignShape {
public:
    explicit QRCodeShape(const QRCodeFields &fields);

    Kind kind() const override { return Kind::QRCode; }
    QRectF content_rect() const override { return _fields.rect; }
    void paint(QPainter *painter, EditingAids aids) const override;
    Record record() const override { return _fields.record(pos); }
    // Draws from what it read when it was built, and finds nothing out while painting.
    bool paints_on_any_thread() const override { return true; }

    const QRCodeFields &fields() const { return _fields; }

    // The dark modules' dots are found ahead for where the symbol lands.
    bool prepares_output() const override { return true; }
    void prepare_output(const QTransform &device_transform, const QPaintDevice *device) const override;
    void release_output() const override { _prepared.reset(); }

private:
    QRCodeFields _fields;
    struct PreparedDots {
        QTransform transform;
        QVector<QRect> dark;
    };
    mutable std::optional<PreparedDots> _prepared;
};
