#include "core/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace app_paths {
namespace {

QString &override_dir()
{
    static QString dir;
    return dir;
}

} // namespace

QString application_dir()
{
    if (!override_dir().isEmpty())
        return override_dir();
    return QCoreApplication::applicationDirPath();
}

void set_application_dir_override(const QString &dir) { override_dir() = dir; }

QString assets_path(const QString &relative)
{
    return QDir(application_dir()).filePath(QStringLiteral("Assets/") + relative);
}

QStringList development_assets_dirs()
{
    const QFileInfo assets(QString::fromUtf8(NORVIX_DEV_ASSETS_DIR));
    const QString parent = assets.dir().dirName();
    const QString grandparent = QFileInfo(assets.dir().absolutePath()).dir().absolutePath();
    QStringList dirs{assets.absoluteFilePath()};
    if (!parent.isEmpty()) {
        QString flipped = parent;
        flipped[0] = flipped[0].isUpper() ? flipped[0].toLower() : flipped[0].toUpper();
        dirs << QDir(grandparent).filePath(flipped + QStringLiteral("/") + assets.fileName());
    }
    return dirs;
}

} // namespace app_paths
