#include "output/label_image_export.h"

#include "base/nvx_error.h"
#include "output/print_dots.h"
#include "render/print_image.h"
#include "render/row_layout.h"
#include "rules/label_check.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>

namespace label_image_export {

namespace {

// Where each face lands in a picture of `size` dots.
struct FacePlacement {
    QRectF target;
    QRectF source;
};

QSize picture_size(const LabelConfig &config, const ImageOptions &options)
{
    const int width = mm_to_dots(config.width_mm, options.dpi);
    if (options.faces != ImageFaces::Label && config.duplex_mode)
        return QSize(width, mm_to_dots(config.height_mm / 2, options.dpi));
    return QSize(width, mm_to_dots(config.height_mm, options.dpi));
}

// As the renderer lays the faces into a label image: the front face over the
// whole picture, or front over back split at half the height; one face of a
// duplex label fills the picture alone.
QList<FacePlacement> placements(const LabelConfig &config, const ImageOptions &options, QSize size)
{
    const QList<QRectF> faces = label_check::face_rects(config);
    const double w = size.width();
    const double h = size.height();
    if (!config.duplex_mode || faces.size() < 2)
        return {FacePlacement{QRectF(0, 0, w, h), faces.first()}};
    switch (options.faces) {
    case ImageFaces::Front:
        return {FacePlacement{QRectF(0, 0, w, h), faces[0]}};
    case ImageFaces::Back:
        return {FacePlacement{QRectF(0, 0, w, h), faces[1]}};
    case ImageFaces::Label:
        break;
    }
    const double half = h / 2;
    return {FacePlacement{QRectF(0, 0, w, half), faces[0]}, FacePlacement{QRectF(0, half, w, h - half), faces[1]}};
}

void paint_faces(QPainter &painter, const LabelRenderer &renderer, const QList<FacePlacement> &faces, bool white)
{
    // The print's own hints: the picture is the label as the printer gets it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const FacePlacement &face : faces)
        renderer.render_area(painter, face.target, face.source, white);
}

constexpr int SVG_FONT_DPI = 96;

// The SVG's width and height as the label's size in millimetres at `dpi`.
QByteArray with_size_in_mm(const QByteArray &svg, QSize dots, int dpi)
{
    static const QRegularExpression size_attributes(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
    const auto mm = [dpi](int length) { return QString::number(length * 25.4 / dpi, 'f', 4); };
    QString text = QString::fromUtf8(svg);
    text.replace(size_attributes, QStringLiteral("<svg width=\"%1mm\" height=\"%2mm\"").arg(mm(dots.width()), mm(dots.height())));
    return text.toUtf8();
}

} // namespace

std::optional<ImageFormat> format_of_path(const QString &path)
{
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return ImageFormat::Png;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return ImageFormat::Svg;
    return std::nullopt;
}

QImage label_picture(const LabelRenderer &renderer, const ImageOptions &options)
{
    const QSize size = picture_size(renderer.config(), options);
    ensure_print_image_fits(size.width(), size.height());
    const bool transparent = options.transparent && !options.print_dots;
    QImage picture =
        transparent ? QImage(size, QImage::Format_ARGB32_Premultiplied) : white_print_image(size.width(), size.height());
    if (picture.isNull())
        throw NvxError(QStringLiteral("Não há memória suficiente para a imagem da etiqueta (%1 × %2 pontos).")
                           .arg(size.width())
                           .arg(size.height()));
    if (transparent)
        picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        paint_faces(painter, renderer, placements(renderer.config(), options, size), !transparent);
    }
    if (transparent)
        return picture.convertToFormat(QImage::Format_ARGB32);
    if (!options.print_dots)
        return picture;
    QImage dots = print_dots_image(picture);
    if (options.transparent)
        dots.setColor(0, qRgba(255, 255, 255, 0));
    return dots;
}

QByteArray png_bytes(const LabelRenderer &renderer, const ImageOptions &options)
{
    QImage picture = label_picture(renderer, options);
    // The resolution travels with the picture, so that it opens at its size.
    const int dots_per_metre = qRound(options.dpi / 0.0254);
    picture.setDotsPerMeterX(dots_per_metre);
    picture.setDotsPerMeterY(dots_per_metre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(picture))
        throw NvxError(QStringLiteral("Não foi possível montar a imagem PNG da etiqueta."));
    return bytes;
}

QByteArray svg_bytes(const LabelRenderer &renderer, const ImageOptions &options)
{
    const QSize size = picture_size(renderer.config(), options);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // The generator writes font sizes for its resolution: at the images' own
    // 96 dpi the texts keep the size they have on the label. The drawing's
    // units stay the print's dots (the view box); its size in millimetres is
    // written afterwards.
    generator.setResolution(SVG_FONT_DPI);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QStringLiteral("Etiqueta"));
    generator.setDescription(QStringLiteral("Etiqueta desenhada pelo Norvix"));
    QPainter painter;
    if (!painter.begin(&generator))
        throw NvxError(QStringLiteral("Não foi possível montar a imagem SVG da etiqueta."));
    paint_faces(painter, renderer, placements(renderer.config(), options, size), !options.transparent);
    painter.end();
    return with_size_in_mm(bytes, size, options.dpi);
}

QByteArray image_bytes(const LabelRenderer &renderer, ImageFormat format, const ImageOptions &options)
{
    return format == ImageFormat::Svg ? svg_bytes(renderer, options) : png_bytes(renderer, options);
}

} // namespace label_image_export
