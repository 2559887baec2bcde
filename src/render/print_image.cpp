#include "render/print_image.h"

#include "base/nvx_error.h"

#include <QLocale>

namespace {

QString pt_br_number(qint64 value) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value); }

void ensure_fits(int width_dots, int height_dots, qint64 limit)
{
    const qint64 dots = qint64(width_dots) * qint64(height_dots);
    if (dots <= limit)
        return;
    throw NvxError(QStringLiteral("A etiqueta é grande demais para ser impressa: a imagem teria "
                                  "%1 × %2 pontos, acima do limite de %3 pontos. Reduza a "
                                  "largura, a altura, o número de colunas ou as margens.")
                       .arg(pt_br_number(width_dots), pt_br_number(height_dots), pt_br_number(limit)));
}

} // namespace

void ensure_print_image_fits(int width_dots, int height_dots) { ensure_fits(width_dots, height_dots, MAX_PRINT_IMAGE_DOTS); }

void ensure_print_bitmap_fits(int width_dots, int height_dots) { ensure_fits(width_dots, height_dots, MAX_PRINT_BITMAP_DOTS); }

QImage white_print_image(int width, int height)
{
    ensure_print_image_fits(width, height);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw NvxError(QStringLiteral("Não há memória suficiente para a imagem da etiqueta "
                                      "(%1 × %2 pontos).")
                           .arg(width)
                           .arg(height));
    image.fill(Qt::white);
    return image;
}
