#include "output/print_dots.h"

#include <cstring>

QImage gfa_dots_image(const GfaData &gfa, int width, int height)
{
    QImage dots(width, height, QImage::Format_Mono);
    if (dots.isNull())
        return dots;
    dots.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    dots.fill(0);
    const QByteArray bytes = QByteArray::fromHex(gfa.hex);
    const int bytes_per_row = gfa.bytes_per_row;
    for (int y = 0; y < height; ++y) {
        const qsizetype offset = qsizetype(y) * bytes_per_row;
        if (offset + bytes_per_row > bytes.size())
            break;
        std::memcpy(dots.scanLine(y), bytes.constData() + offset, size_t(bytes_per_row));
    }
    return dots;
}

QImage print_dots_image(const QImage &row_image)
{
    return gfa_dots_image(qimage_to_gfa_hex(row_image), row_image.width(), row_image.height());
}
