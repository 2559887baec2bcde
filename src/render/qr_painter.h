#pragma once

#include "render/editing_aids.h"
#include "render/qr_symbol.h"

#include <QRectF>
#include <QString>

class QPainter;

// Paints a QR symbol on white over its square, with a light border of
// `quiet_zone` modules inside it. As the label prints every module takes the
// same whole number of dots, the symbol centred; on the canvas the modules
// are stretched over the square in whole units. A value with fields is
// filled from each row of data as the label prints: a grey box names them
// instead of a symbol.
namespace qr_painter {

void paint(QPainter *painter, const QRectF &rect, const QString &value, const qr_symbol::Modules &modules, int quiet_zone,
           EditingAids aids);

} // namespace qr_painter
