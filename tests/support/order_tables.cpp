#include "support/order_tables.h"

#include <QString>
#include <QtGlobal>

OrderTable order_table_of(const QByteArray &csv)
{
    QString problem;
    const std::optional<OrderTable> table = parse_order_table(csv, &problem);
    if (!table)
        qFatal("%s", qPrintable(problem));
    return *table;
}
