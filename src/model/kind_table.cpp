#include "model/kind_table.h"

using namespace record_values;

namespace {

RecordKey integer(const char *name, int value) { return {name, KeyValue::Integer, value}; }
RecordKey truth(const char *name, bool value) { return {name, KeyValue::TruthValue, value}; }

RecordKey text(const char *name, const char *value, int max_chars = 0)
{
    RecordKey key{name, KeyValue::Text, value};
    key.max_size = max_chars;
    return key;
}

RecordKey real_within(const char *name, double value, double low, double high)
{
    RecordKey key{name, KeyValue::Real, value};
    key.low = low;
    key.high = high;
    return key;
}

RecordKey list(const char *name, int max_entries)
{
    RecordKey key{name, KeyValue::List, Record::array()};
    key.max_size = max_entries;
    return key;
}

RecordKey coordinate(const char *name) { return real_within(name, 0.0, -MAX_COORDINATE, MAX_COORDINATE); }

// A width or height in scene units: above 0.
RecordKey item_size(const char *name, double value)
{
    RecordKey key = real_within(name, value, 0.0, MAX_ITEM_SIZE);
    key.low_included = false;
    return key;
}

RecordKey font_family(const char *name)
{
    RecordKey key = text(name, "");
    key.font_family = true;
    return key;
}

// A font size: a smaller one is raised to 1 point (to 8 for the upper-case
// content roles), a larger one than MAX_FONT_POINTS refused.
RecordKey font_size(const char *name)
{
    RecordKey key = integer(name, 12);
    key.low = 1;
    key.below = Beyond::Clamped;
    key.high = MAX_FONT_POINTS;
    return key;
}

RecordKey rotation() { return integer("rotation", 0); }
RecordKey custom_role() { return text("custom_role", ""); }
RecordKey custom_sequence() { return integer("custom_sequence", 0); }

// The constant line spacing that every kind but the text writes.
RecordKey written_line_spacing()
{
    RecordKey key{"line_spacing", KeyValue::Real, 0.8};
    key.written_only = true;
    return key;
}

// A frame line: a thinner one is drawn 0.1 wide; values past ±MAX_LINE_WIDTH
// are refused.
RecordKey line_width(const char *name)
{
    RecordKey key = real_within(name, 1.0, 0.1, MAX_LINE_WIDTH);
    key.below = Beyond::Clamped;
    return key;
}

RecordKey text_line_spacing()
{
    RecordKey key = real_within("line_spacing", 0.8, 0.7, 1.0);
    key.below = Beyond::Clamped;
    key.above = Beyond::Clamped;
    return key;
}

std::vector<KindRow> make_rows()
{
    std::vector<KindRow> rows;
    rows.push_back({Kind::Text,
                    "text",
                    "Texto",
                    {coordinate("x"), coordinate("y"), text("text", "Texto", MAX_TEXT_CHARS), font_family("font_family"),
                     font_size("font_size"), truth("bold", false), truth("italic", false), truth("underline", false), rotation(),
                     text_line_spacing(), text("text_alignment", "center"), custom_role(), custom_sequence()}});
    rows.push_back({Kind::Frame,
                    "frame",
                    "Moldura",
                    {coordinate("x"), coordinate("y"), item_size("w", 180.0), item_size("h", 80.0), line_width("line_width_h"),
                     line_width("line_width_v"), rotation(), written_line_spacing(), custom_role()}});
    rows.push_back({Kind::Image,
                    "image",
                    "Imagem",
                    {coordinate("x"), coordinate("y"), item_size("w", 120.0), item_size("h", 80.0), text("path", ""),
                     truth("keep_ratio", true), rotation(), written_line_spacing(), custom_role()}});
    // The default EAN-13 value is written with its check digit.
    rows.push_back({Kind::Barcode,
                    "barcode",
                    "Código de Barras",
                    {coordinate("x"), coordinate("y"), item_size("w", 220.0), item_size("h", 90.0),
                     text("value", "1234567890128"), truth("show_text", true), rotation(), written_line_spacing(), custom_role(),
                     text("barcode_kind", "EAN13"), font_family("text_font_family"), font_size("text_font_size"),
                     truth("text_bold", false), truth("text_italic", false), truth("text_underline", false)}});
    rows.push_back({Kind::QRCode,
                    "qrcode",
                    "QR Code",
                    {coordinate("x"), coordinate("y"), item_size("w", 120.0), item_size("h", 120.0),
                     text("value", "https://www.example.com"), rotation(), written_line_spacing(), custom_role()}});
    // An empty group is as wide as its minimum width (26.58125 mm) and as
    // high as one symbol (4.91625 mm), in scene units; a smaller w or h is
    // raised to what its symbols need.
    rows.push_back({Kind::LaundrySymbols,
                    "laundry_symbols",
                    "Símbolos de Cuidados",
                    {coordinate("x"), coordinate("y"), item_size("w", 100.477125), item_size("h", 18.583425), rotation(),
                     written_line_spacing(), custom_role(), custom_sequence(), real_within("spacing_mm", 0.5, 0.0, MAX_SYMBOL_MM),
                     [] {
                         RecordKey key = real_within("symbol_width_mm", 4.91625, 0.0, MAX_SYMBOL_MM);
                         key.low_included = false;
                         return key;
                     }(),
                     real_within("min_group_width_mm", 26.58125, 0.0, MAX_LABEL_MM),
                     real_within("row_gap_mm", 5.5, 0.0, MAX_SYMBOL_MM), list("row_layout_counts", MAX_GROUP_SYMBOLS),
                     text("row_alignment", "center"), list("symbol_paths", MAX_GROUP_SYMBOLS)}});
    return rows;
}

} // namespace

namespace kind_table {

const std::vector<KindRow> &all()
{
    static const std::vector<KindRow> rows = make_rows();
    return rows;
}

const KindRow &row(Kind kind)
{
    for (const KindRow &row : all())
        if (row.kind == kind)
            return row;
    return all().front(); // every Kind has a row; the kind table test holds them together
}

const KindRow *by_record_name(const std::string &name)
{
    for (const KindRow &row : all())
        if (name == row.record_name)
            return &row;
    return nullptr;
}

bool is_kind(const Record &record, Kind kind)
{
    if (!record.is_object())
        return false;
    const auto type = record.find("type");
    return type != record.end() && type->is_string() && type->get_ref<const std::string &>() == row(kind).record_name;
}

const RecordKey *key(const KindRow &kind, const std::string &name)
{
    for (const RecordKey &key : kind.keys)
        if (name == key.name)
            return &key;
    return nullptr;
}

Record default_record(const KindRow &kind, const QString &font_family)
{
    Record record = Record::object();
    record["type"] = kind.record_name;
    for (const RecordKey &key : kind.keys)
        record[key.name] = key.font_family ? Record(font_family.toStdString()) : key.default_value;
    return record;
}

} // namespace kind_table
