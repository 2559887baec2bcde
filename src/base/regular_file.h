#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading whole files that the operator or a project names, without ever
// opening a FIFO, socket, device or folder for reading: such a path would
// wait for a writer for ever or read without end.
namespace regular_file {

enum class Refusal {
    Missing,    // nothing at the path
    NotRegular, // a folder, FIFO, socket or device (links are followed)
    TooLarge,   // more than the allowed bytes
    Unreadable, // the system refused to open or read it (errno kept)
};

struct Failure {
    Refusal refusal;
    int error_number = 0; // for Unreadable
};

// The whole contents of the regular file at `path`, if it has at most
// `max_bytes` bytes. On Unix the check is made on the opened descriptor, so
// a path swapped for a FIFO between the check and the opening is refused too,
// and opening never waits for a FIFO's writer.
std::optional<QByteArray> read(const QString &path, qint64 max_bytes, Failure *failure = nullptr);

} // namespace regular_file
