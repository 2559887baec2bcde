#pragma once

#include "model/document.h"

#include <memory>
#include <vector>

// The design as the editor keeps it between changes: the configuration and
// the record of each design item, topmost first, shared with the item that
// wrote it. An item keeps handing out the same record while it stays as it
// is, so two states of one design compare mostly by identity: only the
// records of the items that changed in between are compared by value.
struct DesignRecords {
    using SharedRecord = std::shared_ptr<const Record>;

    LabelConfig config;
    std::vector<SharedRecord> items;

    // A copy of the design that shares nothing with these records.
    Document to_document() const;

    // As Document::operator==: records compare key by key, whatever the order of their keys.
    bool operator==(const DesignRecords &other) const;
    bool operator!=(const DesignRecords &other) const { return !(*this == other); }

    // Whether both designs give the same json_text::canonical text of their
    // Document::to_dict (a whole real and an integer of the same value
    // differ there, and so do 0.0 and -0.0), without writing either text.
    bool same_text(const DesignRecords &other) const;
};
