#include "render/picture_files.h"

#include "base/regular_file.h"
#include "render/file_stamp.h"
#include "render/svg_references.h"

#include <QBuffer>
#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace picture_files {

namespace {

struct CachedPicture {
    FileStamp stamp;
    QImage picture;
};

// Costs in KiB, so that the budget fits QCache's int.
QCache<QString, CachedPicture> &cache()
{
    static QCache<QString, CachedPicture> pictures(int(CACHE_BUDGET_BYTES / 1024));
    return pictures;
}

QImage read_picture_file(const QString &path)
{
    const std::optional<QByteArray> bytes = regular_file::read(path, MAX_FILE_BYTES);
    return bytes ? decode_picture(*bytes, path) : QImage();
}

} // namespace

QImage load_picture(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MAX_FILE_BYTES)
        return QImage();
    const FileStamp stamp = FileStamp::of(info);
    const QString key = info.absoluteFilePath();
    if (const CachedPicture *kept = cache().object(key); kept && kept->stamp == stamp)
        return kept->picture;

    // Stamped as it was before reading: a file changed meanwhile is decoded again next time.
    QImage picture = read_picture_file(path);
    const qint64 cost = std::max<qint64>(1, picture.sizeInBytes() / 1024);
    if (cost <= cache().maxCost())
        cache().insert(key, new CachedPicture{stamp, picture}, int(cost));
    else
        cache().remove(key);
    return picture;
}

QImage decode_picture(const QByteArray &bytes, const QString &file_name)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(file_name).suffix().toLatin1());
    reader.setDecideFormatFromContent(true);
    // Qt's SVG reader would hand the text to its renderer as it is.
    if (!reader.format().startsWith("svg"))
        return reader.read();
    std::optional<QByteArray> svg = svg_references::without_external_references(bytes);
    if (!svg)
        return QImage();
    QBuffer svg_buffer(&*svg);
    svg_buffer.open(QIODevice::ReadOnly);
    QImageReader svg_reader(&svg_buffer, "svg");
    return svg_reader.read();
}

void clear_cache() { cache().clear(); }

} // namespace picture_files
