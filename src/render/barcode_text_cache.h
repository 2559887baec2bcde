#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>

#include <optional>

// The filled human-readable texts of barcodes, kept for reuse: filling the
// text's outline with antialiasing is the dearest part of painting a barcode,
// and a label is painted again and again unchanged (every repaint of the
// canvas, every size of a grade run, every copy sent). A text is found again
// only for the very same text, font, band and device transform, so what is
// drawn from here is what filling would draw. Bounded in bytes, the least
// recently used go first; safe from several threads.
namespace barcode_text_cache {

inline constexpr qint64 BUDGET_BYTES = 32LL * 1024 * 1024;

struct Filled {
    QPoint origin; // device pixel of the image's top-left corner
    QImage pixels; // coverage (Format_Alpha8)
};

std::optional<Filled> find(const QByteArray &key);
void insert(const QByteArray &key, const Filled &filled);
// Forgets every text (tests).
void clear();

} // namespace barcode_text_cache
