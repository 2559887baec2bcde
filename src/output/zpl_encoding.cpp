#include "output/zpl_encoding.h"

#include "base/nvx_error.h"
#include "base/parallel.h"
#include "output/deflate_encoder.h"

#include <QColorSpace>
#include <QLocale>
#include <QString>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define NVX_HAVE_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// Rows converted and packed together; small enough to stay in cache.
constexpr int STRIP_ROWS = 32;

struct HexTables {
    // pairs[b]: the two digits of b; reversed[b]: those of b with its bit
    // order reversed (a mask with the leftmost dot in bit 0), and
    // reversed_byte[b] that byte itself.
    std::array<std::array<char, 2>, 256> pairs{};
    std::array<std::array<char, 2>, 256> reversed{};
    std::array<uchar, 256> reversed_byte{};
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
            reversed_byte[b] = uchar(r);
        }
    }
};
constexpr HexTables HEX;

// How a packed byte is written: as its two hex digits, or as it is (the
// bytes that Z64 compresses). `reversed` takes the byte bit-reversed.
struct HexDigits {
    static constexpr int WIDTH = 2;
    static void byte(unsigned b, char *out) { std::memcpy(out, HEX.pairs[b].data(), 2); }
    static void reversed(unsigned b, char *out) { std::memcpy(out, HEX.reversed[b].data(), 2); }
};
struct RawBytes {
    static constexpr int WIDTH = 1;
    static void byte(unsigned b, char *out) { *out = char(b); }
    static void reversed(unsigned b, char *out) { *out = char(HEX.reversed_byte[b]); }
};

QString pt_br_number(qint64 value) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value); }

// Packs one row into hex digits or bytes, 16 dots at a time where SSE2 is there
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
    template <typename Out> void levels(const uchar *levels, int width, char *out) const
    {
        int x = 0;
#ifdef NVX_HAVE_SSE2
        if (_simd) {
            for (; x + 16 <= width; x += 16, out += 2 * Out::WIDTH)
                put_mask<Out>(printed_mask(_mm_loadu_si128(reinterpret_cast<const __m128i *>(levels + x))), out);
        }
#endif
        tail<Out>(
            x, width, [levels](int i) { return levels[i]; }, out);
    }

    // RGB32 dots taken as grey (the blue byte is the level). Returns non-zero
    // when some dot was not grey, and the row must be converted instead.
    template <typename Out> quint32 grey_rgb32(const quint32 *px, int width, char *out) const
    {
        quint32 difference = 0;
        int x = 0;
#ifdef NVX_HAVE_SSE2
        if (_simd) {
            const __m128i low8 = _mm_set1_epi32(0xFF);
            const __m128i low16 = _mm_set1_epi32(0xFFFF);
            __m128i diff = _mm_setzero_si128();
            for (; x + 16 <= width; x += 16, out += 2 * Out::WIDTH) {
                const auto *p = reinterpret_cast<const __m128i *>(px + x);
                const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
                const __m128i c = _mm_loadu_si128(p + 2), d = _mm_loadu_si128(p + 3);
                diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(a, _mm_srli_epi32(a, 8)), low16));
                diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(b, _mm_srli_epi32(b, 8)), low16));
                diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(c, _mm_srli_epi32(c, 8)), low16));
                diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(d, _mm_srli_epi32(d, 8)), low16));
                const __m128i ab = _mm_packs_epi32(_mm_and_si128(a, low8), _mm_and_si128(b, low8));
                const __m128i cd = _mm_packs_epi32(_mm_and_si128(c, low8), _mm_and_si128(d, low8));
                put_mask<Out>(printed_mask(_mm_packus_epi16(ab, cd)), out);
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF)
                difference = 1;
        }
