#include "ui/items/picture_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace picture_files {

namespace {

// Opens `file` for reading only when `path` names a regular file that is
// small enough. On Unix the check is made on the opened descriptor, so a path
// swapped for a FIFO between the check and the opening is still refused, and
// opening does not wait for a FIFO's writer.
bool open_regular_file(const QString &path, QFile &file)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MAX_FILE_BYTES)
        return false;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > MAX_FILE_BYTES) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

// What tells that a file is still the one that was decoded.
struct FileStamp {
    qint64 size = -1;
    qint64 modified_ms = 0;
    qint64 changed_ms = 0;

    bool operator==(const FileStamp &other) const
    {
        return size == other.size && modified_ms == other.modified_ms && changed_ms == other.changed_ms;
    }
};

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

QImage decode_picture(const QString &path)
{
    QFile file;
    if (!open_regular_file(path, file))
        return QImage();
    // One byte more than allowed tells a file that grew since it was checked.
    QByteArray bytes = file.read(MAX_FILE_BYTES + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MAX_FILE_BYTES)
        return QImage();
    file.close();

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is told by the contents, as QImage::load does, with the
    // file's suffix as a hint.
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

QImage load_picture(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MAX_FILE_BYTES)
        return QImage();
    const FileStamp stamp{info.size(), info.lastModified().toMSecsSinceEpoch(),
                          info.metadataChangeTime().toMSecsSinceEpoch()};
    const QString key = info.absoluteFilePath();
    if (const CachedPicture *kept = cache().object(key); kept && kept->stamp == stamp)
        return kept->picture;

    // Stamped as it was before reading: a file changed meanwhile is decoded again next time.
    QImage picture = decode_picture(path);
    const qint64 cost = std::max<qint64>(1, picture.sizeInBytes() / 1024);
    if (cost <= cache().maxCost())
        cache().insert(key, new CachedPicture{stamp, picture}, int(cost));
    else
        cache().remove(key);
    return picture;
}

void clear_cache() { cache().clear(); }

} // namespace picture_files
