#pragma once

#include <QByteArray>
#include <QString>

// The properties the fuzz targets hold every input to, shared with the
// normal test that replays the seeds and every input a fuzzer found.
// Each returns a null string when the property holds and a description
// otherwise; a crash or a sanitizer report is a failure in itself.
namespace project_checks {

// Labels whose row image would exceed this many dots are loaded but not
// rendered, so that fuzzing spends its time on many inputs rather than on
// painting a few huge images (printing refuses only beyond 64 M dots).
inline constexpr qint64 MAX_RENDERED_DOTS = qint64(1) << 22;

// Bytes that the reader takes are written, read again and written again:
// the second document equals the first and the two texts are the same
// bytes. Bytes that it refuses must be refused with a message.
QString reader_round_trip(const QByteArray &bytes);

// Bytes that open as a project are loaded into a canvas as norvix-zpl does
// and the row is rendered at 203 dpi and encoded as ZPL; the design that
// the canvas then holds must open again (as undo and saving rely on).
// Needs a QApplication.
QString load_and_render(const QByteArray &bytes);

} // namespace project_checks
