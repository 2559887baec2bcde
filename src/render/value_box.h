#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The box a barcode or a QR code paints over its rectangle instead of its
// symbol: in dark red with the reason where its value cannot be encoded, or
// in grey naming the fields its value is filled from, row by row, when the
// label prints from a table of data.
namespace value_box {

// The reason inside a red outline on white; it wraps and shrinks, down to a
// smallest size, until it fits.
void paint_error(QPainter *painter, const QRectF &rect, const QString &message);

// "{{NAME}}" for each of `names` inside a grey outline on a light fill, in
// black bold letters scaled to the box (no taller than a few millimetres),
// on one line or one field a line, whichever reads larger. The grey prints
// black and the fill white when the label is thresholded to its dots.
void paint_fields(QPainter *painter, const QRectF &rect, const QStringList &names);

// The caption of one field as the box writes it.
QString field_caption(const QString &name);

} // namespace value_box
