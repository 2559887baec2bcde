#include "base/file_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace file_errors {

QString describe(int error_number)
{
    switch (error_number) {
    case ENOSPC:
        return QStringLiteral("Não há mais espaço no dispositivo.");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("A cota de disco foi excedida.");
#endif
    case EFBIG:
        return QStringLiteral("O arquivo excede o tamanho máximo permitido.");
    case EIO:
        return QStringLiteral("Erro de entrada e saída no dispositivo.");
    case EROFS:
        return QStringLiteral("O sistema de arquivos é somente leitura.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permissão negada.");
    case ENOENT:
        return QStringLiteral("A pasta não existe.");
    case ENOTDIR:
        return QStringLiteral("Uma parte do caminho não é uma pasta.");
    case EISDIR:
        return QStringLiteral("O caminho é uma pasta.");
    case ENAMETOOLONG:
        return QStringLiteral("O nome do arquivo é longo demais.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Há arquivos abertos demais.");
    default:
        return QStringLiteral("Erro do sistema %1: %2")
            .arg(error_number)
            .arg(QString::fromLocal8Bit(std::strerror(error_number)));
    }
}

QString special_kind(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return QString();
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("é uma pasta");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("é um pipe nomeado (FIFO)");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("é um socket");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("é um dispositivo");
    return QStringLiteral("é um arquivo especial");
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    return info.isDir() ? QStringLiteral("é uma pasta") : QStringLiteral("é um arquivo especial");
#endif
}

QString not_a_regular_file(const QString &path)
{
    const QString kind = special_kind(path);
    if (kind.isNull())
        return QString();
    return QStringLiteral("\"%1\" %2, não um arquivo comum; ele não foi substituído.").arg(QDir::toNativeSeparators(path), kind);
}

} // namespace file_errors
