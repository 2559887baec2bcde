#include "base/atomic_write.h"

#include "base/file_errors.h"
#include "base/nvx_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace atomic_write {

namespace {

// Why the temporary file beside `path` could not be created. QSaveFile keeps
// only the system's English text; the folder is looked at again to name the
// usual causes in Portuguese.
QString open_failure_text(const QString &path, const QSaveFile &file, int error_number)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return file_errors::describe(ENOENT);
    if (!folder.isDir())
        return file_errors::describe(ENOTDIR);
#ifdef Q_OS_UNIX
    if (::access(QFile::encodeName(folder.filePath()).constData(), W_OK | X_OK) != 0)
        return file_errors::describe(errno);
#endif
    return error_number != 0 ? file_errors::describe(error_number) : file.errorString();
}

} // namespace

void write_file(const QString &path, const QByteArray &bytes)
{
    write_file_in_pieces(path, [&bytes](const Writer &write) { write(bytes); });
}

void write_file_in_pieces(const QString &path, const std::function<void(const Writer &)> &produce)
{
    // Checked without opening: opening a FIFO would wait for a reader, and
    // QSaveFile would put a regular file in place of a device or a socket.
    const QString special = file_errors::not_a_regular_file(path);
    if (!special.isNull())
        throw NvxError(special);

    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw NvxError(open_failure_text(path, file, errno));
    const Writer write = [&file](const QByteArray &bytes) {
#ifdef Q_OS_UNIX
        // Written on the temporary file's descriptor so that a failure keeps
        // its errno: QSaveFile reports a disk that fills up part-way as an
        // unknown error.
        const int fd = file.handle();
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw NvxError(file_errors::describe(n < 0 ? errno : ENOSPC));
            written += n;
        }
#else
        if (file.write(bytes) != bytes.size())
            throw NvxError(file.errorString());
#endif
    };
    try {
        produce(write);
#ifdef Q_OS_UNIX
        // fsync makes a file system that allocates late (ext4, XFS) report a
        // full disk here, while the old file is still in place.
        if (::fsync(file.handle()) != 0)
            throw NvxError(file_errors::describe(errno));
#endif
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    errno = 0;
    if (!file.commit()) {
        // The rename's errno, when the system left one.
        const int error_number = errno;
        throw NvxError(error_number != 0 ? file_errors::describe(error_number)
                                         : QStringLiteral("O arquivo novo não pôde tomar o lugar do antigo."));
    }
}

} // namespace atomic_write
