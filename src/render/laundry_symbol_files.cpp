#include "render/laundry_symbol_files.h"

#include "base/app_paths.h"
#include "base/regular_file.h"
#include "render/file_stamp.h"
#include "render/picture_files.h"
#include "render/svg_references.h"
#include "rules/care_symbol_rules.h"

#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// round(value) with halves going to the even neighbour, at least 1.
int rounded_half_even_at_least_one(double value) { return std::max(1, static_cast<int>(std::nearbyint(value))); }

// The longer side becomes `longest`; equal sides count as width-longer.
QSize scaled_to_longer_side(const QSize &size, int longest)
{
    if (size.width() >= size.height())
        return QSize(longest, rounded_half_even_at_least_one(double(size.height()) * longest / size.width()));
    return QSize(rounded_half_even_at_least_one(double(size.width()) * longest / size.height()), longest);
}

QImage draw_svg(const QByteArray &bytes, std::optional<int> size_hint)
{
    if (bytes.trimmed().isEmpty())
        return QImage();
    const std::optional<QByteArray> svg = svg_references::without_external_references(bytes);
    if (!svg)
        return QImage();
    QSvgRenderer renderer(*svg);
    if (!renderer.isValid())
        return QImage();
    const int fallback = size_hint ? *size_hint : SYMBOL_DEFAULT_SIDE;
    QSize size = renderer.defaultSize();
    size =
        QSize(std::max(1, size.width() > 0 ? size.width() : fallback), std::max(1, size.height() > 0 ? size.height() : fallback));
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

QImage draw_raster(const QByteArray &bytes, const QString &path, std::optional<int> size_hint)
{
    QImage image = picture_files::decode_picture(bytes, path);
    if (image.isNull())
        return QImage();
    if (size_hint && *size_hint > 0)
        image = image.scaled(*size_hint, *size_hint, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage draw_symbol(const QString &path, std::optional<int> size_hint)
{
    // Read here rather than by the renderer or the image reader, which would
    // open any path as it is (and report a missing file on the console).
    const std::optional<QByteArray> bytes = regular_file::read(path, SYMBOL_MAX_FILE_BYTES);
    if (!bytes)
        return QImage();
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return draw_svg(*bytes, size_hint);
    return draw_raster(*bytes, path, size_hint);
}

struct DrawnSymbol {
    FileStamp stamp;
    QImage picture;
};

// Costs in KiB, so that the budget fits QCache's int.
QCache<QString, DrawnSymbol> &drawn_symbols()
{
    static QCache<QString, DrawnSymbol> symbols(int(SYMBOL_CACHE_BUDGET_BYTES / 1024));
    return symbols;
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
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > SYMBOL_MAX_FILE_BYTES)
        return QImage();
    const FileStamp stamp = FileStamp::of(info);
    const QString key =
        (size_hint ? QString::number(*size_hint) : QStringLiteral("-")) + QLatin1Char('|') + info.absoluteFilePath();
    if (const DrawnSymbol *kept = drawn_symbols().object(key); kept && kept->stamp == stamp)
        return kept->picture;

    // Stamped as it was before reading: a file changed meanwhile is drawn again next time.
    QImage picture = draw_symbol(path, size_hint);
    const qint64 cost = std::max<qint64>(1, picture.sizeInBytes() / 1024);
    if (cost <= drawn_symbols().maxCost())
        drawn_symbols().insert(key, new DrawnSymbol{stamp, picture}, int(cost));
    else
        drawn_symbols().remove(key);
    return picture;
}

std::optional<QByteArray> load_symbol_svg(const QString &path)
{
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return std::nullopt;
    const std::optional<QByteArray> bytes = regular_file::read(path, SYMBOL_MAX_FILE_BYTES);
    if (!bytes || bytes->trimmed().isEmpty())
        return std::nullopt;
    std::optional<QByteArray> svg = svg_references::without_external_references(*bytes);
    if (!svg || !QSvgRenderer(*svg).isValid())
        return std::nullopt;
    return svg;
}

QImage laundry_symbol_placeholder()
{
    static const QImage placeholder = [] {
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
    }();
    return placeholder;
}
