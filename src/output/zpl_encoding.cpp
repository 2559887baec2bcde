#include "output/zpl_encoding.h"

#include "base/nvx_error.h"

#include <QColorSpace>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define NVX_HAVE_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// Rows converted and packed together; small enough to stay in cache.
constexpr int STRIP_ROWS = 32;

struct HexTables {
    // pairs[b]: the two digits of b; reversed[b]: those of b with its bit
    // order reversed (a mask with the leftmost dot in bit 0).
    std::array<std::array<char, 2>, 256> pairs{};
    std::array<std::array<char, 2>, 256> reversed{};
    constexpr HexTables()
    {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            for (int k = 0; k < 8; ++k)
                r |= ((b >> k) & 1) << (7 - k);
            pairs[b][0] = digits[b >> 4];
            pairs[b][1] = digits[b & 15];
            reversed[b][0] = digits[r >> 4];
            reversed[b][1] = digits[r & 15];
        }
    }
};
constexpr HexTables HEX;

QString pt_br_number(qint64 value) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value); }

// Packs one row into hex digits, 16 dots at a time where SSE2 is there
// (every x86-64 processor), the rest dot by dot through a table of levels.
class RowPacker {
public:
    explicit RowPacker(int threshold) : _simd(threshold >= 1 && threshold <= 255)
    {
        for (int level = 0; level < 256; ++level)
            _printed[level] = level < threshold ? 1 : 0;
#ifdef NVX_HAVE_SSE2
        _threshold = _mm_set1_epi8(char(std::clamp(threshold, 0, 255)));
#endif
    }

    // One byte per dot.
    void levels(const uchar *levels, int width, char *out) const
    {
        int x = 0;
#ifdef NVX_HAVE_SSE2
        if (_simd) {
            for (; x + 16 <= width; x += 16, out += 4)
                put_mask(printed_mask(_mm_loadu_si128(reinterpret_cast<const __m128i *>(levels + x))), out);
        }
#endif
        tail(
            x, width, [levels](int i) { return levels[i]; }, out);
    }

    // RGB32 dots taken as grey (the blue byte is the level). Returns non-zero
    // when some dot was not grey, and the row must be converted instead.
    quint32 grey_rgb32(const quint32 *px, int width, char *out) const
    {
        quint32 difference = 0;
        int x = 0;
#ifdef NVX_HAVE_SSE2
        if (_simd) {
            const __m128i low8 = _mm_set1_epi32(0xFF);
            const __m128i low16 = _mm_set1_epi32(0xFFFF);
            __m128i diff = _mm_setzero_si128();
            for (; x + 16 <= width; x += 16, out += 4) {
                const auto *p = reinterpret_cast<const __m128i *>(px + x);
                const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
                const __m128i c = _mm_loadu_si128(p + 2), d = _mm_loadu_si128(p + 3);
                diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(a, _mm_srli_epi32(a, 8)), low16));
                diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(b, _mm_srli_epi32(b, 8)), low16));
                diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(c, _mm_srli_epi32(c, 8)), low16));
                diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(d, _mm_srli_epi32(d, 8)), low16));
                const __m128i ab = _mm_packs_epi32(_mm_and_si128(a, low8), _mm_and_si128(b, low8));
                const __m128i cd = _mm_packs_epi32(_mm_and_si128(c, low8), _mm_and_si128(d, low8));
                put_mask(printed_mask(_mm_packus_epi16(ab, cd)), out);
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF)
                difference = 1;
        }
#endif
        for (int i = x; i < width; ++i)
            difference |= (px[i] ^ (px[i] >> 8)) & 0xFFFF;
        tail(
            x, width, [px](int i) { return uchar(px[i] & 0xFF); }, out);
        return difference;
    }

private:
    bool _simd;
    uchar _printed[256];
