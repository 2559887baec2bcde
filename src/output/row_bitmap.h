#pragma once

#include "output/zpl_encoding.h"

#include <QByteArray>

class LabelRenderer;

// The row of labels as printing sends it, painted band after band straight
// into its 1-bit bitmap: only a band of the row ever exists as an image, so
// that a label of a metre or more prints in the memory of its bitmap.

// Rows painted at a time for a row `row_width` dots wide: a band of about
// 4 Mi dots (16 MiB as RGB32), from 16 to 1,024 rows.
int print_band_rows(int row_width);

// The row at `dpi` packed as qimage_to_gfa_bytes packs renderer.row_image(dpi),
// painted in bands of `band_rows` rows (print_band_rows when 0 or less).
// Throws NvxError when the row exceeds MAX_PRINT_BITMAP_DOTS.
QByteArray row_gfa_bytes(const LabelRenderer &renderer, int dpi, int band_rows = 0);

// build_zpl_program(renderer.row_image(dpi), copies, encoding, format), byte
// for byte, without the row image. Throws NvxError as both do.
QByteArray build_row_zpl_program(const LabelRenderer &renderer, int dpi, int copies, ZplBitmapEncoding encoding,
                                 const ZplFormat &format = ZplFormat{}, int z64_level = Z64_ZLIB_LEVEL);
