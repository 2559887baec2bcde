#include "model/content_role.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<ContentRole, const char *>, 7> ROLE_TEXTS{{
    {ContentRole::ProductOrigin, "product_origin"},
    {ContentRole::ManufacturerCnpj, "manufacturer_cnpj"},
    {ContentRole::Composition, "composition"},
    {ContentRole::SpecialMessage, "special_message"},
    {ContentRole::Grade, "grade"},
    {ContentRole::CareSymbols, "care_symbols"},
    {ContentRole::CareInstructions, "care_instructions"},
}};

} // namespace

QString role_text(ContentRole role)
{
    for (const auto &[known, text] : ROLE_TEXTS)
        if (known == role)
            return QString::fromLatin1(text);
    return QString();
}

std::optional<ContentRole> role_from_text(const QString &text)
{
    if (text.isEmpty())
        return ContentRole::None;
    for (const auto &[role, known] : ROLE_TEXTS)
        if (text == QLatin1String(known))
            return role;
    return std::nullopt;
}

bool has_role(const QString &text, ContentRole role) { return role_from_text(text) == role; }

bool is_upper_case_role(ContentRole role)
{
    switch (role) {
    case ContentRole::ProductOrigin:
    case ContentRole::ManufacturerCnpj:
    case ContentRole::Composition:
    case ContentRole::SpecialMessage:
    case ContentRole::CareInstructions:
        return true;
    case ContentRole::None:
    case ContentRole::Grade:
    case ContentRole::CareSymbols:
        break;
    }
    return false;
}

bool is_upper_case_role(const QString &text)
{
    const std::optional<ContentRole> role = role_from_text(text);
    return role && is_upper_case_role(*role);
}

bool is_managed_text_role(ContentRole role) { return is_upper_case_role(role) || role == ContentRole::Grade; }

bool is_managed_text_role(const QString &text)
{
    const std::optional<ContentRole> role = role_from_text(text);
    return role && is_managed_text_role(*role);
}
