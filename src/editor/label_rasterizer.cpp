#include "editor/label_rasterizer.h"

#include "base/nvx_error.h"
#include "editor/label_scene.h"
#include "output/zpl_send_job.h"
#include "render/row_layout.h"

#include <QGraphicsRectItem>
#include <QPainter>

#include <algorithm>

namespace {

QRectF face_scene_rect(const QGraphicsRectItem *face) { return face->mapRectToScene(face->rect()); }

const spooler::Api *default_printer_spooler_for_tests = nullptr;

} // namespace

QImage white_print_image(int width, int height)
{
    ensure_print_image_fits(width, height);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw NvxError(QStringLiteral("Não há memória suficiente para a imagem da etiqueta "
                                      "(%1 × %2 pontos).")
                           .arg(width)
                           .arg(height));
    image.fill(Qt::white);
    return image;
}

void render_label_faces(LabelScene &scene, QImage &image)
{
    const LabelScene::OutputRender output(&scene);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    const double w = image.width();
    const double h = image.height();
    const QRectF front = face_scene_rect(scene.label_item());
    // The scene clips each rendering to its target, so what sticks out of a
    // face never reaches the other half. The items prepare what they can
    // ahead, on all cores, for the place where each face lands on the image.
    const auto render_face = [&](const QRectF &target, const QRectF &source) {
        const LabelScene::OutputPreparation prepared(&scene, &image, target, source);
        scene.render(&painter, target, source, Qt::IgnoreAspectRatio);
    };
    if (scene.config().duplex_mode) {
        const double half = h / 2;
        render_face(QRectF(0, 0, w, half), front);
        render_face(QRectF(0, half, w, h - half), face_scene_rect(scene.back_label_item()));
    } else {
        render_face(QRectF(0, 0, w, h), front);
    }
}

QImage render_single_label_image(LabelScene &scene, int dpi)
{
    QImage image = white_print_image(mm_to_dots(scene.config().width_mm, dpi), mm_to_dots(scene.config().height_mm, dpi));
    render_label_faces(scene, image);
    return image;
}

QImage compose_full_label_row(LabelScene &scene, int dpi)
{
    const LabelConfig &config = scene.config();
    const row_layout::RowDots layout = row_layout::row_dots(config, dpi);

    // Both images are checked before either is allocated.
    ensure_print_image_fits(layout.row_width, layout.row_height);
    ensure_print_image_fits(layout.label_width, layout.row_height);

    QImage row = white_print_image(layout.row_width, layout.row_height);
    const QImage label = render_single_label_image(scene, dpi);

    QPainter painter(&row);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const int x : layout.column_x)
        painter.drawImage(QPoint(x, 0), label);
    painter.end();
    return row;
}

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