#endif
        for (int i = x; i < width; ++i)
            difference |= (px[i] ^ (px[i] >> 8)) & 0xFFFF;
        tail<Out>(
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

    template <typename Out> static void put_mask(unsigned mask, char *out)
    {
        Out::reversed(mask & 0xFF, out);
        Out::reversed(mask >> 8, out + Out::WIDTH);
    }
#endif

    // From dot x (a multiple of 8) to the end of the row, padding the last
    // byte with zero bits.
    template <typename Out, typename LevelAt> void tail(int x, int width, LevelAt level_at, char *out) const
    {
        for (; x < width; x += 8, out += Out::WIDTH) {
            const int n = std::min(8, width - x);
            unsigned b = 0;
            for (int k = 0; k < n; ++k)
                b |= unsigned(_printed[level_at(x + k)]) << (7 - k);
            Out::byte(b, out);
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

// Bytes per row and in all of the packed image; throws when its hex text
// would not fit in one byte array.
std::pair<int, int> packed_size(const QImage &image)
{
    const qint64 total = qint64((image.width() + 7) / 8) * image.height();
    if (2 * total > qint64(INT_MAX))
        throw NvxError(QStringLiteral("A imagem é grande demais para ser codificada em ZPL."));
    return {(image.width() + 7) / 8, int(total)};
}

// Packs `image` (not empty) into `out`, `Out::WIDTH` × bytes_per_row chars a row.
template <typename Out> void pack_image(const QImage &image, int threshold, int bytes_per_row, char *out)
{
    const int width = image.width();
    const int height = image.height();
    const RowPacker pack(threshold);
    const qsizetype row_chars = qsizetype(Out::WIDTH) * bytes_per_row;

    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < height; ++y, out += row_chars)
            pack.levels<Out>(image.constScanLine(y), width, out);
        return;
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
            for (int y = y0; y < y0 + rows; ++y, out += row_chars)
                colour |= pack.grey_rgb32<Out>(reinterpret_cast<const quint32 *>(image.constScanLine(y)), width, out);
            if (colour == 0)
                continue;
            QImage strip(image.constScanLine(y0), width, rows, image.bytesPerLine(), QImage::Format_RGB32);
            if (image.colorSpace().isValid())
                strip.setColorSpace(image.colorSpace());
            const QImage grey = strip.convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < rows; ++y, strip_out += row_chars)
                pack.levels<Out>(grey.constScanLine(y), width, strip_out);
        }
        return;
    }

    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y, out += row_chars)
        pack.levels<Out>(grey.constScanLine(y), width, out);
}

void refuse_too_wide_row(int width_dots, int bytes_per_row)
{
    if (bytes_per_row > GFA_MAX_FIELD_BYTES)
        throw NvxError(QStringLiteral("A linha de etiquetas é larga demais para o ZPL: %1 pontos, "
                                      "acima do limite de %2 pontos por linha.")
                           .arg(pt_br_number(width_dots), pt_br_number(qint64(GFA_MAX_FIELD_BYTES) * 8)));
}

// One ^GFA field of whole rows: its first row and its bytes.
struct Band {
    int first_row = 0;
    int byte_count = 0;
};

// The whole bitmap in one field, or bands of as many whole rows as a field holds.
std::vector<Band> bands_of(int byte_count, int bytes_per_row)
{
    if (byte_count <= GFA_MAX_FIELD_BYTES)
        return {{0, byte_count}};
    std::vector<Band> bands;
    const int rows = byte_count / bytes_per_row;
    const int rows_per_band = GFA_MAX_FIELD_BYTES / bytes_per_row;
    for (int first = 0; first < rows; first += rows_per_band)
        bands.push_back({first, std::min(rows_per_band, rows - first) * bytes_per_row});
    return bands;
}

void append_program_start(QByteArray &out, int width_dots, int height_dots, const ZplFormat &format)
{
    out.append("^XA\n").append(format.setting_lines);
    const int blank = std::max(0, format.blank_length_dots);
    out.append("^PW").append(QByteArray::number(width_dots));
    out.append("\n^LL").append(QByteArray::number(qint64(height_dots) + blank));
    out.append("\n^LH0,").append(QByteArray::number(blank / 2)).append('\n');
}

void append_program_end(QByteArray &out, int copies, const ZplFormat &format)
{
    const QByteArray quantity = QByteArray::number(std::max(1, copies));
    out.append("\n^PQ").append(quantity);
    if (format.cut_after_quantity)
        out.append(',').append(quantity).append(",0,Y");
    out.append("\n^XZ\n");
}

