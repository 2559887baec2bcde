#include "ui/items/qr_symbol.h"

#include "ui/items/zint_support.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qr_symbol {

namespace {

constexpr int UTF8_ECI = 26;

bool is_ascii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

Modules encode_modules(const QString &data)
{
    zint_support::SymbolPtr symbol = zint_support::create_symbol(BARCODE_QRCODE);
    symbol->input_mode = UNICODE_MODE;
    // Without an ECI zint would pick Latin-1, Shift JIS or another single-byte
    // set on its own; UTF-8, announced, reads back the same everywhere.
    if (!is_ascii(data)) {
        symbol->eci = UTF8_ECI;
    }
    symbol->scale = zint_support::scale_for_module_size(1.0);
    zint_support::encode_vector(symbol.get(), data.toUtf8(), QStringLiteral("Não foi possível gerar o QR code"));

    const int side = symbol->width;
    Modules modules(side, QVector<bool>(side, false));
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect != nullptr; rect = rect->next) {
        const int left = static_cast<int>(std::lround(rect->x));
        const int top = static_cast<int>(std::lround(rect->y));
        const int right = std::min(side, static_cast<int>(std::lround(rect->x + rect->width)));
        const int bottom = std::min(side, static_cast<int>(std::lround(rect->y + rect->height)));
        for (int row = std::max(0, top); row < bottom; ++row) {
            for (int column = std::max(0, left); column < right; ++column) {
                modules[row][column] = true;
            }
        }
    }
    return modules;
}

QImage render_image(const Modules &modules, int pixels_per_module, int quiet_zone_modules)
{
    const int side = (static_cast<int>(modules.size()) + 2 * quiet_zone_modules) * pixels_per_module;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < modules.size(); ++row) {
        for (int column = 0; column < modules[row].size(); ++column) {
            if (modules[row][column]) {
                painter.fillRect((column + quiet_zone_modules) * pixels_per_module,
                                 (row + quiet_zone_modules) * pixels_per_module, pixels_per_module,
                                 pixels_per_module, Qt::black);
            }
        }
    }
    return image;
}

} // namespace qr_symbol
