#pragma once

#include <QString>

#include <optional>

// The content role of a design item: which regulated text of the label a
// block holds. Records store a role as its text in "custom_role"; an empty
// text is free content (None). A role text the code does not know is kept in
// the record as it stands and simply matches none of these.
// CareInstructions is the block "Instruções de cuidado": the care symbols' instructions in words.
enum class ContentRole {
    None,
    ProductOrigin,
    ManufacturerCnpj,
    Composition,
    SpecialMessage,
    Grade,
    CareSymbols,
    CareInstructions
};

// The role's text as records store it: "product_origin", …, "" for None.
QString role_text(ContentRole role);

// The role a stored text names: "" is None, an unknown text std::nullopt.
std::optional<ContentRole> role_from_text(const QString &text);

// Whether a stored role text names `role`.
bool has_role(const QString &text, ContentRole role);

// The roles whose text is held in upper case with a font size of at least 8:
// origin, manufacturer, composition, special message and care instructions (not the grade).
bool is_upper_case_role(ContentRole role);
bool is_upper_case_role(const QString &text);

// The text roles of the managed blocks: the upper-case roles and the grade
// (the care-symbol group is managed by its kind, whatever its role).
bool is_managed_text_role(ContentRole role);
bool is_managed_text_role(const QString &text);
