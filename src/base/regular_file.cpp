#include "base/regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace regular_file {

namespace {

std::optional<QByteArray> refuse(Failure *failure, Refusal refusal, int error_number = 0)
{
    if (failure)
        *failure = Failure{refusal, error_number};
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> read(const QString &path, qint64 max_bytes, Failure *failure)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(failure, Refusal::Missing);
    if (!info.isFile())
        return refuse(failure, Refusal::NotRegular);
    if (info.size() > max_bytes)
        return refuse(failure, Refusal::TooLarge);

    QFile file;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(failure, Refusal::Unreadable, errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error_number = errno;
        ::close(fd);
        return refuse(failure, Refusal::Unreadable, error_number);
    }
    if (!S_ISREG(status.st_mode) || status.st_size > max_bytes) {
        ::close(fd);
        return refuse(failure, S_ISREG(status.st_mode) ? Refusal::TooLarge : Refusal::NotRegular);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(failure, Refusal::Unreadable, EIO);
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(failure, Refusal::Unreadable, EACCES);
#endif
    // One byte more than allowed tells a file that grew since it was checked.
    QByteArray bytes = file.read(max_bytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(failure, Refusal::Unreadable, EIO);
    if (bytes.size() > max_bytes)
        return refuse(failure, Refusal::TooLarge);
    return bytes;
}

} // namespace regular_file
