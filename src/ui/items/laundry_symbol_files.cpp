#include "ui/items/laundry_symbol_files.h"

#include "core/app_paths.h"
#include "core/care_symbol_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// round(value) with halves going to the even neighbour, at least 1.
int rounded_half_even_at_least_one(double value)
{
    return std::max(1, static_cast<int>(std::nearbyint(value)));
}

// The longer side becomes `longest`; equal sides count as width-longer.
QSize scaled_to_longer_side(const QSize &size, int longest)
{
    if (size.width() >= size.height())
        return QSize(longest, rounded_half_even_at_least_one(double(size.height()) * longest / size.width()));
    return QSize(rounded_half_even_at_least_one(double(size.width()) * longest / size.height()), longest);
}

QImage load_svg(const QString &path, std::optional<int> size_hint)
{
    // Read here rather than by the renderer, which reports a missing file on the console.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return QImage();
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return QImage();
    const int fallback = size_hint ? *size_hint : SYMBOL_DEFAULT_SIDE;
    QSize size = renderer.defaultSize();
    size = QSize(std::max(1, size.width() > 0 ? size.width() : fallback),
                 std::max(1, size.height() > 0 ? size.height() : fallback));
    if (size_hint && *size_hint > 0)
        size = scaled_to_longer_side(size, *size_hint);
    else if (std::max(size.width(), size.height()) > SYMBOL_MAX_UNHINTED_SIDE)
        size = scaled_to_longer_side(size, SYMBOL_MAX_UNHINTED_SIDE);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

QImage load_raster(const QString &path, std::optional<int> size_hint)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    if (size_hint && *size_hint > 0)
        image = image.scaled(*size_hint, *size_hint, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QString resolve_laundry_symbol_path(const QString &path)
{
    if (path.isEmpty())
        return path;
    if (QFileInfo::exists(path))
        return QDir::toNativeSeparators(QDir::cleanPath(path));

    const QString file_name = care_symbol_rules::file_name_of(path);
    const QString category = care_symbol_rules::parent_folder_name(path);
    if (file_name.isEmpty() || category.isEmpty())
        return path;

    const QDir app_dir(app_paths::application_dir());
    for (const QString &assets : {QStringLiteral("Assets"), QStringLiteral("assets")}) {
        const QString local = app_dir.filePath(assets + QLatin1Char('/') + category + QLatin1Char('/') + file_name);
        if (QFileInfo::exists(local))
            return QDir::toNativeSeparators(QDir::cleanPath(local));
    }
    return path;
}

QImage load_symbol_pixmap(const QString &path, std::optional<int> size_hint)
{
    if (path.isEmpty())
        return QImage();
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return load_svg(path, size_hint);
    return load_raster(path, size_hint);
}

QImage laundry_symbol_placeholder()
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPen pen(Qt::black);
    pen.setWidthF(2.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1, 1, 93, 93));
    painter.drawLine(QPointF(8, 8), QPointF(88, 88));
    painter.drawLine(QPointF(88, 8), QPointF(8, 88));
    painter.end();
    return image;
}