void append_field_start(QByteArray &out, const Band &band, int bytes_per_row)
{
    out.append("^FO0,").append(QByteArray::number(band.first_row));
    out.append("^GFA,").append(QByteArray::number(band.byte_count));
    out.append(',').append(QByteArray::number(band.byte_count));
    out.append(',').append(QByteArray::number(bytes_per_row)).append(',');
}

void append_field(QByteArray &out, const Band &band, int bytes_per_row, const char *data, qsizetype data_length)
{
    append_field_start(out, band, bytes_per_row);
    out.append(data, data_length);
    out.append("^FS");
}

void append_hex_program(QByteArray &out, int width_dots, int height_dots, const GfaData &gfa, int copies, const ZplFormat &format)
{
    const int bytes_per_row = gfa.bytes_per_row;
    append_program_start(out, width_dots, height_dots, format);
    for (const Band &band : bands_of(gfa.binary_byte_count, bytes_per_row))
        append_field(out, band, bytes_per_row, gfa.hex.constData() + 2 * qsizetype(band.first_row) * bytes_per_row,
                     2 * qsizetype(band.byte_count));
    append_program_end(out, copies, format);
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

unsigned crc16_step(unsigned crc, uchar c) { return ((crc << 8) ^ CRC16.entries[((crc >> 8) ^ c) & 0xFF]) & 0xFFFF; }

// An image whose rows each piece packs for itself, on the core that
// compresses it: Grayscale8, or RGB32 whose grey levels are the dots' own.
struct RowImage {
    QImage image;
    int threshold = GFA_THRESHOLD;
    int bytes_per_row = 0;

    // Packs rows [first, first + count) to `out`.
    void pack(int first, int count, char *out) const
    {
        QImage rows(image.constScanLine(first), image.width(), count, image.bytesPerLine(), image.format());
        if (image.colorSpace().isValid())
            rows.setColorSpace(image.colorSpace());
        pack_image<RawBytes>(rows, threshold, bytes_per_row, out);
    }
};

// A band's bytes are compressed in pieces of about this many bytes, each on
// its own core, and the pieces joined into the band's one zlib stream. Each
// piece may match into the bytes just before it, where nearly all of its
// matches lie (the rows above), and costs the stream one block header and
// one flush to a byte boundary. A band of up to Z64_ONE_PIECE_BYTES (a small
// label's whole bitmap) is one piece, compressed on the calling thread:
// handing half of it to another core saves less than the hand-off costs,
// and splitting it costs a few per cent of its bytes.
constexpr qsizetype Z64_PIECE_BYTES = 24000;
constexpr qsizetype Z64_ONE_PIECE_BYTES = 65536;
constexpr qsizetype Z64_PRIMING_BYTES = 1024;

// One piece of a band: its bytes (offsets in the whole packed bitmap, taken
// from `bytes`, or packed from `rows` when there are no bytes), its deflate
// blocks (the last piece of a band ends its stream), and their Adler-32.
struct Z64Piece {
    const uchar *bytes = nullptr;
    const RowImage *rows = nullptr;
    qsizetype band_start = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    bool last = false;
    std::vector<uchar> out;
    uLong adler = 0;
};

void compress_piece(Z64Piece &piece, int level)
{
    const qsizetype primed = std::min(piece.start - piece.band_start, Z64_PRIMING_BYTES);
    const uchar *data = nullptr;
    if (piece.bytes) {
        data = piece.bytes + piece.start;
    } else {
        // The rows that hold the piece and the bytes it may match into.
        thread_local std::vector<uchar> packed;
        const int bytes_per_row = piece.rows->bytes_per_row;
        const int first = int((piece.start - primed) / bytes_per_row);
        const int end = int((piece.start + piece.length + bytes_per_row - 1) / bytes_per_row);
        packed.resize(std::size_t(end - first) * std::size_t(bytes_per_row));
        piece.rows->pack(first, end - first, reinterpret_cast<char *>(packed.data()));
        data = packed.data() + (piece.start - qsizetype(first) * bytes_per_row);
    }
    piece.out.clear();
    append_deflate_blocks(data, primed, piece.length, level, piece.last, piece.out);
    piece.adler = adler32_of(data, piece.length);
}

// Appends the pieces of the band of `length` bytes from `band_start`. The
// pieces depend on the band's length alone.
void add_pieces(std::vector<Z64Piece> &pieces, const uchar *bytes, const RowImage *rows, qsizetype band_start, qsizetype length)
{
    if (length <= 0)
        return;
    const qsizetype count = length <= Z64_ONE_PIECE_BYTES ? 1 : (length + Z64_PIECE_BYTES - 1) / Z64_PIECE_BYTES;
    const qsizetype size = (length + count - 1) / count;
    for (qsizetype start = 0; start < length; start += size) {
        Z64Piece piece;
        piece.bytes = bytes;
        piece.rows = rows;
        piece.band_start = band_start;
        piece.start = band_start + start;
        piece.length = std::min(size, length - start);
        piece.last = start + size >= length;
        pieces.push_back(std::move(piece));
    }
}

void compress_pieces(std::vector<Z64Piece> &pieces, int level)
{
    parallel::for_each_index(qsizetype(pieces.size()), 1, [&](qsizetype i) { compress_piece(pieces[std::size_t(i)], level); });
}

constexpr char BASE64_DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Writes the base64 of `count` bytes at `in` to `out`, carrying the CRC of
// the characters written along.
char *put_base64(const uchar *in, std::size_t count, char *out, unsigned &crc)
{
    auto put = [&](char c) {
        crc = crc16_step(crc, uchar(c));
        *out++ = c;
    };
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        put(BASE64_DIGITS[v >> 18]);
        put(BASE64_DIGITS[(v >> 12) & 63]);
        put(BASE64_DIGITS[(v >> 6) & 63]);
        put(BASE64_DIGITS[v & 63]);
    }
    if (i < count) {
        const unsigned v = unsigned(in[i]) << 16 | (i + 1 < count ? unsigned(in[i + 1]) << 8 : 0u);
        put(BASE64_DIGITS[v >> 18]);
        put(BASE64_DIGITS[(v >> 12) & 63]);
        put(i + 1 < count ? BASE64_DIGITS[(v >> 6) & 63] : '=');
        put('=');
    }
    return out;
}

