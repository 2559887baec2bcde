#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures read from files for image items.
namespace picture_files {

// A picture file larger than this is not read: no label picture comes near
// it, and it keeps a wrong choice (a disk image, a video) from filling memory.
inline constexpr qint64 MAX_FILE_BYTES = 64LL * 1024 * 1024;

// Decoded pictures kept for reuse, in bytes of pixels: one 20-megapixel photo
// fits, and the least recently used pictures go first.
inline constexpr qint64 CACHE_BUDGET_BYTES = 128LL * 1024 * 1024;

// The picture in the file at `path`, or a null image when it cannot be
// loaded. Only a regular file (or a link to one) of at most MAX_FILE_BYTES
// is read; a directory, a FIFO, a socket or a device is never opened for
// reading, so that no such path can hang the program or read without end.
// Decoding keeps Qt's own allocation limit.
//
// Each file is decoded once while its path, size and modification times stay
// the same (undo, paste, duplicate and opening a project read it again), as
// long as it fits the cache budget; items showing the same file share the
// pixels. A file that cannot be decoded is not tried again until it changes.
QImage load_picture(const QString &path);

// The picture that `bytes` hold, its format told by the contents with the
// suffix of `file_name` as a hint, as QImage::load does; a null image when
// they hold none. An SVG is drawn without whatever it references outside
// itself (see svg_references); a compressed SVG is not drawn.
QImage decode_picture(const QByteArray &bytes, const QString &file_name);

// Forgets every kept picture (tests).
void clear_cache();

} // namespace picture_files
