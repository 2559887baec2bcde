#pragma once

#include <QImage>
#include <QString>

// Reading barcodes back the way a scanner would, with ZXing-cpp.

// Whether this build can scan (ZXing-cpp was found); tests skip otherwise.
bool barcode_scanner_available();

// The text of the barcode in `image`, or an empty text when none is found.
// `format` names the ZXing formats to look for ("EAN-13", "EAN-8", "UPC-A",
// "Code128", "Code39", "ITF", "QRCode", several separated by commas or
// spaces) or is "any". The image is read as grey levels, trying harder.
QString scan_barcode(const QImage &image, const QString &format = QStringLiteral("any"));
