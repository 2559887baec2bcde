#pragma once

#include "model/document.h"
#include "output/printer_settings.h"
#include "output/zpl_encoding.h"

#include <QByteArray>
#include <QImage>

// The test label ("Imprimir etiqueta de teste"): one label of the configured
// size for setting a printer up. A 0.25 mm frame at its edges, millimetre
// ticks along the top and left edges (longer every 5 and 10 mm), a cross at
// its centre, a line of text 2 mm high, and the printer settings in force
// written out in words, with which way a positive offset moves the print.
// Where the frame is cut off or the cross is off centre tells the operator
// which offset to change and by how much.

// One test label at `dpi`, as an RGB32 image on white.
QImage test_label_image(const LabelConfig &config, const PrinterSettings &printer, int dpi);

// The row of `config` with the test label in every column, where the
// design's labels print.
QImage test_label_row(const LabelConfig &config, const PrinterSettings &printer, int dpi);

// The program that prints one row of test labels with `printer`'s settings.
QByteArray build_test_label_zpl(const LabelConfig &config, const PrinterSettings &printer, int dpi,
                                ZplBitmapEncoding encoding = ZplBitmapEncoding::Hex);