#ifdef NVX_HAVE_SSE2
    __m128i _threshold;

    // Bit i set when dot i is printed (level < threshold).
    unsigned printed_mask(__m128i levels) const
    {
        const __m128i not_printed = _mm_cmpeq_epi8(_mm_max_epu8(levels, _threshold), levels);
        return ~unsigned(_mm_movemask_epi8(not_printed)) & 0xFFFF;
    }

    static void put_mask(unsigned mask, char *out)
    {
        std::memcpy(out, HEX.reversed[mask & 0xFF].data(), 2);
        std::memcpy(out + 2, HEX.reversed[mask >> 8].data(), 2);
    }
#endif

    // From dot x (a multiple of 8) to the end of the row, padding the last
    // byte with zero bits.
    template <typename LevelAt> void tail(int x, int width, LevelAt level_at, char *out) const
    {
        for (; x < width; x += 8, out += 2) {
            const int n = std::min(8, width - x);
            unsigned b = 0;
            for (int k = 0; k < n; ++k)
                b |= unsigned(_printed[level_at(x + k)]) << (7 - k);
            std::memcpy(out, HEX.pairs[b].data(), 2);
        }
    }
};

// Grey (r = g = b) converts to the same level only without a colour space
// or in sRGB; any other colour space goes through the toolkit's conversion.
bool grey_is_identity(const QImage &image)
{
    const QColorSpace space = image.colorSpace();
    return !space.isValid() || space == QColorSpace(QColorSpace::SRgb);
}

void append_field(QByteArray &out, int first_row, int byte_count, int bytes_per_row, const char *hex, qsizetype hex_length,
                  ZplBitmapEncoding encoding)
{
    out.append("^FO0,").append(QByteArray::number(first_row));
    out.append("^GFA,").append(QByteArray::number(byte_count));
    out.append(',').append(QByteArray::number(byte_count));
    out.append(',').append(QByteArray::number(bytes_per_row)).append(',');
    if (encoding == ZplBitmapEncoding::Z64)
        out.append(z64_field_data(QByteArray::fromHex(QByteArray::fromRawData(hex, hex_length))));
    else
        out.append(hex, hex_length);
    out.append("^FS");
}

// CRC-16 with the polynomial 0x1021, one table entry per leading byte.
struct Crc16Table {
    std::array<quint16, 256> entries{};
    constexpr Crc16Table()
    {
        for (int b = 0; b < 256; ++b) {
            unsigned crc = unsigned(b) << 8;
            for (int k = 0; k < 8; ++k)
                crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
            entries[b] = quint16(crc & 0xFFFF);
        }
    }
};
constexpr Crc16Table CRC16;

} // namespace

GfaData qimage_to_gfa_hex(const QImage &image, int threshold)
{
    GfaData result;
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0)
        return result;

    const qint64 total = qint64((width + 7) / 8) * height;
    if (2 * total > qint64(INT_MAX))
        throw NvxError(QStringLiteral("A imagem é grande demais para ser codificada em ZPL."));
    result.bytes_per_row = (width + 7) / 8;
    result.binary_byte_count = int(total);
    result.graphic_field_count = int(total);
    result.hex = QByteArray(2 * total, Qt::Uninitialized);

    const RowPacker pack(threshold);
    char *out = result.hex.data();
    const qsizetype row_hex = 2 * qsizetype(result.bytes_per_row);

    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < height; ++y, out += row_hex)
            pack.levels(image.constScanLine(y), width, out);
        return result;
    }

    if (image.format() == QImage::Format_RGB32 && grey_is_identity(image)) {
        // Labels are mostly black, white and grey: a strip is packed straight
        // from the image, and only a strip that turns out to hold colour is
        // packed again from the toolkit's conversion (which converts each dot
        // on its own, so a strip gives the levels the whole image would).
        for (int y0 = 0; y0 < height; y0 += STRIP_ROWS) {
            const int rows = std::min(STRIP_ROWS, height - y0);
            char *strip_out = out;
            quint32 colour = 0;
            for (int y = y0; y < y0 + rows; ++y, out += row_hex)
                colour |= pack.grey_rgb32(reinterpret_cast<const quint32 *>(image.constScanLine(y)), width, out);
            if (colour == 0)
                continue;
            QImage strip(image.constScanLine(y0), width, rows, image.bytesPerLine(), QImage::Format_RGB32);
            if (image.colorSpace().isValid())
                strip.setColorSpace(image.colorSpace());
            const QImage grey = strip.convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < rows; ++y, strip_out += row_hex)
                pack.levels(grey.constScanLine(y), width, strip_out);
        }
        return result;
    }

    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y, out += row_hex)
        pack.levels(grey.constScanLine(y), width, out);
    return result;
}

