#include "support/zpl_decode.h"

#include <QList>

#include <cctype>

namespace {

constexpr int MAX_FIELD_BYTES = 99999;
constexpr int THRESHOLD = 180;

// A decimal number without sign, leading zeros or separators.
bool parse_number(const QByteArray &text, qint64 *value)
{
    if (text.isEmpty() || text.size() > 12 || (text.size() > 1 && text.startsWith('0')))
        return false;
    qint64 result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
}

// "<prefix><number>" as a whole line.
bool parse_command(const QByteArray &line, const char *prefix, qint64 *value)
{
    return line.startsWith(prefix) && parse_number(line.mid(qstrlen(prefix)), value);
}

// "<prefix><number>" with an optional minus sign (never "-0").
bool parse_signed_command(const QByteArray &line, const char *prefix, qint64 *value)
{
    if (!line.startsWith(prefix))
        return false;
    QByteArray digits = line.mid(qstrlen(prefix));
    const bool negative = digits.startsWith('-');
    if (negative)
        digits = digits.mid(1);
    if (!parse_number(digits, value) || (negative && *value == 0))
        return false;
    if (negative)
        *value = -*value;
    return true;
}

// The setting lines after ^XA, in their fixed order; returns how many lines
// they took, or -1 with `problem` set.
int parse_settings(const QList<QByteArray> &lines, ZplProgram *out, QString *problem)
{
    int index = 1;
    int order = 0; // the next setting that may come
    const auto fail = [problem](const QString &what) {
        *problem = what;
        return -1;
    };
    while (index < lines.size()) {
        const QByteArray &line = lines[index];
        qint64 value = 0;
        int kind = -1;
        if (line.startsWith("~SD")) {
            kind = 0;
            const QByteArray digits = line.mid(3);
            if (digits.size() != 2 || !std::isdigit(uchar(digits[0])) || !std::isdigit(uchar(digits[1])) || digits.toInt() > 30)
                return fail(QStringLiteral("%1 is not ~SD00 … ~SD30").arg(QString::fromLatin1(line)));
            out->darkness = digits.toInt();
        } else if (line.startsWith("^PR")) {
            kind = 1;
            if (!parse_command(line, "^PR", &value) || value < 1 || value > 14)
                return fail(QStringLiteral("%1 is not ^PR1 … ^PR14").arg(QString::fromLatin1(line)));
            out->speed_ips = int(value);
        } else if (line.startsWith("^MN")) {
            kind = 2;
            if (line.size() != 4 || !QByteArray("YMN").contains(line[3]))
                return fail(QStringLiteral("%1 is not ^MNY, ^MNM or ^MNN").arg(QString::fromLatin1(line)));
            out->media = line[3];
        } else if (line.startsWith("^MM")) {
            kind = 3;
            if (line.size() != 4 || !QByteArray("TCR").contains(line[3]))
                return fail(QStringLiteral("%1 is not ^MMT, ^MMC or ^MMR").arg(QString::fromLatin1(line)));
            out->print_mode = line[3];
        } else if (line.startsWith("^LT")) {
            kind = 4;
            if (!parse_signed_command(line, "^LT", &value) || value < -120 || value > 120)
                return fail(QStringLiteral("%1 is not ^LT-120 … ^LT120").arg(QString::fromLatin1(line)));
            out->label_top = int(value);
        } else if (line.startsWith("^LS")) {
            kind = 5;
            if (!parse_signed_command(line, "^LS", &value) || value < -9999 || value > 9999)
                return fail(QStringLiteral("%1 is not ^LS-9999 … ^LS9999").arg(QString::fromLatin1(line)));
            out->label_shift = int(value);
        } else if (line.startsWith("^PO")) {
            kind = 6;
            if (line != "^POI")
                return fail(QStringLiteral("%1 is not ^POI").arg(QString::fromLatin1(line)));
            out->inverted = true;
        } else {
            break;
        }
        if (kind < order)
            return fail(
                QStringLiteral("setting line %1 (%2) is out of order or repeated").arg(index + 1).arg(QString::fromLatin1(line)));
        order = kind + 1;
        ++index;
    }
    return index - 1;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Field {
    qint64 first_row = 0;
    qint64 bytes = 0;
    qint64 bytes_per_row = 0;
    QByteArray hex;
    bool z64 = false;
};

// CRC-16/XMODEM bit by bit: polynomial 0x1021, initial value 0.
quint16 crc16_xmodem(const QByteArray &data)
{
    quint16 crc = 0;
    for (char c : data) {
        crc ^= quint16(uchar(c)) << 8;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// ":Z64:{base64}:{crc}" back to the field's bytes as upper-case hex.
bool decode_z64(const QByteArray &data, qint64 expected_bytes, QByteArray *hex, QString *why)
{
    const qsizetype crc_colon = data.lastIndexOf(':');
    if (crc_colon < 5 || data.size() - crc_colon != 5) {
        *why = QStringLiteral("Z64 data does not end with :{four hex digits}");
        return false;
    }
    const QByteArray base64 = data.mid(5, crc_colon - 5);
    const QByteArray crc_text = data.mid(crc_colon + 1);
    for (char c : crc_text)
        if (hex_digit(c) < 0) {
            *why = QStringLiteral("Z64 CRC '%1' is not four upper-case hex digits").arg(QString::fromLatin1(crc_text));
            return false;
        }
    for (char c : base64)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=')) {
            *why = QStringLiteral("'%1' is not a base64 character").arg(QLatin1Char(c));
            return false;
        }
    if (crc_text.toUShort(nullptr, 16) != crc16_xmodem(base64)) {
        *why = QStringLiteral("Z64 CRC %1 does not match the data (%2)")
                   .arg(QString::fromLatin1(crc_text))
                   .arg(crc16_xmodem(base64), 4, 16, QLatin1Char('0'));
        return false;
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *why = QStringLiteral("Z64 data is not valid base64");
        return false;
    }
    // A zlib stream (RFC 1950): qUncompress wants the expected size in front.
    QByteArray framed(4, '\0');
    const quint32 size = quint32(expected_bytes);
    framed[0] = char(size >> 24);
    framed[1] = char(size >> 16);
    framed[2] = char(size >> 8);
    framed[3] = char(size);
    const QByteArray bytes = qUncompress(framed + *decoded);
    if (bytes.size() != expected_bytes) {
        *why = QStringLiteral("Z64 data inflates to %1 bytes instead of %2").arg(bytes.size()).arg(expected_bytes);
        return false;
    }
    *hex = bytes.toHex().toUpper();
    return true;
}

// Reads "^FO0,{row}^GFA,{n},{n},{bpr},{hex}^FS" at `pos`, moving `pos` past it.
bool parse_field(const QByteArray &line, qsizetype *pos, Field *field, QString *problem)
{
    const auto fail = [&](const QString &what) {
        *problem = QStringLiteral("field at offset %1: %2").arg(*pos).arg(what);
        return false;
    };
    qsizetype at = *pos;
    const auto expect = [&](const char *literal) {
        if (line.mid(at, qstrlen(literal)) != literal)
            return false;
        at += qstrlen(literal);
        return true;
    };
    // The number up to the next `end` character.
    const auto number = [&](char end, qint64 *value) {
        const qsizetype stop = line.indexOf(end, at);
        if (stop < 0 || !parse_number(line.mid(at, stop - at), value))
            return false;
        at = stop;
        return true;
    };

    qint64 count_again = 0;
    if (!expect("^FO0,") || !number('^', &field->first_row))
        return fail(QStringLiteral("expected ^FO0,{row}"));
    if (!expect("^GFA,") || !number(',', &field->bytes) || !expect(",") || !number(',', &count_again) || !expect(",")
        || !number(',', &field->bytes_per_row) || !expect(","))
        return fail(QStringLiteral("expected ^GFA,{n},{n},{bpr},"));
    const qsizetype end = line.indexOf("^FS", at);
    if (end < 0)
        return fail(QStringLiteral("no ^FS"));
    field->hex = line.mid(at, end - at);
    *pos = end + 3;
    if (count_again != field->bytes)
        return fail(QStringLiteral("byte counts %1 and %2 differ").arg(field->bytes).arg(count_again));
    if (field->bytes < 1 || field->bytes > MAX_FIELD_BYTES)
        return fail(QStringLiteral("byte count %1 outside 1 … %2").arg(field->bytes).arg(MAX_FIELD_BYTES));
    if (field->hex.startsWith(":Z64:")) {
        field->z64 = true;
        QString why;
        if (!decode_z64(line.mid(at, end - at), field->bytes, &field->hex, &why))
            return fail(why);
    }
    if (field->hex.size() != 2 * field->bytes)
        return fail(QStringLiteral("%1 hex digits for %2 bytes").arg(field->hex.size()).arg(field->bytes));
    for (char c : field->hex)
        if (hex_digit(c) < 0)
            return fail(QStringLiteral("'%1' is not an upper-case hex digit").arg(QLatin1Char(c)));
    return true;
}

} // namespace

bool decode_gfa_data(const QByteArray &data, qint64 bytes, QByteArray *hex, QString *problem)
{
    QByteArray digits = data;
    if (data.startsWith(":Z64:") && !decode_z64(data, bytes, &digits, problem))
        return false;
    if (digits.size() != 2 * bytes) {
        *problem = QStringLiteral("%1 hex digits for %2 bytes").arg(digits.size()).arg(bytes);
        return false;
    }
    for (char c : digits)
        if (hex_digit(c) < 0) {
            *problem = QStringLiteral("'%1' is not an upper-case hex digit").arg(QLatin1Char(c));
            return false;
        }
    *hex = digits;
    return true;
}

bool decode_zpl(const QByteArray &program, ZplProgram *out, QString *problem)
{
    const auto fail = [problem](const QString &what) {
        *problem = what;
        return false;
    };
    for (qsizetype i = 0; i < program.size(); ++i) {
        const auto c = static_cast<unsigned char>(program[i]);
        if (c >= 0x80)
            return fail(QStringLiteral("non-ASCII byte at %1").arg(i));
        if (c == '\r')
            return fail(QStringLiteral("carriage return at %1").arg(i));
    }
    if (!program.endsWith('\n'))
        return fail(QStringLiteral("the program does not end with a line feed"));
    QList<QByteArray> lines = program.chopped(1).split('\n');
    if (lines.isEmpty() || lines[0] != "^XA")
        return fail(QStringLiteral("line 1 is not ^XA"));
    ZplProgram settings;
    const int setting_lines = parse_settings(lines, &settings, problem);
    if (setting_lines < 0)
        return false;
    lines.erase(lines.begin() + 1, lines.begin() + 1 + setting_lines);
    if (lines.size() != 7)
        return fail(QStringLiteral("%1 lines besides the settings instead of 7").arg(lines.size()));

    qint64 width = 0, label_length = 0, home_y = 0, copies = 0;
    if (!parse_command(lines[1], "^PW", &width) || width < 1)
        return fail(QStringLiteral("line 2 is not ^PW{width}: %1").arg(QString::fromLatin1(lines[1])));
    if (!parse_command(lines[2], "^LL", &label_length) || label_length < 1)
        return fail(QStringLiteral("line 3 is not ^LL{height}: %1").arg(QString::fromLatin1(lines[2])));
    if (!parse_command(lines[3], "^LH0,", &home_y))
        return fail(QStringLiteral("line 4 is not ^LH0,{y}: %1").arg(QString::fromLatin1(lines[3])));
    if (home_y != 0 && settings.media != 'N')
        return fail(QStringLiteral("^LH0,%1 moves the label without continuous media").arg(home_y));
    const QList<QByteArray> quantity = lines[5].split(',');
    if (!parse_command(quantity[0], "^PQ", &copies) || copies < 1)
        return fail(QStringLiteral("line 6 is not ^PQ{copies}: %1").arg(QString::fromLatin1(lines[5])));
    if (quantity.size() == 4) {
        qint64 pause = 0;
        if (!parse_number(quantity[1], &pause) || pause != copies || quantity[2] != "0" || quantity[3] != "Y")
            return fail(QStringLiteral("line 6 is not ^PQ{n},{n},0,Y: %1").arg(QString::fromLatin1(lines[5])));
        if (settings.print_mode != 'C')
            return fail(QStringLiteral("a cut after the quantity without ^MMC"));
        settings.cut_after_quantity = true;
    } else if (quantity.size() != 1) {
        return fail(QStringLiteral("line 6 is not ^PQ{copies}: %1").arg(QString::fromLatin1(lines[5])));
    }
    if (lines[6] != "^XZ")
        return fail(QStringLiteral("line 7 is not ^XZ"));
    // ^LL is the bitmap's rows, or on continuous media the rows and a blank
    // of which at most half lies above the label.
    qint64 height = settings.media == 'N' ? label_length - home_y : label_length;
    if (height < 1)
        return fail(QStringLiteral("^LH0,%1 lies beyond ^LL%2").arg(home_y).arg(label_length));

    const qint64 bytes_per_row = (width + 7) / 8;
    const qint64 band_rows_max = MAX_FIELD_BYTES / bytes_per_row;
    QList<Field> fields;
    const QByteArray &line = lines[4];
    qsizetype pos = 0;
    qint64 next_row = 0;
    while (pos < line.size()) {
        Field field;
        if (!parse_field(line, &pos, &field, problem))
            return false;
        if (field.bytes_per_row != bytes_per_row)
            return fail(QStringLiteral("field %1: %2 bytes per row, ^PW%3 needs %4")
                            .arg(fields.size())
                            .arg(field.bytes_per_row)
                            .arg(width)
                            .arg(bytes_per_row));
        if (field.first_row != next_row)
            return fail(
                QStringLiteral("field %1 starts at row %2 instead of %3").arg(fields.size()).arg(field.first_row).arg(next_row));
        if (field.bytes % bytes_per_row != 0)
            return fail(QStringLiteral("field %1: %2 bytes is not a whole number of rows").arg(fields.size()).arg(field.bytes));
        if (!fields.isEmpty() && field.z64 != fields.first().z64)
            return fail(QStringLiteral("field %1 mixes hex and Z64 fields").arg(fields.size()));
        next_row += field.bytes / bytes_per_row;
        fields << field;
    }
    if (fields.isEmpty())
        return fail(QStringLiteral("line 5 holds no graphic field"));
    if (settings.media == 'N' ? (next_row > height || 2 * home_y > label_length - next_row) : next_row != height)
        return fail(QStringLiteral("the fields hold %1 rows, ^LL%2 with ^LH0,%3").arg(next_row).arg(label_length).arg(home_y));
    height = next_row;
    const qint64 total_bytes = bytes_per_row * height;
    if (total_bytes <= MAX_FIELD_BYTES && fields.size() != 1)
        return fail(QStringLiteral("%1 bytes fit one field, but there are %2").arg(total_bytes).arg(fields.size()));
    for (int i = 0; i + 1 < fields.size(); ++i)
        if (fields[i].bytes / bytes_per_row != band_rows_max)
            return fail(QStringLiteral("band %1 has %2 rows; the limit allows %3")
                            .arg(i)
                            .arg(fields[i].bytes / bytes_per_row)
                            .arg(band_rows_max));

    QImage bitmap(int(width), int(height), QImage::Format_Grayscale8);
    if (bitmap.isNull())
        return fail(QStringLiteral("cannot allocate a %1 × %2 bitmap").arg(width).arg(height));
    bitmap.fill(255);
    const int padding_bits = int(bytes_per_row * 8 - width);
    const int padding_mask = (1 << padding_bits) - 1;
    for (const Field &field : fields) {
        const qint64 rows = field.bytes / bytes_per_row;
        for (qint64 r = 0; r < rows; ++r) {
            uchar *dots = bitmap.scanLine(int(field.first_row + r));
            for (qint64 b = 0; b < bytes_per_row; ++b) {
                const qsizetype at = 2 * (r * bytes_per_row + b);
                const int byte = hex_digit(field.hex[at]) * 16 + hex_digit(field.hex[at + 1]);
                if (b == bytes_per_row - 1 && (byte & padding_mask) != 0)
                    return fail(QStringLiteral("row %1 has set padding bits").arg(field.first_row + r));
                for (int bit = 0; bit < 8; ++bit) {
                    const qint64 x = b * 8 + bit;
                    if (x < width && (byte & (0x80 >> bit)))
                        dots[x] = 0;
                }
            }
        }
    }

    *out = settings;
    out->width = int(width);
    out->height = int(height);
    out->label_length = int(label_length);
    out->home_y = int(home_y);
    out->copies = int(copies);
    out->bytes_per_row = int(bytes_per_row);
    out->fields = int(fields.size());
    out->z64 = fields.first().z64;
    out->bitmap = bitmap;
    problem->clear();
    return true;
}

QImage threshold_to_dots(const QImage &image)
{
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            line[x] = line[x] < THRESHOLD ? 0 : 255;
    }
    return grey;
}

qint64 count_differing_dots(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    qint64 differing = 0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar *la = ga.constScanLine(y);
        const uchar *lb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x)
            differing += la[x] != lb[x];
    }
    return differing;
}
