#include "support/asset_listing.h"

#include "base/app_paths.h"

#include <QDir>
#include <QFileInfo>

QStringList listed_asset_file_names(const QString &folder_name)
{
    QStringList resolved, names;
    for (const QString &candidate : app_paths::asset_folder_candidates(folder_name)) {
        if (!QFileInfo(candidate).isDir())
            continue;
        for (const QFileInfo &file : QDir(candidate).entryInfoList(QDir::Files, QDir::Name)) {
            const QString path = file.canonicalFilePath();
            if (resolved.contains(path))
                continue;
            resolved << path;
            names << file.fileName();
        }
    }
    return names;
}
