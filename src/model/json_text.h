#pragma once

#include "model/record_values.h"

#include <QByteArray>

// The three JSON text forms Norvix writes. All keep non-ASCII characters as
// themselves and write reals in their shortest round-trip form, a whole real
// keeping its ".0" (fixed notation for decimal exponents -4 to 15).
namespace json_text {

// Project file: 2-space indentation, ": " between key and value, keys in
// insertion order, "\n" line breaks, no line break after the last brace.
QByteArray indented(const Record &value);

// One line, ", " between elements and members, ": " between key and value.
QByteArray one_line(const Record &value);

// One line like one_line, with every object's keys sorted: equal designs give
// equal texts whatever order their keys were written in.
QByteArray canonical(const Record &value);

// The shortest text that reads back to the same double, as described above.
QByteArray format_real(double value);

} // namespace json_text
