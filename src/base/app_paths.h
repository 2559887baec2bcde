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

// True when the application folder is the folder the build put the programs
// in (links resolved). An installed copy, or any other folder, is not.
bool runs_from_build_tree();
// Tests name another folder as the build's (empty text: back to the real one).
void set_build_output_dir_override(const QString &dir);

// The source tree's Assets folder, in the two spellings that differ only in the
// case of the first letter of its parent folder's name. Offered only to a
// program that runs from its build tree (empty otherwise): an installed copy
// has its own Assets and must not list the source tree's files a second time.
QStringList development_assets_dirs();

// The folders tried for the asset folder `name` ("icons", "1 Lavagem", ...),
// in order: Assets/<name> and assets/<name> in the application folder, then
// <name> in each development asset folder. Whether they exist is not checked.
QStringList asset_folder_candidates(const QString &name);

} // namespace app_paths
