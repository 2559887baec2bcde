#include "output/row_bitmap.h"

#include "render/label_renderer.h"
#include "render/print_image.h"
#include "render/row_layout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 BAND_DOTS = qint64(4) * 1024 * 1024;
constexpr int MIN_BAND_ROWS = 16;
constexpr int MAX_BAND_ROWS = 1024;

} // namespace

int print_band_rows(int row_width)
{
    return int(std::clamp(BAND_DOTS / std::max(1, row_width), qint64(MIN_BAND_ROWS), qint64(MAX_BAND_ROWS)));
}

QByteArray row_gfa_bytes(const LabelRenderer &renderer, int dpi, int band_rows)
{
    const row_layout::RowDots layout = row_layout::row_dots(renderer.config(), dpi);
    ensure_print_bitmap_fits(layout.row_width, layout.row_height);
    const qsizetype bytes_per_row = (layout.row_width + 7) / 8;
    QByteArray bytes(bytes_per_row * layout.row_height, Qt::Uninitialized);
    // Each row is packed on its own, so a band packs to the bytes of its rows
    // in the whole image.
    renderer.render_row_bands(dpi, band_rows > 0 ? band_rows : print_band_rows(layout.row_width),
                              [&](const QImage &band, int top) {
                                  const QByteArray packed = qimage_to_gfa_bytes(band);
                                  std::memcpy(bytes.data() + top * bytes_per_row, packed.constData(), size_t(packed.size()));
                              });
    return bytes;
}

QByteArray build_row_zpl_program(const LabelRenderer &renderer, int dpi, int copies, ZplBitmapEncoding encoding,
                                 const ZplFormat &format, int z64_level)
{
    const row_layout::RowDots layout = row_layout::row_dots(renderer.config(), dpi);
    return build_zpl_program_from_bytes(layout.row_width, layout.row_height, row_gfa_bytes(renderer, dpi), copies, encoding,
                                        format, z64_level);
}
