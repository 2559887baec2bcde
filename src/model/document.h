#pragma once

#include "model/record_values.h"

#include <vector>

// Geometry of one label and of the row of labels across the printer's media.
struct LabelConfig {
    double width_mm = 100.0;
    double height_mm = 60.0;
    int columns = 1;
    double margin_left_mm = 0.0;
    double margin_right_mm = 0.0;
    double column_spacing_mm = 0.0;
    bool duplex_mode = false;
    double seam_margin_mm = 0.0;

    // The eight fields, in field order.
    Record to_dict() const;
    // Missing keys keep their defaults; a value that cannot be converted throws NvxError.
    static LabelConfig from_dict(const Record &values);

    bool operator==(const LabelConfig &other) const;
    bool operator!=(const LabelConfig &other) const { return !(*this == other); }
};

// One label design: its geometry and one record per design item, topmost first.
struct Document {
    LabelConfig config;
    std::vector<Record> items;

    Record to_dict() const;
    // "config" missing means all defaults, "items" missing means none. Records
    // are taken as they are; throws NvxError on a bad configuration.
    static Document from_dict(const Record &values);
    // As above, taking the items out of `values` instead of copying them.
    static Document from_dict(Record &&values);

    // Records compare key by key, whatever the order of their keys.
    bool operator==(const Document &other) const;
    bool operator!=(const Document &other) const { return !(*this == other); }
};
