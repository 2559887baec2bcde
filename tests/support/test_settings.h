#pragma once

#include <QString>

// Keeps tests away from the user's real settings. Call before anything opens a
// QSettings: every settings store of the process (native and INI format, user
// and system scope) then lives in INI files under the given folder.
void redirect_settings_to(const QString &dir);

// Redirects the settings into a fresh temporary folder that is removed when
// the process ends; returns the folder's path.
QString redirect_settings_to_temporary_dir();
