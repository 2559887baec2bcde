#include "output/order_table.h"

#include "base/file_errors.h"
#include "base/regular_file.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace {

const QByteArray UTF8_BOM("\xEF\xBB\xBF");

// Characters of a cell or a stray text that a message quotes.
constexpr int SHOWN_CHARS = 40;

std::nullopt_t fail(QString *problem, const QString &message)
{
    if (problem)
        *problem = message;
    return std::nullopt;
}

QString at_line(int line, const QString &message) { return QStringLiteral("Linha %1: %2").arg(QString::number(line), message); }

// A value as a message quotes it: on one line, long values cut short.
QString shown(QString value)
{
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (value.size() > SHOWN_CHARS)
        value = value.left(SHOWN_CHARS - 1) + QChar(0x2026);
    return value;
}

// The line of the byte at `position`, counting CR LF, LF and CR as one break each.
int line_of_byte(const QByteArray &bytes, qsizetype position)
{
    int line = 1;
    for (qsizetype i = 0; i < position; ++i) {
        if (bytes.at(i) == '\n' || (bytes.at(i) == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n')))
            ++line;
    }
    return line;
}

// The index of the first byte that does not begin a well-formed UTF-8
// sequence (overlong forms, surrogates and code points above U+10FFFF are
// malformed), or -1 when all of `bytes` is UTF-8.
qsizetype invalid_utf8_at(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            smallest = 0x10000;
        } else {
            return i;
        }
        if (i + length > size)
            return i;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

// Windows-1252: Latin-1 except for 0x80–0x9F, where it puts typographic
// marks. Its five unassigned bytes keep their C1 code points, as Windows does.
QString from_windows_1252(const QByteArray &bytes)
{
    static const char16_t HIGH[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = (value >= 0x80 && value < 0xA0) ? QChar(HIGH[value - 0x80]) : QChar(char16_t(value));
    }
    return text;
}

struct Decoded {
    QString text;
    QString encoding;
};

std::optional<Decoded> decode(const QByteArray &bytes, QString *problem)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return fail(problem, QStringLiteral("O arquivo está em UTF-16 (\"texto Unicode\"), não em CSV; salve a planilha como CSV "
                                            "separado por ponto e vírgula ou CSV UTF-8."));
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        return fail(problem, QStringLiteral("O arquivo não parece ser uma tabela de texto (CSV): a linha %1 contém bytes nulos, "
                                            "próprios de arquivos binários.")
                                 .arg(line_of_byte(bytes, nul)));
    const bool bom = bytes.startsWith(UTF8_BOM);
    const QByteArrayView body = QByteArrayView(bytes).sliced(bom ? UTF8_BOM.size() : 0);
    const qsizetype invalid = invalid_utf8_at(body);
    if (invalid < 0)
        return Decoded{QString::fromUtf8(body), QStringLiteral("UTF-8")};
    // A file that announces UTF-8 and breaks it is damaged; read as
    // Windows-1252 its accents would come out wrong without a word.
    if (bom)
        return fail(problem, at_line(line_of_byte(bytes, invalid + UTF8_BOM.size()),
                                     QStringLiteral("o arquivo começa com a marca de UTF-8, mas esta linha tem bytes que não "
                                                    "são UTF-8 válido. Salve a planilha de novo como CSV UTF-8.")));
    return Decoded{from_windows_1252(bytes), QStringLiteral("Windows-1252")};
}

bool is_line_break(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// The separator of the header: of ';' and ',' outside quotes, the one that
// occurs more; ';' on a tie and when neither occurs. Lines of nothing but
// blanks and separators before the header are passed over.
QChar detect_separator(const QString &text)
{
    qsizetype semicolons = 0;
    qsizetype commas = 0;
    bool record_has_text = false;
    bool field_has_text = false;
    bool in_quotes = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (in_quotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < size && text.at(i + 1) == QLatin1Char('"'))
                    ++i;
                else
                    in_quotes = false;
            } else if (!c.isSpace()) {
                record_has_text = true;
            }
            continue;
        }
        if (is_line_break(c)) {
            if (record_has_text)
                break;
            semicolons = commas = 0;
            field_has_text = false;
        } else if (c == QLatin1Char(';') || c == QLatin1Char(',')) {
            ++(c == QLatin1Char(';') ? semicolons : commas);
            field_has_text = false;
        } else if (c == QLatin1Char('"') && !field_has_text) {
            in_quotes = true;
            field_has_text = true;
        } else if (!c.isSpace()) {
            record_has_text = field_has_text = true;
        }
    }
    return commas > semicolons ? QLatin1Char(',') : QLatin1Char(';');
}

