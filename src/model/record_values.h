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

// A finite number, a truth value, or a text that spells a finite number.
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

// Limits on what a record may hold for positions and sizes. No real label
// comes near them (the largest label is 1000 x 1000 mm, 3,780 scene units a
// side), but they keep a hostile file's values far from where painting and
// layout would overflow integers or allocate without bound.
inline constexpr double MAX_COORDINATE = 1.0e6; // |x|, |y|, scene units (about 264 m)
inline constexpr double MAX_ITEM_SIZE = 1.0e5;  // w, h, scene units (about 26 m)
inline constexpr double MAX_LINE_WIDTH = 1.0e4; // frame lines, scene units (Qt's pens stop at 32,768)
inline constexpr double MAX_LABEL_MM = 1.0e4;   // label sizes, margins and gaps, millimetres (10 m)
inline constexpr int MAX_COLUMNS = 1000;
inline constexpr int MAX_FONT_POINTS = 5000;
// A label's text block is a few hundred characters; laying out millions
// would take minutes.
inline constexpr int MAX_TEXT_CHARS = 10000;
// Items of one design: no label comes near, and 10,000 open and print in a
// few seconds.
inline constexpr int MAX_DESIGN_ITEMS = 10000;
// Symbols of one care-symbol group (a care label holds fewer than twenty),
// and the entries of its row counts.
inline constexpr int MAX_GROUP_SYMBOLS = 100;
// A care symbol's side, the gap between symbols and the row pitch,
// millimetres. With MAX_GROUP_SYMBOLS symbols the group's size stays within
// MAX_ITEM_SIZE.
inline constexpr double MAX_SYMBOL_MM = 100.0;

// As real_or, and the value must lie in [low, high].
double real_within_or(const Record &record, const char *key, double fallback, double low, double high);
// As real_or, and the value must lie in (0, high].
double positive_real_or(const Record &record, const char *key, double fallback, double high);
// As int_or, and the value must not exceed `high`.
int int_at_most_or(const Record &record, const char *key, int fallback, int high);

// As text_or, and the text must not be longer than `max_chars` UTF-16 units.
QString text_at_most_or(const Record &record, const char *key, const QString &fallback, int max_chars);

// The list at `key`, or nullptr when the key is missing; fails when the value
// is no list or has more than `max_entries` entries.
const Record *list_at_most(const Record &record, const char *key, int max_entries);

// A position in scene units: within ±MAX_COORDINATE.
double coordinate_or(const Record &record, const char *key, double fallback);
// A width or height in scene units: above 0, at most MAX_ITEM_SIZE.
double item_size_or(const Record &record, const char *key, double fallback);

// Key/value equality that ignores the order of keys (numbers compare by value).
bool equal_ignoring_key_order(const Record &a, const Record &b);

} // namespace record_values
