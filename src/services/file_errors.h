#pragma once

#include <QString>

// Portuguese texts for the system's file errors, for the operator's messages.
namespace file_errors {

// The cause named by a C errno value ("Não há mais espaço no dispositivo"
// for ENOSPC); for a value without a text of its own, the system's text
// with the number.
QString describe(int error_number);

// Why `path` cannot be replaced by a project file, or a null string when it
// is missing or a regular file (links followed): a folder, a FIFO, a socket
// or a device is never replaced. Looks at the path without opening it.
QString not_a_regular_file(const QString &path);

} // namespace file_errors
