#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

// QR code symbols, encoded by zint.
namespace qr_symbol {

// Rows of modules, top row first; true is a dark module. Square.
using Modules = QVector<QVector<bool>>;

// The modules of `data` (UTF-8 when it holds non-ASCII text) in the smallest
// QR version that holds it, without quiet zone. The error-correction level is
// zint's own choice: at least L, raised while the data still fits the same
// version. Empty data cannot be encoded. Throws NvxError with zint's error
// text when the data is too long for the largest symbol.
// Values encoded before are taken from a cache of a few megabytes.
Modules encode_modules(const QString &data);

// Encodes many values at once on all of the machine's cores, so that the
// encode_modules calls for them that follow find them ready. Values that
// cannot be encoded are left for encode_modules to report.
void encode_ahead(const QStringList &values);

// The modules as a 32-bit ARGB image: black modules on white,
// `pixels_per_module` pixels per module, and a light border of
// `quiet_zone_modules` modules on every side.
QImage render_image(const Modules &modules, int pixels_per_module, int quiet_zone_modules);

} // namespace qr_symbol
