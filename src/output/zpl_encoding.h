#pragma once

#include "model/document.h"
#include "render/print_image.h"
#include "render/row_layout.h"

#include <QByteArray>
#include <QImage>

// Millimetres, printer dots and the ZPL II program that prints one row of
// labels as a single monochrome bitmap. Everything here is free of widgets;
// the design is turned into the row image by the label renderer.

// ^GF accepts byte counts of 1 … 99,999; a larger image is sent as several
// fields, each a band of whole rows.
constexpr int GFA_MAX_FIELD_BYTES = 99999;

// The image packed at 1 bit per dot (set bit = printed dot, leftmost dot in
// the most significant bit, rows padded to whole bytes), as upper-case hex.
struct GfaData {
    int binary_byte_count = 0;   // bytes_per_row × height
    int graphic_field_count = 0; // the same number, as ^GFA repeats it
    int bytes_per_row = 0;
    QByteArray hex; // two digits per byte, rows concatenated
};

// Converts to the toolkit's Grayscale8 levels; a level below `threshold`
// is a printed dot.
GfaData qimage_to_gfa_hex(const QImage &image, int threshold = GFA_THRESHOLD);

// The same dots packed the same way, as the bytes themselves
// (bytes_per_row × height of them; empty for an empty image).
QByteArray qimage_to_gfa_bytes(const QImage &image, int threshold = GFA_THRESHOLD);

// The compression level of Z64 data (1 fastest … 9 smallest).
constexpr int Z64_ZLIB_LEVEL = 6;

// How the bitmap of each ^GFA field is written.
enum class ZplBitmapEncoding {
    Hex, // two upper-case hex digits per byte
    Z64, // ":Z64:" + base64 of the zlib-compressed bytes + ":" + CRC-16 in four hex digits
};

// What a label format carries beside its bitmap: the printer's settings
// (printer_settings.h builds one from them). The default adds nothing, and
// the program is then the seven lines below.
struct ZplFormat {
    // Command lines put right after ^XA, each ended by one LF.
    QByteArray setting_lines;
    // Continuous media: blank media added to ^LL, half of it above the label
    // (through ^LH) and half below, so that a cut falls in the blank.
    int blank_length_dots = 0;
    // ^PQ{copies},{copies},0,Y: in cutter mode the cutter cuts once, after
    // the last label of the format, instead of after each.
    bool cut_after_quantity = false;

    bool is_default() const { return setting_lines.isEmpty() && blank_length_dots == 0 && !cut_after_quantity; }
};

// The seven-line ZPL program (each line ended by one LF) that prints the
// row image `copies` times (at least once). Line 5 holds one ^GFA field, or
// several bands of whole rows when the bitmap exceeds GFA_MAX_FIELD_BYTES.
// With Z64 each band's bytes are compressed on their own, at `z64_level`
// (the bench compares the levels); the byte counts, the bands and every
// other line stay as in the hex program.
// Throws NvxError when a single row is wider than one field can hold.
QByteArray build_zpl_program(const QImage &row_image, int copies = 1, ZplBitmapEncoding encoding = ZplBitmapEncoding::Hex,
                             int z64_level = Z64_ZLIB_LEVEL);
QByteArray build_zpl_program(int width_dots, int height_dots, const GfaData &gfa, int copies = 1,
                             ZplBitmapEncoding encoding = ZplBitmapEncoding::Hex, int z64_level = Z64_ZLIB_LEVEL);
// The same program carrying `format`'s settings.
QByteArray build_zpl_program(const QImage &row_image, int copies, ZplBitmapEncoding encoding, const ZplFormat &format,
                             int z64_level = Z64_ZLIB_LEVEL);
QByteArray build_zpl_program(int width_dots, int height_dots, const GfaData &gfa, int copies, ZplBitmapEncoding encoding,
                             const ZplFormat &format, int z64_level = Z64_ZLIB_LEVEL);

// The framing of one label format as build_zpl_program writes it, for
// programs whose fields line is built elsewhere: "^XA", the settings, ^PW,
// ^LL and ^LH (each line ended by LF); then, after the fields, "\n^PQ…\n^XZ\n".
void append_zpl_format_start(QByteArray &out, int width_dots, int height_dots, const ZplFormat &format);
void append_zpl_format_end(QByteArray &out, int copies, const ZplFormat &format);

// The same program from the bitmap already packed as qimage_to_gfa_bytes
// packs it (`bytes`: bytes_per_row × height_dots of them), so that the row
// image need not exist: built from the bytes of
// qimage_to_gfa_bytes(row_image), it is build_zpl_program(row_image, …).
QByteArray build_zpl_program_from_bytes(int width_dots, int height_dots, const QByteArray &bytes, int copies,
                                        ZplBitmapEncoding encoding, const ZplFormat &format, int z64_level = Z64_ZLIB_LEVEL);

// Appends the program build_zpl_program makes of `gfa` to `out`, the hex
// data straight from `gfa` without a program of its own in between.
void append_zpl_program(QByteArray &out, int width_dots, int height_dots, const GfaData &gfa, int copies,
                        ZplBitmapEncoding encoding, const ZplFormat &format, int z64_level = Z64_ZLIB_LEVEL);

// Packs the dots of `area` of `image` again into `gfa`, the data of an image
// of the same size that may differ within that area (the whole bytes that
// hold it are packed): the rest of the hex stays, and `gfa` is then that of
// `image` where only that area changed.
void repack_gfa_area(GfaData &gfa, const QImage &image, const QRect &area, int threshold = GFA_THRESHOLD);

// The CRC that ZPL puts after Z64 and B64 data: CRC-16/CCITT with the
// polynomial 0x1021, initial value 0, no reflection, no final XOR (the
// XMODEM variant), over the base64 characters.
quint16 zpl_crc16(const char *data, qsizetype length);
inline quint16 zpl_crc16(const QByteArray &data) { return zpl_crc16(data.constData(), data.size()); }

// ":Z64:{base64 of the zlib stream of bytes}:{CRC as four upper-case hex digits}".
QByteArray z64_field_data(const char *bytes, qsizetype length, int level = Z64_ZLIB_LEVEL);
inline QByteArray z64_field_data(const QByteArray &bytes, int level = Z64_ZLIB_LEVEL)
{
    return z64_field_data(bytes.constData(), bytes.size(), level);
}

struct PrintRows {
    int requested = 1;   // at least 1
    int rows = 1;        // requested ÷ columns, rounded up
    long long total = 1; // rows × columns: labels that come out
};

// How many rows a request for `requested` labels prints (columns < 1 count as 1).
PrintRows requested_labels_to_print_rows(const LabelConfig &config, int requested);