// Reads the records of a CSV text one at a time, keeping count of the
// physical lines.
class RecordReader {
public:
    enum class Step { Record, End, Failed, TooManyCells };

    RecordReader(const QString &text, QChar separator) : _text(text), _separator(separator) {}

    // The next record's cells and the line it starts on. At most `kept` cells
    // are kept; an empty cell after them is dropped, any other stops with
    // TooManyCells (see overflow_column and overflow_value).
    Step next(int kept, QStringList &cells, int &start_line, QString *problem);

    int overflow_column() const { return _overflow_column; }
    const QString &overflow_value() const { return _overflow_value; }

private:
    QString stray_text(qsizetype from) const;

    const QString &_text;
    QChar _separator;
    qsizetype _at = 0;
    qsizetype _line_start = 0;
    int _line = 1;
    int _overflow_column = 0;
    QString _overflow_value;
};

QString RecordReader::stray_text(qsizetype from) const
{
    qsizetype end = from;
    while (end < _text.size() && end - from <= SHOWN_CHARS && _text.at(end) != _separator && !is_line_break(_text.at(end)))
        ++end;
    return shown(_text.mid(from, end - from).trimmed());
}

RecordReader::Step RecordReader::next(int kept, QStringList &cells, int &start_line, QString *problem)
{
    cells.clear();
    const qsizetype size = _text.size();
    if (_at >= size)
        return Step::End;
    start_line = _line;
    QString field;
    bool field_has_text = false;
    bool quoted = false;
    bool in_quotes = false;
    bool after_quote = false;
    int quote_line = 0;
    int column = 0;

    const auto too_long = [&] {
        fail(problem,
             quoted
                 ? at_line(start_line, QStringLiteral("a célula %1, entre aspas desde a linha %2, passa de %3 "
                                                      "caracteres; confira se a aspa que a abre se fecha.")
                                           .arg(column + 1)
                                           .arg(quote_line)
                                           .arg(MAX_ORDER_CELL_CHARS))
                 : at_line(start_line,
                           QStringLiteral("a célula %1 tem mais de %2 caracteres.").arg(column + 1).arg(MAX_ORDER_CELL_CHARS)));
        return Step::Failed;
    };
    // Ends the field; Record when the record may go on.
    const auto end_field = [&] {
        const QString value = quoted ? field : field.trimmed();
        if (value.size() > MAX_ORDER_CELL_CHARS)
            return too_long();
        ++column;
        if (cells.size() < kept) {
            cells.append(value);
        } else if (!value.isEmpty()) {
            _overflow_column = column;
            _overflow_value = value;
            return Step::TooManyCells;
        }
        field.clear();
        field_has_text = quoted = after_quote = false;
        return Step::Record;
    };

    while (_at < size) {
        const QChar c = _text.at(_at);
        if (is_line_break(c)) {
            _at += (c == QLatin1Char('\r') && _at + 1 < size && _text.at(_at + 1) == QLatin1Char('\n')) ? 2 : 1;
            ++_line;
            _line_start = _at;
            if (!in_quotes)
                return end_field();
            field += QLatin1Char('\n');
            if (field.size() > MAX_ORDER_CELL_CHARS)
                return too_long();
            continue;
        }
        if (_at - _line_start >= MAX_ORDER_LINE_CHARS) {
            fail(problem, at_line(_line, QStringLiteral("a linha passa de %1 caracteres; isto não parece uma tabela de pedido.")
                                             .arg(MAX_ORDER_LINE_CHARS)));
            return Step::Failed;
        }
        ++_at;
        if (in_quotes) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (_at < size && _text.at(_at) == QLatin1Char('"')) {
                field += _text.at(_at++);
            } else {
                in_quotes = false;
                after_quote = true;
            }
            if (field.size() > MAX_ORDER_CELL_CHARS)
                return too_long();
        } else if (c == _separator) {
            const Step step = end_field();
            if (step != Step::Record)
                return step;
        } else if (after_quote) {
            if (!c.isSpace()) {
                fail(problem,
                     at_line(_line, QStringLiteral("a célula %1 tem \"%2\" depois da aspa que a fecha. Numa célula entre "
                                                   "aspas, cada aspa do texto se escreve dobrada (\"\").")
                                        .arg(QString::number(column + 1), stray_text(_at - 1))));
                return Step::Failed;
            }
        } else if (c == QLatin1Char('"') && !field_has_text) {
            in_quotes = quoted = true;
            field.clear();
            quote_line = _line;
        } else {
            field += c;
            field_has_text = field_has_text || !c.isSpace();
        }
    }
    if (in_quotes) {
        fail(problem,
             at_line(start_line, QStringLiteral("a aspa aberta na linha %1 não se fecha até o fim do arquivo.").arg(quote_line)));
        return Step::Failed;
    }
    return end_field();
}

