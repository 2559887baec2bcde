#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Care-symbol files: finding a symbol that another installation stored, and
// drawing a symbol file as a picture of a given size. Shared by the
// care-symbol group and the care symbols wizard.

// The side without a size hint for an SVG without a size of its own.
constexpr int SYMBOL_DEFAULT_SIDE = 96;
// Without a size hint an SVG is drawn at its own size, but never larger than
// this on its longer side: a file that declares 20,000 × 20,000 must not
// allocate 1.6 GB.
constexpr int SYMBOL_MAX_UNHINTED_SIDE = 2048;
// A symbol file larger than this is not read: a care symbol takes a few
// kilobytes, a photograph-sized PNG still fits.
constexpr qint64 SYMBOL_MAX_FILE_BYTES = 8LL * 1024 * 1024;
// Drawn symbols kept for reuse, in bytes of pixels: a few thousand pictures
// of a group's size.
constexpr qint64 SYMBOL_CACHE_BUDGET_BYTES = 32LL * 1024 * 1024;

// A stored symbol path as it is to be used here:
// - empty stays empty;
// - a path that exists, in the operating system's normal form;
// - otherwise, when "<application folder>/Assets/<category>/<file>" or
//   ".../assets/<category>/<file>" exists (category = the name of the path's
//   parent folder, either separator recognised), that local file;
// - otherwise the path unchanged.
QString resolve_laundry_symbol_path(const QString &path);

// The symbol file as a picture; a null image when it cannot be loaded.
// Only a regular file (or a link to one) of at most SYMBOL_MAX_FILE_BYTES is
// read; a folder, FIFO, socket or device is never opened for reading.
// SVG (by the ".svg" ending, any case): drawn by Qt's SVG renderer on
// transparent, without anything it references outside itself (only pictures
// embedded as "data:" URIs are drawn; see svg_references); with a hint the
// longer side becomes the hint and the shorter one round(side × hint ÷ longer
// side), halves to even, at least 1.
// Other files: read as raster images and, with a hint, fitted into a
// hint × hint square with smooth filtering (also when that enlarges them).
//
// Each file is drawn once per size while its path, size and modification
// times stay the same, within SYMBOL_CACHE_BUDGET_BYTES: the groups and
// symbols showing it share the pixels. Used from the interface thread only.
QImage load_symbol_pixmap(const QString &path, std::optional<int> size_hint = std::nullopt);

// The symbol file's SVG text as it may be drawn, for painting it as vectors
// (a PDF or SVG export): read and cleaned as load_symbol_pixmap reads an SVG,
// and checked to be a drawing Qt's SVG renderer accepts. Nothing for a file
// that is no SVG or cannot be drawn; the picture then stands in for it.
std::optional<QByteArray> load_symbol_svg(const QString &path);

// The crossed box shown for a symbol that cannot be loaded: 96 × 96, white,
// a black 2-unit frame and both diagonals. Every call shares one picture.
QImage laundry_symbol_placeholder();
