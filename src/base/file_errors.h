#pragma once

#include <QString>

// Portuguese texts for the system's file errors, for the operator's messages.
namespace file_errors {

// The cause named by a C errno value ("Não há mais espaço no dispositivo"
// for ENOSPC); for a value without a text of its own, the system's text
// with the number.
QString describe(int error_number);

// What the path names when it exists and is no regular file (links
// followed), as "é uma pasta", "é um pipe nomeado (FIFO)", "é um socket" or
// "é um dispositivo"; a null string when it is missing or a regular file.
// Looks at the path without opening it.
QString special_kind(const QString &path);

// Why `path` cannot be replaced by a project file, or a null string when it
// is missing or a regular file: a folder, a FIFO, a socket or a device is
// never replaced.
QString not_a_regular_file(const QString &path);

} // namespace file_errors