bool is_blank(const QStringList &cells)
{
    return std::all_of(cells.cbegin(), cells.cend(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
}

// A header name as the quantity and size columns are matched: trimmed,
// accents dropped, in capitals.
QString role_key(const QString &name)
{
    const QString decomposed = name.trimmed().normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            key += c;
    }
    return key.toUpper();
}

// Checks the header's names and finds the quantity and size columns.
bool read_header(OrderTable &table, QStringList names, int line, QString *problem)
{
    for (QString &name : names)
        name = name.trimmed();
    while (!names.isEmpty() && names.constLast().isEmpty())
        names.removeLast();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).isEmpty()) {
            fail(problem, at_line(line, QStringLiteral("a coluna %1 do cabeçalho não tem nome.").arg(i + 1)));
            return false;
        }
        for (int j = 0; j < i; ++j) {
            if (names.at(i).compare(names.at(j), Qt::CaseInsensitive) == 0) {
                fail(problem, at_line(line, QStringLiteral("a coluna \"%1\" aparece duas vezes no cabeçalho (colunas %2 e %3).")
                                                .arg(shown(names.at(i)), QString::number(j + 1), QString::number(i + 1))));
                return false;
            }
        }
    }
    const auto find_role = [&](int &role, const QString &what, const QStringList &keys) {
        for (int i = 0; i < names.size(); ++i) {
            if (!keys.contains(role_key(names.at(i))))
                continue;
            if (role >= 0) {
                fail(problem, at_line(line, QStringLiteral("o cabeçalho tem duas colunas de %1, \"%2\" e \"%3\"; deixe só uma.")
                                                .arg(what, names.at(role), names.at(i))));
                return false;
            }
            role = i;
        }
        return true;
    };
    if (!find_role(table.quantity_column, QStringLiteral("quantidade"), {QStringLiteral("QTD"), QStringLiteral("QUANTIDADE")})
        || !find_role(table.size_column, QStringLiteral("tamanho"), {QStringLiteral("TAMANHO")}))
        return false;
    table.columns = names;
    return true;
}

// A whole number of ASCII digits up to `largest`; nothing for any other text
// (an empty one, signs, decimals) or a larger number.
std::optional<int> whole_number(const QString &text, int largest)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > largest)
            return std::nullopt;
    }
    return int(value);
}

std::optional<int> selected_line(const QString &text, QString *problem)
{
    const QString number = text.trimmed();
    const bool digits = !number.isEmpty() && std::all_of(number.cbegin(), number.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!digits)
        return fail(
            problem,
            QStringLiteral("\"%1\" não é um número de linha; escreva números e intervalos como \"2-40,45\".").arg(shown(number)));
    const std::optional<int> line = whole_number(number, MAX_ORDER_LINE_NUMBER);
    if (!line)
        return fail(problem, QStringLiteral("A linha %1 passa do máximo de %2.").arg(shown(number)).arg(MAX_ORDER_LINE_NUMBER));
    if (*line < 2)
        return fail(
            problem,
            QStringLiteral("A linha %1 não pode ser impressa: a linha 1 é o cabeçalho e os dados começam na 2.").arg(*line));
    return line;
}

} // namespace

