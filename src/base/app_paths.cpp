#include "base/app_paths.h"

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

QString &build_override_dir()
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

QString assets_path(const QString &relative) { return QDir(application_dir()).filePath(QStringLiteral("Assets/") + relative); }

bool runs_from_build_tree()
{
    // Both sides resolved, so that a build folder reached through a link, or a
    // program started through a link, still compare equal.
    const QString here = QFileInfo(application_dir()).canonicalFilePath();
    const QString build_dir = build_override_dir().isEmpty() ? QString::fromUtf8(NORVIX_BUILD_OUTPUT_DIR) : build_override_dir();
    const QString build = QFileInfo(build_dir).canonicalFilePath();
    if (here.isEmpty() || build.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return here.compare(build, Qt::CaseInsensitive) == 0;
#else
    return here == build;
#endif
}

void set_build_output_dir_override(const QString &dir) { build_override_dir() = dir; }

QStringList development_assets_dirs()
{
    if (!runs_from_build_tree())
        return {};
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

QStringList asset_folder_candidates(const QString &name)
{
    const QDir app_dir(application_dir());
    QStringList candidates{app_dir.filePath(QStringLiteral("Assets/") + name),
                           app_dir.filePath(QStringLiteral("assets/") + name)};
    for (const QString &dev : development_assets_dirs())
        candidates << QDir(dev).filePath(name);
    return candidates;
}

} // namespace app_paths
