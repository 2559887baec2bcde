#include "project_checks.h"

#include "base/nvx_error.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "model/project_io.h"
#include "output/zpl_encoding.h"
#include "render/label_renderer.h"

#include <algorithm>

namespace project_checks {

QString reader_round_trip(const QByteArray &bytes)
{
    Document first;
    try {
        first = ProjectIO::parse(bytes);
    } catch (const NvxError &error) {
        return error.message().isEmpty() ? QStringLiteral("refused without a message") : QString();
    }
    const QByteArray text = ProjectIO::file_text(first);
    Document second;
    try {
        second = ProjectIO::parse(text);
    } catch (const NvxError &error) {
        return QStringLiteral("the written file does not open: ") + error.message();
    }
    if (!(second == first))
        return QStringLiteral("the written file reads back as another document");
    if (ProjectIO::file_text(second) != text)
        return QStringLiteral("writing the read-back document gives other bytes");
    return QString();
}

QString load_and_render(const QByteArray &bytes)
{
    Document document;
    try {
        document = ProjectIO::parse(bytes);
    } catch (const NvxError &) {
        return QString();
    }
    LabelScene canvas;
    try {
        canvas.load_document(document);
    } catch (const NvxError &error) {
        return error.message().isEmpty() ? QStringLiteral("refused without a message") : QString();
    }

    const LabelConfig &config = canvas.config();
    const qint64 dots = qint64(mm_to_dots(total_width_mm(config), 203)) * mm_to_dots(config.height_mm, 203);
    if (dots <= MAX_RENDERED_DOTS) {
        try {
            const QImage row = compose_full_label_row(canvas, 203);
            if (row.isNull())
                return QStringLiteral("the row image is empty without an error");
            // The command line renders the file without items: the same dots.
            if (LabelRenderer(document).row_image(203) != row)
                return QStringLiteral("the design renders otherwise without the canvas");
            const int rows = requested_labels_to_print_rows(config, 1).rows;
            if (build_zpl_program(row, rows).isEmpty())
                return QStringLiteral("the ZPL program is empty");
        } catch (const NvxError &error) {
            if (error.message().isEmpty())
                return QStringLiteral("rendering failed without a message");
        }
    }

    // What the canvas holds is what saving and undo write: it must open again,
    // and the records read without items are the very same.
    const Document shown = canvas.to_document();
    try {
        if (!(LabelRenderer(document).document() == shown))
            return QStringLiteral("the design reads otherwise without the canvas");
    } catch (const NvxError &error) {
        return QStringLiteral("the design opens on the canvas but not without it: ") + error.message();
    }
    LabelScene again;
    try {
        again.load_document(ProjectIO::parse(ProjectIO::file_text(shown)));
    } catch (const NvxError &error) {
        return QStringLiteral("the loaded design does not open again: ") + error.message();
    }
    if (!(again.to_document() == shown))
        return QStringLiteral("the loaded design opens again as another design");
    return QString();
}

} // namespace project_checks
