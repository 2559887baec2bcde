#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The production order of a workshop: a spreadsheet saved as CSV, one design
// printed per data row. Pure rules, no widgets: reading the file (UTF-8 or
// the Windows-1252 that spreadsheets save in Brazil, ';' or ','), the
// quantity of a row and the operator's choice of rows.

// One data row of an order file.
struct OrderRow {
    int line = 0;       // number of the file's line where the record starts (header is line 1; blank lines count)
    QStringList values; // one per column, in header order (missing trailing cells are empty strings)
};

struct OrderTable {
    QStringList columns;        // header names, trimmed, as written
    std::vector<OrderRow> rows; // blank lines skipped
    QChar separator;            // ';' or ','
    QString encoding;           // "UTF-8" or "Windows-1252"
    int quantity_column = -1;   // column "QTD" or "QUANTIDADE" (any case, accents ignored, trimmed), or -1
    int size_column = -1;       // column "TAMANHO" (same matching), or -1
    // The column whose name matches `name` case-insensitively (trimmed), or -1.
    int column(const QString &name) const;
};

constexpr qint64 MAX_ORDER_FILE_BYTES = 16 * 1024 * 1024;
constexpr int MAX_ORDER_COLUMNS = 256;
constexpr int MAX_ORDER_CELL_CHARS = 4096; // also bounds a record's line: longer is refused
constexpr int MAX_ORDER_ROWS = 100000;
constexpr int MAX_ORDER_QUANTITY = 999999;
// The longest physical line of an order file, in characters.
constexpr int MAX_ORDER_LINE_CHARS = 64 * 1024;
// The most cells of a table (rows × columns): every row holds one string per
// column, so a wide header over many short rows would take memory out of
// all proportion to the file.
constexpr int MAX_ORDER_CELLS = 4000000;
// The largest line number a row selection may name.
constexpr int MAX_ORDER_LINE_NUMBER = 999999;

// Parses CSV bytes (RFC 4180 quoting; CR LF, LF or CR line endings). The
// header is the first record that is not blank; blank records are skipped
// but counted for line numbers. Unquoted cells are trimmed, quoted ones kept
// as written except that a line break inside them becomes "\n". Trailing
// header cells without a name are dropped, as are empty cells past the last
// column. Text other than blanks after a field's closing quote is refused.
// On failure returns nothing and a Portuguese message in `problem` that names
// the line.
std::optional<OrderTable> parse_order_table(const QByteArray &bytes, QString *problem = nullptr);

// Reads the regular file at `path` (never a FIFO, device or folder; at most
// MAX_ORDER_FILE_BYTES) and parses it.
std::optional<OrderTable> read_order_table(const QString &path, QString *problem = nullptr);

// The row's quantity: an empty cell or no quantity column → 1; a whole number
// 0…MAX_ORDER_QUANTITY (blanks around allowed) → it; anything else → nothing,
// with the reason and the row's line in `problem`.
std::optional<int> row_quantity(const OrderTable &table, const OrderRow &row, QString *problem = nullptr);

// "2-40,45": file line numbers of the rows to print (ranges inclusive, "-" or
// "–", entries separated by commas, blanks allowed, empty entries ignored).
// Returns the sorted, de-duplicated set; nothing + problem on a text without
// entries, a bad number, a range whose end is below its start, or a number
// below 2 or above MAX_ORDER_LINE_NUMBER.
std::optional<QList<int>> parse_row_selection(const QString &text, QString *problem = nullptr);
