#pragma once

#include "render/editing_aids.h"
#include "render/qr_symbol.h"

#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <optional>

class QPainter;

// Paints a QR symbol on white over its square, with a light border of
// `quiet_zone` modules inside it. As the label prints every module takes the
// same whole number of dots, the symbol centred; on the canvas the modules
// are stretched over the square in whole units. A value with fields is
// filled from each row of data as the label prints: a grey box names them
// instead of a symbol.
namespace qr_painter {

// `dark`: the dark modules' device pixels found ahead by dark_pixels for the
// painter's current transform, or null.
void paint(QPainter *painter, const QRectF &rect, const QString &value, const qr_symbol::Modules &modules, int quiet_zone,
           EditingAids aids, const QVector<QRect> *dark = nullptr);

// The device pixels that painting for a printer (editing aids off) under
// `device` fills black; none where that painting does not keep the modules on
// whole dots (a rotation or a mirror).
std::optional<QVector<QRect>> dark_pixels(const QTransform &device, const QRectF &rect, const qr_symbol::Modules &modules,
                                          int quiet_zone);

} // namespace qr_painter
