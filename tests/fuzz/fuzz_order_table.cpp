// libFuzzer target: the order-table reader. Every input is parsed; what
// parses must hold together (each row as wide as the header, lines rising,
// the quantity and size columns inside the table), and reading a row's
// quantity never fails outside its words.
#include "output/order_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "order table: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString problem;
    const std::optional<OrderTable> table = parse_order_table(bytes, &problem);
    if (!table) {
        if (problem.isEmpty())
            fail("refused without a message");
        return 0;
    }
    const qsizetype columns = table->columns.size();
    if (columns < 1 || columns > MAX_ORDER_COLUMNS || qsizetype(table->rows.size()) > MAX_ORDER_ROWS)
        fail("table outside its bounds");
    if (table->quantity_column >= columns || table->size_column >= columns)
        fail("quantity or size column outside the header");
    int line = 1;
    for (const OrderRow &row : table->rows) {
        if (row.values.size() != columns)
            fail("a row not as wide as the header");
        if (row.line <= line)
            fail("line numbers that do not rise");
        line = row.line;
        for (const QString &value : row.values)
            if (value.size() > MAX_ORDER_CELL_CHARS)
                fail("a cell longer than allowed");
        QString why;
        if (!row_quantity(*table, row, &why) && why.isEmpty())
            fail("a quantity refused without a message");
    }
    return 0;
}