int OrderTable::column(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<OrderTable> parse_order_table(const QByteArray &bytes, QString *problem)
{
    const std::optional<Decoded> decoded = decode(bytes, problem);
    if (!decoded)
        return std::nullopt;
    OrderTable table;
    table.encoding = decoded->encoding;
    table.separator = detect_separator(decoded->text);
    RecordReader reader(decoded->text, table.separator);
    QStringList cells;
    int line = 0;

    for (;;) {
        const RecordReader::Step step = reader.next(MAX_ORDER_COLUMNS, cells, line, problem);
        if (step == RecordReader::Step::End)
            return fail(problem, QStringLiteral("O arquivo não tem cabeçalho: está vazio ou só tem linhas em branco."));
        if (step == RecordReader::Step::Failed)
            return std::nullopt;
        if (step == RecordReader::Step::TooManyCells)
            return fail(problem, at_line(line, QStringLiteral("o cabeçalho tem mais de %1 colunas.").arg(MAX_ORDER_COLUMNS)));
        if (!is_blank(cells))
            break;
    }
    if (!read_header(table, cells, line, problem))
        return std::nullopt;

    const int width = int(table.columns.size());
    for (;;) {
        const RecordReader::Step step = reader.next(width, cells, line, problem);
        if (step == RecordReader::Step::End)
            break;
        if (step == RecordReader::Step::Failed)
            return std::nullopt;
        if (step == RecordReader::Step::TooManyCells)
            return fail(problem,
                        at_line(line, QStringLiteral("a linha tem mais células que as %1 colunas do cabeçalho (a célula %2 "
                                                     "tem \"%3\").")
                                          .arg(QString::number(width), QString::number(reader.overflow_column()),
                                               shown(reader.overflow_value()))));
        if (is_blank(cells))
            continue;
        if (table.rows.size() >= std::size_t(MAX_ORDER_ROWS))
            return fail(problem, at_line(line, QStringLiteral("o pedido passa de %1 linhas de dados.").arg(MAX_ORDER_ROWS)));
        if (qint64(table.rows.size() + 1) * width > MAX_ORDER_CELLS)
            return fail(problem, at_line(line, QStringLiteral("o pedido passa de %1 células (linhas × colunas); divida-o em "
                                                              "arquivos menores.")
                                                   .arg(MAX_ORDER_CELLS)));
        while (cells.size() < width)
            cells.append(QString());
        table.rows.push_back(OrderRow{line, cells});
    }
    return table;
}

std::optional<OrderTable> read_order_table(const QString &path, QString *problem)
{
    const QString shown_path = QDir::toNativeSeparators(path);
    regular_file::Failure failure{};
    const std::optional<QByteArray> bytes = regular_file::read(path, MAX_ORDER_FILE_BYTES, &failure);
    if (bytes)
        return parse_order_table(*bytes, problem);
    const auto reading = [&](const QString &reason) {
        return fail(problem, QStringLiteral("Falha ao ler \"%1\": %2").arg(shown_path, reason));
    };
    switch (failure.refusal) {
    case regular_file::Refusal::Missing:
        return fail(problem, QStringLiteral("Arquivo não encontrado: \"%1\"").arg(shown_path));
    case regular_file::Refusal::NotRegular: {
        const QString kind = file_errors::special_kind(path);
        return reading(QStringLiteral("o caminho %1, não uma tabela de pedido.")
                           .arg(kind.isNull() ? QStringLiteral("não é um arquivo comum") : kind));
    }
    case regular_file::Refusal::TooLarge:
        return reading(QStringLiteral("o arquivo tem mais de %1 MiB, grande demais para uma tabela de pedido.")
                           .arg(MAX_ORDER_FILE_BYTES / (1024 * 1024)));
    case regular_file::Refusal::Unreadable:
        break;
    }
    return reading(file_errors::describe(failure.error_number));
}

std::optional<int> row_quantity(const OrderTable &table, const OrderRow &row, QString *problem)
{
    const int column = table.quantity_column;
    if (column < 0 || column >= row.values.size())
        return 1;
    const QString text = row.values.at(column).trimmed();
    if (text.isEmpty())
        return 1;
    const std::optional<int> quantity = whole_number(text, MAX_ORDER_QUANTITY);
    if (!quantity)
        return fail(problem, at_line(row.line, QStringLiteral("a quantidade deve ser um número inteiro de 0 a %1, não \"%2\".")
                                                   .arg(QString::number(MAX_ORDER_QUANTITY), shown(text))));
    return quantity;
}

std::optional<QList<int>> parse_row_selection(const QString &text, QString *problem)
{
    std::vector<bool> chosen(std::size_t(MAX_ORDER_LINE_NUMBER) + 1, false);
    bool any = false;
    for (const QString &raw : text.split(QLatin1Char(','))) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        any = true;
        const qsizetype dash = std::max(entry.indexOf(QLatin1Char('-')), entry.indexOf(QChar(0x2013)));
        if (dash < 0) {
            const std::optional<int> line = selected_line(entry, problem);
            if (!line)
                return std::nullopt;
            chosen[std::size_t(*line)] = true;
            continue;
        }
        const std::optional<int> first = selected_line(entry.left(dash), problem);
        if (!first)
            return std::nullopt;
        const std::optional<int> last = selected_line(entry.mid(dash + 1), problem);
        if (!last)
            return std::nullopt;
        if (*last < *first)
            return fail(problem, QStringLiteral("No intervalo \"%1\", o fim (%2) é menor que o início (%3).")
                                     .arg(shown(entry), QString::number(*last), QString::number(*first)));
        std::fill(chosen.begin() + *first, chosen.begin() + *last + 1, true);
    }
    if (!any)
        return fail(problem, QStringLiteral("Informe as linhas a imprimir, por exemplo \"2-40,45\"."));
    QList<int> lines;
    for (int line = 2; line <= MAX_ORDER_LINE_NUMBER; ++line) {
        if (chosen[std::size_t(line)])
            lines.append(line);
    }
    return lines;
}
