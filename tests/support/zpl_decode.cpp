#include "support/zpl_decode.h"

#include <QList>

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
    const QList<QByteArray> lines = program.chopped(1).split('\n');
    if (lines.size() != 7)
        return fail(QStringLiteral("%1 lines instead of 7").arg(lines.size()));

    qint64 width = 0, height = 0, copies = 0;
    if (lines[0] != "^XA")
        return fail(QStringLiteral("line 1 is not ^XA"));
    if (!parse_command(lines[1], "^PW", &width) || width < 1)
        return fail(QStringLiteral("line 2 is not ^PW{width}: %1").arg(QString::fromLatin1(lines[1])));
    if (!parse_command(lines[2], "^LL", &height) || height < 1)
        return fail(QStringLiteral("line 3 is not ^LL{height}: %1").arg(QString::fromLatin1(lines[2])));
    if (lines[3] != "^LH0,0")
        return fail(QStringLiteral("line 4 is not ^LH0,0"));
    if (!parse_command(lines[5], "^PQ", &copies) || copies < 1)
        return fail(QStringLiteral("line 6 is not ^PQ{copies}: %1").arg(QString::fromLatin1(lines[5])));
    if (lines[6] != "^XZ")
        return fail(QStringLiteral("line 7 is not ^XZ"));

    const qint64 bytes_per_row = (width + 7) / 8;
    const qint64 total_bytes = bytes_per_row * height;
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
    if (next_row != height)
        return fail(QStringLiteral("the fields hold %1 rows, ^LL%2").arg(next_row).arg(height));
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

    out->width = int(width);
    out->height = int(height);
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
