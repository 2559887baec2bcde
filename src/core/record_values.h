#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// An item record or configuration object: a flat key/value object whose
// keys keep the order in which they were written.
using Record = nlohmann::ordered_json;

// Conversion of record values by the rules every record shares. Each
// conversion throws NvxError naming the key when the value cannot be
// converted; a missing key is the caller's business (see the *_or helpers).
namespace record_values {

// A real is truncated toward zero, a text must spell a whole number
// (surrounding white space allowed), a truth value counts as 0 or 1.
int to_int(const Record &value, const char *key);

// A number, a truth value, or a text that spells a finite number.
double to_real(const Record &value, const char *key);

// false, null, 0, an empty text, array or object are false; anything
// else is true (also the text "false").
bool to_bool(const Record &value);

// A text stands as it is; null is empty; numbers and truth values are
// written out. Arrays and objects cannot be texts.
QString to_text(const Record &value, const char *key);

// Value of `key` in `record`, or `fallback` when the key is missing.
int int_or(const Record &record, const char *key, int fallback);
double real_or(const Record &record, const char *key, double fallback);
bool bool_or(const Record &record, const char *key, bool fallback);
QString text_or(const Record &record, const char *key, const QString &fallback);
// A managed-block number: an integer, where an empty text or null means 0.
int sequence_or(const Record &record, int fallback);

// Key/value equality that ignores the order of keys (numbers compare by value).
bool equal_ignoring_key_order(const Record &a, const Record &b);

} // namespace record_values
