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

// The largest row (in dots) that printing paints band by band straight into
// its 1-bit bitmap, never holding the whole row as an image: 256 Mi dots,
// i.e. 32 MiB of bitmap and 64 MiB of hex text (a 1 m × 1 m label at
// 305 dpi is 144 M dots).
constexpr qint64 MAX_PRINT_BITMAP_DOTS = qint64(256) * 1024 * 1024;

// Throws NvxError, as ensure_print_image_fits does, when a width × height
// dot row would exceed MAX_PRINT_BITMAP_DOTS.
void ensure_print_bitmap_fits(int width_dots, int height_dots);

// A white RGB32 image of `width` × `height` dots; throws NvxError, before
// allocating, when it would be too large to print, or when memory runs out.
QImage white_print_image(int width, int height);
