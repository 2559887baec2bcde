#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its data: the application folder is the folder of
// the executable, and every asset path is relative to it.
namespace app_paths {

QString application_dir();
// Tests point the program at a folder of their own (empty text: back to the executable's).
void set_application_dir_override(const QString &dir);

// "<application folder>/Assets/<relative>"
QString assets_path(const QString &relative);

// The source tree's Assets folder, in the two spellings that differ only in the
// case of the first letter of its parent folder's name.
QStringList development_assets_dirs();

} // namespace app_paths
