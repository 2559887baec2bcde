#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Replacing a file as a whole: the bytes go to a temporary file beside the
// target, which takes the target's place only once every byte is on the
// disk. A full disk, a killed process or a lost medium leaves the previous
// file as it was and no partial file behind.
namespace atomic_write {

// Writes `bytes` to `path`. Throws NvxError with the cause in Portuguese
// (file_errors' texts): the target names a folder, FIFO, socket or device
// (never replaced), its folder is missing or cannot be written, or the disk
// filled up. Links are followed: the file they point to is replaced.
void write_file(const QString &path, const QByteArray &bytes);

// Hands one piece of the file to write; throws NvxError as write_file does.
using Writer = std::function<void(const QByteArray &)>;

// The same for a file made piece by piece: `produce` hands each piece to the
// writer as it is made, so the whole never needs to be in memory. Anything
// `produce` throws leaves the previous file as it was, and is thrown on.
void write_file_in_pieces(const QString &path, const std::function<void(const Writer &)> &produce);

} // namespace atomic_write
