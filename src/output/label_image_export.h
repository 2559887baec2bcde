#pragma once

#include "render/label_renderer.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// One label as a picture file for the brand or a catalogue: a PNG at a
// chosen resolution (or the very dots the printer prints) or an SVG that
// keeps texts, frames and care symbols as vectors. Painted as the label
// prints: through the label renderer, without editing aids.
namespace label_image_export {

enum class ImageFormat { Png, Svg };
// By the file's ending (any case): ".png" or ".svg"; nothing for another.
std::optional<ImageFormat> format_of_path(const QString &path);

// What the picture shows: the label as it prints (in duplex mode the front
// face over the back face), or one face of a duplex label alone.
enum class ImageFaces { Label, Front, Back };

struct ImageOptions {
    int dpi = 203;
    // The printed dots as a 1-bit picture (thresholded as the ZPL is).
    bool print_dots = false;
    // The label's own background left transparent (the white boxes of care
    // symbols, barcodes and QR codes stay: they print).
    bool transparent = false;
    ImageFaces faces = ImageFaces::Label;
};

// Resolutions offered for a PNG, and the range the command line accepts.
constexpr int MIN_IMAGE_DPI = 50;
constexpr int MAX_IMAGE_DPI = 2400;

// The picture: RGB32 (ARGB32 when transparent) or, with print_dots, 1-bit.
// Throws NvxError when it would be too large to make.
QImage label_picture(const LabelRenderer &renderer, const ImageOptions &options);
// The picture as PNG bytes; throws NvxError when it cannot be made.
QByteArray png_bytes(const LabelRenderer &renderer, const ImageOptions &options);
// The label as an SVG document whose user units are dots at `options.dpi`
// and whose size is given in millimetres (print_dots is not used).
QByteArray svg_bytes(const LabelRenderer &renderer, const ImageOptions &options);
// Either, by `format`.
QByteArray image_bytes(const LabelRenderer &renderer, ImageFormat format, const ImageOptions &options);

} // namespace label_image_export
