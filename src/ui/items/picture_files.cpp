#include "ui/items/picture_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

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

} // namespace

QImage load_picture(const QString &path)
{
    if (path.isEmpty())
        return QImage();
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

} // namespace picture_files
