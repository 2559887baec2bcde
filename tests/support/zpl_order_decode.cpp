#include "support/zpl_order_decode.h"

#include "support/zpl_decode.h"

#include <QList>

namespace {

bool number_at(const QByteArray &text, qsizetype *at, char end, qint64 *value)
{
    const qsizetype stop = end ? text.indexOf(end, *at) : text.size();
    if (stop <= *at)
        return false;
    bool ok = false;
    const QByteArray digits = text.mid(*at, stop - *at);
    if (digits.size() > 1 && digits.startsWith('0'))
        return false;
    *value = digits.toLongLong(&ok);
    if (!ok || *value < 0)
        return false;
    *at = stop;
    return true;
}

// The dots of `hex` (rows of `bytes_per_row` bytes) set to 0 in `image`
// from (x, y); false when they fall outside it or a padding bit is set.
bool add_dots(QImage &image, const QByteArray &hex, qint64 bytes_per_row, qint64 x, qint64 y, qint64 width_dots, QString *problem)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    const qint64 rows = bytes.size() / bytes_per_row;
    for (qint64 r = 0; r < rows; ++r)
        for (qint64 b = 0; b < bytes_per_row; ++b) {
            const uchar byte = uchar(bytes[r * bytes_per_row + b]);
            for (int bit = 0; bit < 8; ++bit) {
                if (!(byte & (0x80 >> bit)))
                    continue;
                const qint64 px = x + b * 8 + bit;
                const qint64 py = y + r;
                if (b * 8 + bit >= width_dots || px >= image.width() || py >= image.height()) {
                    *problem = QStringLiteral("a dot at %1,%2 lies outside the label").arg(px).arg(py);
                    return false;
                }
                image.scanLine(int(py))[px] = 0;
            }
        }
    return true;
}

} // namespace

bool decode_order_zpl(const QByteArray &program, OrderProgram *out, QString *problem)
{
    *out = {};
    if (!program.startsWith("~DG")) {
        // Full formats: seven-line programs one after another.
        QList<QByteArray> lines = program.split('\n');
        if (lines.isEmpty() || !lines.last().isEmpty()) {
            *problem = QStringLiteral("the program does not end with LF");
            return false;
        }
        lines.removeLast();
        qsizetype at = 0;
        while (at < lines.size()) {
            qsizetype end = at;
            while (end < lines.size() && lines[end] != "^XZ")
                ++end;
            if (end == lines.size()) {
                *problem = QStringLiteral("a format without ^XZ");
                return false;
            }
            QByteArray one;
            for (qsizetype i = at; i <= end; ++i)
                one += lines[i] + '\n';
            ZplProgram decoded;
            if (!decode_zpl(one, &decoded, problem))
                return false;
            out->formats.append({decoded.copies, decoded.bitmap, qsizetype(one.size())});
            at = end + 1;
        }
        return true;
    }

    const qsizetype first_end = program.indexOf('\n');
    const QByteArray download = program.left(first_end);
    qsizetype at = 3;
    const qsizetype comma = download.indexOf(',');
    if (first_end < 0 || comma < 0) {
        *problem = QStringLiteral("~DG line without its parameters");
        return false;
    }
    out->stored_graphic = true;
    out->graphic_name = download.mid(3, comma - 3);
    at = comma + 1;
    qint64 total = 0, graphic_bpr = 0;
    if (!number_at(download, &at, ',', &total) || !number_at(download, &(++at), ',', &graphic_bpr) || graphic_bpr == 0) {
        *problem = QStringLiteral("~DG line: bad byte counts");
        return false;
    }
    QByteArray graphic_hex;
    if (!decode_gfa_data(download.mid(at + 1), total, &graphic_hex, problem))
        return false;

    QList<QByteArray> lines = program.mid(first_end + 1).split('\n');
    if (lines.isEmpty() || !lines.last().isEmpty()) {
        *problem = QStringLiteral("the program does not end with LF");
        return false;
    }
    lines.removeLast();
    const QList<QByteArray> last{"^XA", "^ID" + out->graphic_name + "^FS", "^XZ"};
    if (lines.size() < 3 || lines.mid(lines.size() - 3) != last) {
        *problem = QStringLiteral("the program does not end by deleting the stored graphic");
        return false;
    }
    lines = lines.mid(0, lines.size() - 3);
    if (lines.size() % 7 != 0) {
        *problem = QStringLiteral("formats of the stored-graphic program are not seven lines each");
        return false;
    }
    for (qsizetype f = 0; f < lines.size(); f += 7) {
        qint64 width = 0, length = 0, copies = 0;
        qsizetype p = 3;
        if (lines[f] != "^XA" || !lines[f + 1].startsWith("^PW") || !number_at(lines[f + 1], &p, 0, &width)
            || !lines[f + 2].startsWith("^LL") || !number_at(lines[f + 2], &(p = 3), 0, &length) || lines[f + 3] != "^LH0,0"
            || !lines[f + 5].startsWith("^PQ") || !number_at(lines[f + 5], &(p = 3), 0, &copies) || copies < 1
            || lines[f + 6] != "^XZ") {
            *problem = QStringLiteral("format %1 is not ^XA/^PW/^LL/^LH0,0/fields/^PQ/^XZ").arg(f / 7 + 1);
            return false;
        }
        if (width * length <= 0 || total != graphic_bpr * length || graphic_bpr != (width + 7) / 8) {
            *problem = QStringLiteral("format %1: the stored graphic is not the label's size").arg(f / 7 + 1);
            return false;
        }
        QImage bitmap(int(width), int(length), QImage::Format_Grayscale8);
        bitmap.fill(255);
        const QByteArray &fields = lines[f + 4];
        const QByteArray recall = "^FO0,0^XG" + out->graphic_name + ",1,1^FS";
        if (!fields.startsWith(recall)) {
            *problem = QStringLiteral("format %1 does not recall the stored graphic first").arg(f / 7 + 1);
            return false;
        }
        if (!add_dots(bitmap, graphic_hex, graphic_bpr, 0, 0, width, problem))
            return false;
        qsizetype q = recall.size();
        while (q < fields.size()) {
            qint64 x = 0, y = 0, bytes = 0, again = 0, bpr = 0;
            if (fields.mid(q, 3) != "^FO" || !number_at(fields, &(q += 3), ',', &x) || !number_at(fields, &(++q), '^', &y)
                || fields.mid(q, 5) != "^GFA," || !number_at(fields, &(q += 5), ',', &bytes)
                || !number_at(fields, &(++q), ',', &again) || !number_at(fields, &(++q), ',', &bpr) || again != bytes || bpr == 0
                || bytes % bpr != 0) {
                *problem = QStringLiteral("format %1: a field that is not ^FO{x},{y}^GFA,{n},{n},{bpr},").arg(f / 7 + 1);
                return false;
            }
            const qsizetype end = fields.indexOf("^FS", q);
            QByteArray hex;
            if (end < 0 || !decode_gfa_data(fields.mid(q + 1, end - q - 1), bytes, &hex, problem))
                return false;
            if (!add_dots(bitmap, hex, bpr, x, y, bpr * 8, problem))
                return false;
            q = end + 3;
        }
        out->formats.append({int(copies), bitmap, qsizetype(fields.size())});
    }
    return true;
}
