#pragma once

#include "model/record_values.h"

#include <QString>

#include <limits>
#include <string>
#include <vector>

// The kinds of design item as records know them, without widgets: the name a
// record's "type" holds, the name the operator reads, and the keys a record
// of the kind is written with, in order, with their defaults and bounds.
// The editor adds its own side of each kind (graphics type, tool, icon,
// factory) in editor/item_kinds.

enum class Kind { Text, Frame, Image, Barcode, QRCode, LaundrySymbols };

// How a key's value is read (record_values' conversions).
enum class KeyValue { Integer, Real, TruthValue, Text, List };

// What a value beyond one of a key's bounds becomes when a record is read.
enum class Beyond {
    Refused, // the record cannot be read
    Clamped, // the value is brought to the bound
};

inline constexpr double UNBOUNDED = std::numeric_limits<double>::infinity();

struct RecordKey {
    const char *name;
    KeyValue value;
    // The value a new item writes. The font-family keys hold the empty text
    // here: a new item takes the application's font (see default_record).
    Record default_value;
    // Numbers: the range a value is kept in, and what a value beyond it becomes.
    double low = -UNBOUNDED;
    Beyond below = Beyond::Refused;
    bool low_included = true;
    double high = UNBOUNDED;
    Beyond above = Beyond::Refused;
    // Texts: most characters (UTF-16 units); lists: most entries. Longer is
    // refused; 0 means no limit.
    int max_size = 0;
    // The default is the application's font family.
    bool font_family = false;
    // Written for the record's shape and never read back (the frame's,
    // image's, … constant line spacing).
    bool written_only = false;
};

struct KindRow {
    Kind kind;
    const char *record_name;  // the record's "type"
    const char *display_name; // what the operator reads (tool tooltips)
    // Every key after "type", in the order records are written.
    std::vector<RecordKey> keys;
};

namespace kind_table {

// Every kind, in the order of the tool column.
const std::vector<KindRow> &all();
const KindRow &row(Kind kind);
// nullptr for a name that is no kind's.
const KindRow *by_record_name(const std::string &name);

// Whether `record` is an object whose "type" names `kind`.
bool is_kind(const Record &record, Kind kind);

// The key of `kind` named `name`, or nullptr.
const RecordKey *key(const KindRow &kind, const std::string &name);

// The record a new item of the kind writes: "type", then every key with its
// default, `font_family` for the font-family keys.
Record default_record(const KindRow &kind, const QString &font_family);

} // namespace kind_table
