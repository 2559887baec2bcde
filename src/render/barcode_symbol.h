#pragma once

#include <QRectF>
#include <QString>
#include <QVector>

// The bars of a one-dimensional barcode, drawn by zint.
namespace barcode_symbol {

// Module width and bar height in symbol units.
inline constexpr double MODULE_WIDTH = 1.0;
inline constexpr double BAR_HEIGHT = 55.0;

// The dark bars of `value` encoded as barcode kind `kind` ("EAN13", "EAN8",
// "UPCA", "UPCE", "Code128A", "Code128B", "Code128C", "Code128Auto",
// "Standard39", "Code25").
//
// The value is normalised first (check digit completed and verified, or
// trimmed; see barcode_values), then checked against what the kind accepts,
// then drawn without human-readable text and with quiet zones. The quiet
// zones carry no rectangle, so the bars' bounds run from the first bar's
// left edge to the last bar's right edge.
//
// Each rectangle is in symbol units (one module = MODULE_WIDTH) with the y
// axis pointing up: x() is the bar's left edge, y() its lower edge and
// y() + height() its upper edge, measured from the bottom of the symbol.
// EAN and UPC guard bars reach lower than the other bars.
//
// Throws NvxError with the message to show the operator: the value rules'
// messages, the kind checks' messages, or zint's own error text.
QVector<QRectF> encode_bars(const QString &kind, const QString &value);

} // namespace barcode_symbol
