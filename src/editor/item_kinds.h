#pragma once

#include "model/record_values.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class BaseDesignItem;

// The canvas tools: selecting, or placing one new item of a kind.
enum class Tool { Select, Text, Frame, Image, Barcode, QRCode };

// One kind of design item: everything the factory, the type dispatch, the
// tool column and the property routes need to know about it. A new kind is
// one row of the table plus its own files.
struct ItemKind {
    int type_id;              // the item's QGraphicsItem type
    const char *record_name;  // the record's "type" (from the model's kind table)
    std::optional<Tool> tool; // the tool that places it, if any
    const char *icon_file;    // tool icon under Assets/icons (empty without a tool)
    const char *tooltip;      // tool tooltip: the kind's display name
    // The item a record describes; throws NvxError for a value that cannot be converted.
    std::unique_ptr<BaseDesignItem> (*from_record)(const Record &record);
    // A new item with its defaults, as a tool places it (nullptr without a tool).
    std::unique_ptr<BaseDesignItem> (*create_new)();
    // Whether placing it with its tool opens its property dialog at once.
    bool opens_dialog_when_placed;
};

namespace item_kinds {

// Every kind, in the order of the tool column.
const std::vector<ItemKind> &all();
const ItemKind *by_type_id(int type_id);
const ItemKind *by_record_name(const std::string &name);
const ItemKind *by_tool(Tool tool);

// The item kind a record's "type" names, built from the record; nullptr for a
// record without a known type. Throws NvxError when a value cannot be converted.
std::unique_ptr<BaseDesignItem> create_from_record(const Record &record);

} // namespace item_kinds
