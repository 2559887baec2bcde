#pragma once

#include "output/order_table.h"

#include <QByteArray>

// The order table of a CSV text the test knows to be valid; a text that is
// not stops the test run with the reader's message.
OrderTable order_table_of(const QByteArray &csv);
