#pragma once

#include <QString>
#include <QStringList>

// The files that the care-symbol wizard lists for an asset folder name:
// every file of every existing candidate folder (app_paths::asset_folder_candidates),
// in candidate order and by name within a folder, a file whose resolved path
// was already listed skipped. Returns their file names; a name that appears
// twice is a file shown twice.
QStringList listed_asset_file_names(const QString &folder_name);
