#include "render/barcode_symbol.h"

#include "base/nvx_error.h"
#include "render/zint_support.h"
#include "rules/barcode_values.h"

#include <algorithm>

namespace barcode_symbol {

namespace {

// Zint's colour code of a white rectangle; every other rectangle is a bar.
constexpr int ZINT_WHITE = 8;

// The retail kinds reach zint with their check digit, so they use the
// symbologies that take it as part of the data (and verify it): plain
// BARCODE_EANX would read an 8-digit value as a zero-padded EAN-13.
//
// Zint 2.11 cannot pin a Code 128 symbol to one code set. BARCODE_CODE128B
// ("Code 128 (Subset B)") keeps code set C out, so a Code 128 A or B symbol
// spends one symbol character per character as a fixed set would: printable
// data is drawn in set B, and set A only appears for control characters.
// Code 128 C values are even runs of digits, which zint's automatic choice
// draws entirely in set C.
struct KindSymbology {
    const char *kind;
    int symbology;
};

constexpr KindSymbology KIND_SYMBOLOGIES[] = {
    {"EAN13", BARCODE_EANX_CHK},    {"EAN8", BARCODE_EANX_CHK},       {"UPCA", BARCODE_UPCA_CHK},
    {"Standard39", BARCODE_CODE39}, {"Code128A", BARCODE_CODE128B},   {"Code128B", BARCODE_CODE128B},
    {"Code128C", BARCODE_CODE128},  {"Code128Auto", BARCODE_CODE128}, {"Code25", BARCODE_C25INTER},
};

bool all_codes_within(const QString &value, ushort lowest, ushort highest)
{
    for (QChar c : value) {
        if (c.unicode() < lowest || c.unicode() > highest) {
            return false;
        }
    }
    return true;
}

bool is_even_run_of_digits(const QString &value)
{
    return !value.isEmpty() && value.size() % 2 == 0 && all_codes_within(value, ushort('0'), ushort('9'));
}

// The characters of standard Code 39. Zint would upper-case lower-case
// letters, so the bars would read back differently from the value shown.
bool is_code39_text(const QString &value)
{
    static const QString allowed = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) { return allowed.contains(c); });
}

// What a kind accepts beyond what zint itself checks; throws with the
// operator's message. Returns the zint symbology for the kind.
int symbology_for(const QString &kind, const QString &value)
{
    if (kind == QLatin1String("Code128A") && !all_codes_within(value, 0, 95)) {
        throw NvxError(QStringLiteral("Code 128 A aceita apenas ASCII 0 a 95."));
    }
    if (kind == QLatin1String("Code128B") && !all_codes_within(value, 32, 127)) {
        throw NvxError(QStringLiteral("Code 128 B aceita ASCII 32 a 127."));
    }
    if (kind == QLatin1String("Code128C") && !is_even_run_of_digits(value)) {
        throw NvxError(QStringLiteral("Code 128 C aceita apenas números com quantidade par de dígitos."));
    }
    // Interleaved 2 of 5 encodes digit pairs; zint would pad an odd count
    // with a leading zero that the printed text does not show.
    if (kind == QLatin1String("Code25") && !is_even_run_of_digits(value)) {
        throw NvxError(QStringLiteral("Code 25 aceita apenas números com quantidade par de dígitos."));
    }
    if (kind == QLatin1String("Standard39") && !is_code39_text(value)) {
        throw NvxError(QStringLiteral("Code 39 aceita apenas letras maiúsculas, números, espaço e - . $ / + %."));
    }
    if (kind == QLatin1String("UPCE")) {
        throw NvxError(QStringLiteral("UPC-E ainda não foi suportado pelo mecanismo atual."));
    }
    for (const KindSymbology &entry : KIND_SYMBOLOGIES) {
        if (kind == QLatin1String(entry.kind)) {
            return entry.symbology;
        }
    }
    throw NvxError(QStringLiteral("Simbologia de código de barras desconhecida: %1").arg(kind));
}

} // namespace

QVector<QRectF> encode_bars(const QString &kind, const QString &value)
{
    const QString normalized = barcode_values::normalize_barcode_value(kind, value);
    const int symbology = symbology_for(kind, normalized);

    zint_support::SymbolPtr symbol = zint_support::create_symbol(symbology);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->scale = zint_support::scale_for_module_size(MODULE_WIDTH);
    symbol->height = static_cast<float>(BAR_HEIGHT / MODULE_WIDTH);
    zint_support::encode_vector(symbol.get(), normalized.toUtf8(), QStringLiteral("Não foi possível gerar o código de barras"));

    const double symbol_height = symbol->vector->height;
    QVector<QRectF> bars;
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect != nullptr; rect = rect->next) {
        if (rect->colour == ZINT_WHITE) {
            continue;
        }
        // Zint measures y downwards from the symbol's top edge.
        bars.append(QRectF(rect->x, symbol_height - (rect->y + rect->height), rect->width, rect->height));
    }
    return bars;
}

} // namespace barcode_symbol
