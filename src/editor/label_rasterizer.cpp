#include "editor/label_rasterizer.h"

#include "base/nvx_error.h"
#include "editor/label_scene.h"
#include "output/zpl_send_job.h"
#include "render/row_layout.h"

namespace {

const spooler::Api *default_printer_spooler_for_tests = nullptr;

} // namespace

void render_label_faces(LabelScene &scene, QImage &image) { scene.renderer().render_faces(image); }

QImage render_single_label_image(LabelScene &scene, int dpi) { return scene.renderer().label_image(dpi); }

QImage compose_full_label_row(LabelScene &scene, int dpi) { return scene.renderer().row_image(dpi); }

QByteArray build_zpl_from_canvas(LabelScene &scene, int dpi, int copies)
{
    return build_zpl_program(compose_full_label_row(scene, dpi), copies);
}

QByteArray build_zpl_from_canvas(LabelScene &scene, int dpi, int copies, ZplBitmapEncoding encoding)
{
    return build_zpl_program(compose_full_label_row(scene, dpi), copies, encoding);
}

RawSendResult send_canvas_to_printer(const spooler::Api &api, LabelScene &scene, int dpi, int requested)
{
    const int rows = requested_labels_to_print_rows(scene.config(), requested).rows;
    const QByteArray zpl = build_zpl_from_canvas(scene, dpi, rows);
    return send_zpl_to_default_printer(api, zpl, dpi);
}

void set_default_printer_spooler_for_tests(const spooler::Api *api) { default_printer_spooler_for_tests = api; }

const spooler::Api *default_printer_spooler()
{
    return default_printer_spooler_for_tests ? default_printer_spooler_for_tests : platform_spooler();
}

RawSendResult send_canvas_to_default_printer(LabelScene &scene, int dpi, int requested)
{
    if (default_printer_spooler_for_tests)
        return send_canvas_to_printer(*default_printer_spooler_for_tests, scene, dpi, requested);
#ifdef Q_OS_WIN
    return send_canvas_to_printer(spooler::_winspool(), scene, dpi, requested);
#else
    Q_UNUSED(scene);
    Q_UNUSED(dpi);
    Q_UNUSED(requested);
    throw NvxError(QStringLiteral("O envio RAW ZPL para a impressora padrão funciona apenas no Windows."));
#endif
}
