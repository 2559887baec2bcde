#pragma once

#include "core/record_values.h"

#include <QString>

class BaseDesignItem;

namespace item_factory {

// The item kind a record's "type" names, built from the record; nullptr for a
// record without a known type. Throws NvxError when a value cannot be converted.
BaseDesignItem *create_item_from_data(const Record &record);

// A new item with its defaults for a placing tool ("text", "frame", ...), or
// nullptr when the tool places nothing. `opens_dialog` tells whether the
// canvas opens the item's property dialog right after placing it.
BaseDesignItem *create_for_tool(const QString &tool, bool *opens_dialog);

} // namespace item_factory