// Appends ":Z64:{base64}:{CRC}" for the band whose pieces are `pieces`
// (none for an empty band): the zlib header, the pieces, and the Adler-32
// of the band, as one stream.
void append_z64_data(QByteArray &out, const Z64Piece *pieces, std::size_t count, int level)
{
    out.append(":Z64:");
    unsigned crc = 0;
    if (count > 0) {
        std::vector<uchar> stream;
        std::size_t size = 6;
        for (std::size_t i = 0; i < count; ++i)
            size += pieces[i].out.size();
        stream.reserve(size);
        const std::array<uchar, 2> header = zlib_stream_header(level);
        stream.insert(stream.end(), header.begin(), header.end());
        uLong adler = pieces[0].adler;
        for (std::size_t i = 0; i < count; ++i) {
            stream.insert(stream.end(), pieces[i].out.begin(), pieces[i].out.end());
            if (i > 0)
                adler = adler32_combine(adler, pieces[i].adler, z_off_t(pieces[i].length));
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            stream.push_back(uchar(adler >> shift));
        const qsizetype at = out.size();
        out.resize(at + qsizetype((stream.size() + 2) / 3 * 4));
        put_base64(stream.data(), stream.size(), out.data() + at, crc);
    }
    out.append(':');
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append("0123456789ABCDEF"[(crc >> shift) & 15]);
}

// The Z64 program of the packed bitmap `bytes`, or of `rows` packed piece by
// piece when there are no bytes. Each band is one zlib stream of its own,
// its pieces and those of the other bands compressed at the same time on
// several cores; the program does not depend on how many there are.
QByteArray z64_program(int width_dots, int height_dots, const char *bytes, const RowImage *rows, int byte_count,
                       int bytes_per_row, int copies, int level, const ZplFormat &format)
{
    const std::vector<Band> bands = bands_of(byte_count, bytes_per_row);
    std::vector<Z64Piece> pieces;
    std::vector<std::size_t> first_piece;
    for (const Band &band : bands) {
        first_piece.push_back(pieces.size());
        add_pieces(pieces, reinterpret_cast<const uchar *>(bytes), rows, qsizetype(band.first_row) * bytes_per_row,
                   band.byte_count);
    }
    first_piece.push_back(pieces.size());
    compress_pieces(pieces, level);

    QByteArray out;
    qsizetype size = 96 + format.setting_lines.size();
    for (const Z64Piece &piece : pieces)
        size += qsizetype(piece.out.size()) * 4 / 3 + 8;
    size += qsizetype(bands.size()) * 64;
    out.reserve(size);
    append_program_start(out, width_dots, height_dots, format);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        append_field_start(out, bands[i], bytes_per_row);
        append_z64_data(out, pieces.data() + first_piece[i], first_piece[i + 1] - first_piece[i], level);
        out.append("^FS");
    }
    append_program_end(out, copies, format);
    return out;
}

} // namespace

