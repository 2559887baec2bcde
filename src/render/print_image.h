#pragma once

#include <QImage>
#include <QtGlobal>

// The images printing draws into, their limit, and the grey level that prints.

// Grey levels strictly below this print as a black dot.
constexpr int GFA_THRESHOLD = 180;

// The largest image (in dots) that printing will allocate: 64 Mi dots, i.e.
// 256 MiB for one 32-bit image. Far beyond any label printer's media (an
// 8-inch head at 300 dpi printing a metre-long label needs about 30 M dots).
constexpr qint64 MAX_PRINT_IMAGE_DOTS = qint64(64) * 1024 * 1024;

// Throws NvxError, before anything is allocated, when a width × height dot
// image would exceed MAX_PRINT_IMAGE_DOTS.
void ensure_print_image_fits(int width_dots, int height_dots);

// A white RGB32 image of `width` × `height` dots; throws NvxError, before
// allocating, when it would be too large to print, or when memory runs out.
QImage white_print_image(int width, int height);