QByteArray build_zpl_program(const QImage &row_image, int copies, ZplBitmapEncoding encoding)
{
    return build_zpl_program(row_image.width(), row_image.height(), qimage_to_gfa_hex(row_image), copies, encoding);
}

QByteArray build_zpl_program(int width_dots, int height_dots, const GfaData &gfa, int copies, ZplBitmapEncoding encoding)
{
    const int bytes_per_row = gfa.bytes_per_row;
    if (bytes_per_row > GFA_MAX_FIELD_BYTES)
        throw NvxError(QStringLiteral("A linha de etiquetas é larga demais para o ZPL: %1 pontos, "
                                      "acima do limite de %2 pontos por linha.")
                           .arg(pt_br_number(width_dots), pt_br_number(qint64(GFA_MAX_FIELD_BYTES) * 8)));

    QByteArray out;
    const qsizetype fields_text = 48 * (gfa.binary_byte_count / GFA_MAX_FIELD_BYTES + 1);
    if (encoding == ZplBitmapEncoding::Hex)
        out.reserve(gfa.hex.size() + 96 + fields_text);
    out.append("^XA\n^PW").append(QByteArray::number(width_dots));
    out.append("\n^LL").append(QByteArray::number(height_dots));
    out.append("\n^LH0,0\n");

    if (gfa.binary_byte_count <= GFA_MAX_FIELD_BYTES) {
        append_field(out, 0, gfa.binary_byte_count, bytes_per_row, gfa.hex.constData(), gfa.hex.size(), encoding);
    } else {
        const int rows = gfa.binary_byte_count / bytes_per_row;
        const int rows_per_band = GFA_MAX_FIELD_BYTES / bytes_per_row;
        const qsizetype row_hex = 2 * qsizetype(bytes_per_row);
        for (int first = 0; first < rows; first += rows_per_band) {
            const int band_rows = std::min(rows_per_band, rows - first);
            append_field(out, first, band_rows * bytes_per_row, bytes_per_row, gfa.hex.constData() + first * row_hex,
                         band_rows * row_hex, encoding);
        }
    }

    out.append("\n^PQ").append(QByteArray::number(std::max(1, copies)));
    out.append("\n^XZ\n");
    return out;
}

quint16 zpl_crc16(const char *data, qsizetype length)
{
    unsigned crc = 0;
    for (qsizetype i = 0; i < length; ++i)
        crc = ((crc << 8) ^ CRC16.entries[((crc >> 8) ^ uchar(data[i])) & 0xFF]) & 0xFFFF;
    return quint16(crc);
}

QByteArray z64_field_data(const QByteArray &bytes)
{
    // qCompress writes the zlib stream behind a 4-byte length of its own.
    const QByteArray base64 = qCompress(bytes, 9).mid(4).toBase64();
    QByteArray out;
    out.reserve(base64.size() + 10);
    out.append(":Z64:").append(base64).append(':');
    out.append(QByteArray::number(zpl_crc16(base64), 16).toUpper().rightJustified(4, '0'));
    return out;
}

PrintRows requested_labels_to_print_rows(const LabelConfig &config, int requested)
{
    PrintRows result;
    result.requested = std::max(1, requested);
    const int columns = std::max(1, config.columns);
    result.rows = result.requested / columns + (result.requested % columns != 0 ? 1 : 0);
    result.total = static_cast<long long>(result.rows) * columns;
    return result;
}