GfaData qimage_to_gfa_hex(const QImage &image, int threshold)
{
    GfaData result;
    if (image.width() <= 0 || image.height() <= 0)
        return result;
    const auto [bytes_per_row, total] = packed_size(image);
    result.bytes_per_row = bytes_per_row;
    result.binary_byte_count = total;
    result.graphic_field_count = total;
    result.hex = QByteArray(2 * qsizetype(total), Qt::Uninitialized);
    pack_image<HexDigits>(image, threshold, bytes_per_row, result.hex.data());
    return result;
}

QByteArray qimage_to_gfa_bytes(const QImage &image, int threshold)
{
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    const auto [bytes_per_row, total] = packed_size(image);
    QByteArray bytes(total, Qt::Uninitialized);
    pack_image<RawBytes>(image, threshold, bytes_per_row, bytes.data());
    return bytes;
}

QByteArray build_zpl_program(const QImage &row_image, int copies, ZplBitmapEncoding encoding, int z64_level)
{
    return build_zpl_program(row_image, copies, encoding, ZplFormat{}, z64_level);
}

QByteArray build_zpl_program(int width_dots, int height_dots, const GfaData &gfa, int copies, ZplBitmapEncoding encoding,
                             int z64_level)
{
    return build_zpl_program(width_dots, height_dots, gfa, copies, encoding, ZplFormat{}, z64_level);
}

QByteArray build_zpl_program(const QImage &row_image, int copies, ZplBitmapEncoding encoding, const ZplFormat &format,
                             int z64_level)
{
    if (encoding == ZplBitmapEncoding::Hex)
        return build_zpl_program(row_image.width(), row_image.height(), qimage_to_gfa_hex(row_image), copies, encoding, format);
    if (row_image.width() <= 0 || row_image.height() <= 0)
        return z64_program(row_image.width(), row_image.height(), nullptr, nullptr, 0, 0, copies, z64_level, format);
    // Each piece packs its own rows, on the core that compresses them.
    const auto [bytes_per_row, total] = packed_size(row_image);
    refuse_too_wide_row(row_image.width(), bytes_per_row);
    RowImage rows;
    rows.bytes_per_row = bytes_per_row;
    const bool direct = row_image.format() == QImage::Format_Grayscale8
                        || (row_image.format() == QImage::Format_RGB32 && grey_is_identity(row_image));
    rows.image = direct ? row_image : row_image.convertToFormat(QImage::Format_Grayscale8);
    return z64_program(row_image.width(), row_image.height(), nullptr, &rows, total, bytes_per_row, copies, z64_level, format);
}

QByteArray build_zpl_program(int width_dots, int height_dots, const GfaData &gfa, int copies, ZplBitmapEncoding encoding,
                             const ZplFormat &format, int z64_level)
{
    const int bytes_per_row = gfa.bytes_per_row;
    refuse_too_wide_row(width_dots, bytes_per_row);
    if (encoding == ZplBitmapEncoding::Z64) {
        const QByteArray bytes = QByteArray::fromHex(gfa.hex);
        return z64_program(width_dots, height_dots, bytes.constData(), nullptr, gfa.binary_byte_count, bytes_per_row, copies,
                           z64_level, format);
    }

    QByteArray out;
    out.reserve(gfa.hex.size() + 96 + format.setting_lines.size() + 48 * (gfa.binary_byte_count / GFA_MAX_FIELD_BYTES + 1));
    append_hex_program(out, width_dots, height_dots, gfa, copies, format);
    return out;
}

