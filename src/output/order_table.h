#pragma once

// Placeholder of the order table's interface; the reader itself comes with its own change.
#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct OrderRow {
    int line = 0;
    QStringList values;
};
struct OrderTable {
    QStringList columns;
    std::vector<OrderRow> rows;
    QChar separator;
    QString encoding;
    int quantity_column = -1;
    int size_column = -1;
    int column(const QString &name) const;
};
constexpr qint64 MAX_ORDER_FILE_BYTES = 16 * 1024 * 1024;
constexpr int MAX_ORDER_COLUMNS = 256;
constexpr int MAX_ORDER_CELL_CHARS = 4096;
constexpr int MAX_ORDER_ROWS = 100000;
constexpr int MAX_ORDER_QUANTITY = 999999;
std::optional<OrderTable> parse_order_table(const QByteArray &bytes, QString *problem = nullptr);
std::optional<OrderTable> read_order_table(const QString &path, QString *problem = nullptr);
std::optional<int> row_quantity(const OrderTable &table, const OrderRow &row, QString *problem = nullptr);
std::optional<QList<int>> parse_row_selection(const QString &text, QString *problem = nullptr);
