#include "model/document.h"

#include "base/nvx_error.h"

using namespace record_values;

Record LabelConfig::to_dict() const
{
    Record values = Record::object();
    values["width_mm"] = width_mm;
    values["height_mm"] = height_mm;
    values["columns"] = columns;
    values["margin_left_mm"] = margin_left_mm;
    values["margin_right_mm"] = margin_right_mm;
    values["column_spacing_mm"] = column_spacing_mm;
    values["duplex_mode"] = duplex_mode;
    values["seam_margin_mm"] = seam_margin_mm;
    return values;
}

LabelConfig LabelConfig::from_dict(const Record &values)
{
    if (!values.is_object())
        throw NvxError(QStringLiteral("A configuração da etiqueta (\"config\") não é um objeto JSON."));
    LabelConfig config;
    // Sizes, margins and gaps far beyond any label are refused as invalid
    // values (see record_values); columns below 1 print as 1, so only their
    // top is bounded.
    const auto length = [&values](const char *key, double fallback) {
        return real_within_or(values, key, fallback, -MAX_LABEL_MM, MAX_LABEL_MM);
    };
    config.width_mm = positive_real_or(values, "width_mm", config.width_mm, MAX_LABEL_MM);
    config.height_mm = positive_real_or(values, "height_mm", config.height_mm, MAX_LABEL_MM);
    config.columns = int_at_most_or(values, "columns", config.columns, MAX_COLUMNS);
    config.margin_left_mm = length("margin_left_mm", config.margin_left_mm);
    config.margin_right_mm = length("margin_right_mm", config.margin_right_mm);
    config.column_spacing_mm = length("column_spacing_mm", config.column_spacing_mm);
    config.duplex_mode = bool_or(values, "duplex_mode", config.duplex_mode);
    config.seam_margin_mm = length("seam_margin_mm", config.seam_margin_mm);
    return config;
}

bool LabelConfig::operator==(const LabelConfig &o) const
{
    return width_mm == o.width_mm && height_mm == o.height_mm && columns == o.columns && margin_left_mm == o.margin_left_mm
           && margin_right_mm == o.margin_right_mm && column_spacing_mm == o.column_spacing_mm && duplex_mode == o.duplex_mode
           && seam_margin_mm == o.seam_margin_mm;
}

Record Document::to_dict() const
{
    Record values = Record::object();
    values["config"] = config.to_dict();
    Record list = Record::array();
    for (const Record &item : items)
        list.push_back(item);
    values["items"] = std::move(list);
    return values;
}

Document Document::from_dict(const Record &values) { return from_dict(Record(values)); }

Document Document::from_dict(Record &&values)
{
    if (!values.is_object())
        throw NvxError(QStringLiteral("O projeto não é um objeto JSON."));
    Document document;
    const auto config = values.find("config");
    if (config != values.end())
        document.config = LabelConfig::from_dict(*config);
    const auto items = values.find("items");
    if (items != values.end()) {
        if (!items->is_array())
            throw NvxError(QStringLiteral("A lista de itens (\"items\") não é uma lista JSON."));
        if (items->size() > std::size_t(MAX_DESIGN_ITEMS))
            throw NvxError(QStringLiteral("O projeto tem %1 itens, acima do limite de %2 itens por etiqueta.")
                               .arg(items->size())
                               .arg(MAX_DESIGN_ITEMS));
        document.items.reserve(items->size());
        for (Record &item : *items)
            document.items.push_back(std::move(item));
    }
    return document;
}

bool Document::operator==(const Document &other) const
{
    if (config != other.config || items.size() != other.items.size())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!equal_ignoring_key_order(items[i], other.items[i]))
            return false;
    return true;
}