QByteArray build_zpl_program_from_bytes(int width_dots, int height_dots, const QByteArray &bytes, int copies,
                                        ZplBitmapEncoding encoding, const ZplFormat &format, int z64_level)
{
    const int bytes_per_row = bytes.isEmpty() ? 0 : (width_dots + 7) / 8;
    refuse_too_wide_row(width_dots, bytes_per_row);
    if (encoding == ZplBitmapEncoding::Z64)
        return z64_program(width_dots, height_dots, bytes.constData(), nullptr, int(bytes.size()), bytes_per_row, copies,
                           z64_level, format);

    // Each band's hex digits are written on their own: the hex text of the
    // whole bitmap is never held beside the program.
    QByteArray out;
    out.reserve(2 * bytes.size() + 96 + format.setting_lines.size() + 48 * (bytes.size() / GFA_MAX_FIELD_BYTES + 1));
    append_program_start(out, width_dots, height_dots, format);
    QByteArray hex;
    for (const Band &band : bands_of(int(bytes.size()), bytes_per_row)) {
        hex.resize(2 * qsizetype(band.byte_count));
        const uchar *in = reinterpret_cast<const uchar *>(bytes.constData()) + qsizetype(band.first_row) * bytes_per_row;
        for (int i = 0; i < band.byte_count; ++i)
            HexDigits::byte(in[i], hex.data() + 2 * qsizetype(i));
        append_field(out, band, bytes_per_row, hex.constData(), hex.size());
    }
    append_program_end(out, copies, format);
    return out;
}

void append_zpl_program(QByteArray &out, int width_dots, int height_dots, const GfaData &gfa, int copies,
                        ZplBitmapEncoding encoding, const ZplFormat &format, int z64_level)
{
    if (encoding == ZplBitmapEncoding::Z64) {
        out += build_zpl_program(width_dots, height_dots, gfa, copies, encoding, format, z64_level);
        return;
    }
    refuse_too_wide_row(width_dots, gfa.bytes_per_row);
    append_hex_program(out, width_dots, height_dots, gfa, copies, format);
}

void repack_gfa_area(GfaData &gfa, const QImage &image, const QRect &area, int threshold)
{
    // Whole bytes: from the byte that holds the area's first dot to the one
    // that holds its last (the row's last byte padded as a whole pack pads it).
    const QRect dots = area.intersected(image.rect());
    if (dots.isEmpty())
        return;
    const int left = dots.left() / 8 * 8;
    const int right = std::min(image.width(), (dots.right() + 1 + 7) / 8 * 8);
    const bool direct =
        image.format() == QImage::Format_Grayscale8 || (image.format() == QImage::Format_RGB32 && grey_is_identity(image));
    const QImage source = direct ? image : image.convertToFormat(QImage::Format_Grayscale8);
    const int dot_bytes = source.format() == QImage::Format_RGB32 ? 4 : 1;
    QImage part(source.constScanLine(dots.top()) + qsizetype(left) * dot_bytes, right - left, dots.height(),
                source.bytesPerLine(), source.format());
    if (source.colorSpace().isValid())
        part.setColorSpace(source.colorSpace());
    pack_image<HexDigits>(part, threshold, gfa.bytes_per_row,
                          gfa.hex.data() + 2 * (qsizetype(dots.top()) * gfa.bytes_per_row + left / 8));
}

quint16 zpl_crc16(const char *data, qsizetype length)
{
    unsigned crc = 0;
    for (qsizetype i = 0; i < length; ++i)
        crc = crc16_step(crc, uchar(data[i]));
    return quint16(crc);
}

QByteArray z64_field_data(const char *bytes, qsizetype length, int level)
{
    std::vector<Z64Piece> pieces;
    add_pieces(pieces, reinterpret_cast<const uchar *>(bytes), nullptr, 0, length);
    compress_pieces(pieces, level);
    QByteArray out;
    append_z64_data(out, pieces.data(), pieces.size(), level);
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

void append_zpl_format_start(QByteArray &out, int width_dots, int height_dots, const ZplFormat &format)
{
    append_program_start(out, width_dots, height_dots, format);
}

void append_zpl_format_end(QByteArray &out, int copies, const ZplFormat &format) { append_program_end(out, copies, format); }
