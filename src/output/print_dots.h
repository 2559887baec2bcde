#pragma once

#include "output/zpl_encoding.h"

#include <QImage>

// The printed dots of a row image as a picture: the very bytes that the
// ^GFA field carries, so that a preview shows what the printer prints.

// A 1-bit image (QImage::Format_Mono, colour 0 white, colour 1 black) whose
// scan lines begin with the field's packed rows, byte for byte; the padding
// bits at the end of each row are 0 as in the field.
QImage gfa_dots_image(const GfaData &gfa, int width, int height);

// The row image thresholded exactly as build_zpl_program encodes it.
QImage print_dots_image(const QImage &row_image);
