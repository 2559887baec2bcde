#include "support/barcode_scan.h"

#ifdef NORVIX_HAVE_ZXING
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#endif

bool barcode_scanner_available()
{
#ifdef NORVIX_HAVE_ZXING
    return true;
#else
    return false;
#endif
}

QString scan_barcode(const QImage &image, const QString &format)
{
#ifdef NORVIX_HAVE_ZXING
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));

    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    if (format.compare(QLatin1String("any"), Qt::CaseInsensitive) != 0) {
        hints.setFormats(ZXing::BarcodeFormatsFromString(format.toStdString()));
    }
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return QString();
    }
    return QString::fromStdString(result.text());
#else
    Q_UNUSED(image);
    Q_UNUSED(format);
    return QString();
#endif
}
