#pragma once

#include "output/raw_spooler.h"
#include "output/zpl_encoding.h"
#include "render/print_image.h"

#include <QByteArray>
#include <QImage>

class LabelScene;

// Printer dots from a label scene: one label, the row of columns, the ZPL
// program and its RAW sending. Every function reads the scene on the
// user-interface thread and paints it in its output mode (no handles,
// outlines or captions); neither the selection nor the items change, and no
// view is needed.

// Paints the faces into `image`: the front face over the whole image, or in
// duplex mode the front face into the upper half and the back face into the
// lower half (boundary at height ÷ 2, a real), each stretched to fill its part.
void render_label_faces(LabelScene &scene, QImage &image);

// One label at `dpi`, as an RGB32 image on white.
// Throws NvxError when the image would be too large to allocate.
QImage render_single_label_image(LabelScene &scene, int dpi);

// The full row: the label once per column after the positive left margin,
// with the positive column spacing between columns, each part rounded to
// dots on its own and the last column cut at the row's edge.
QImage compose_full_label_row(LabelScene &scene, int dpi);

// The ZPL program that prints the row `copies` times.
QByteArray build_zpl_from_canvas(LabelScene &scene, int dpi = 203, int copies = 1);
// The same program with its bitmap written in `encoding` (hex or Z64).
QByteArray build_zpl_from_canvas(LabelScene &scene, int dpi, int copies, ZplBitmapEncoding encoding);

// Renders the row and sends it, once per needed row, as a RAW job to the
// default printer of `api`. The label is rendered before the printer is
// looked up.
RawSendResult send_canvas_to_printer(const spooler::Api &api, LabelScene &scene, int dpi, int requested);

// send_canvas_to_printer through the Windows spooler; elsewhere fails at once.
RawSendResult send_canvas_to_default_printer(LabelScene &scene, int dpi = 203, int requested = 1);

// Tests only: while `api` is set, send_canvas_to_default_printer sends
// through it on every platform instead of the Windows spooler, so that the
// print command's success path runs against a scripted spooler. nullptr
// restores the platform's own behaviour. `api` must outlive its use.
void set_default_printer_spooler_for_tests(const spooler::Api *api);

// The spooler that serves the system's printers for the print command: the
// one set for tests, else the Windows spooler on Windows; nullptr elsewhere,
// where the system's printers are CUPS destinations.
const spooler::Api *default_printer_spooler();
