#pragma once

#include <QString>

#include <array>
#include <utility>

// What value a barcode carries. The retail kinds (EAN-13, EAN-8, UPC-A,
// UPC-E) are typed as their base digits: the check digit is computed, a
// value that already carries a correct one is accepted, wrong lengths and
// wrong check digits fail with NvxError. Every other kind only has its value
// trimmed. Kinds are the texts stored in the barcode record ("EAN13",
// "Code128B", ...); a kind not listed below has no check digit.
namespace barcode_values {

// Kinds with a check digit and their number of base digits (without it).
inline constexpr std::array<std::pair<const char *, int>, 4> BARCODE_CHECKDIGIT_BASE_LENGTHS{{
    {"EAN13", 12},
    {"EAN8", 7},
    {"UPCA", 11},
    {"UPCE", 7},
}};

bool barcode_has_checkdigit(const QString &kind);

// The base length of a kind with a check digit, 0 for any other kind.
int barcode_base_length(const QString &kind);

// The characters of `text` that Unicode classes as digits, in their order.
QString barcode_digits(const QString &text);

// The 11-digit UPC-A base that a 7-digit UPC-E base (number system 0 or 1
// followed by six digits) expands to. Throws NvxError otherwise.
QString _upce_to_upca_base(const QString &upce_base);

// The GS1 modulo-10 check digit of the digits of `base_value`, as one
// character; UPC-E computes it on its UPC-A expansion (and throws when the
// base cannot be expanded).
QString compute_barcode_checkdigit(const QString &kind, const QString &base_value);

// The value to encode: the trimmed text for kinds without check digit;
// otherwise the digits with their check digit appended (or checked when
// already there). Throws NvxError with the message to show the operator.
// Normalising a normalised value returns it unchanged.
QString normalize_barcode_value(const QString &kind, const QString &raw_value);

// The base digits an editor shows for a stored value: the stored value as it
// is for kinds without check digit, otherwise its digits cut to the base length.
QString barcode_editor_base_value(const QString &kind, const QString &stored_value);

// The check digit for an editor's base value, or an empty text when the kind
// has none, the base is not exactly complete or cannot be computed.
QString barcode_editor_checkdigit(const QString &kind, const QString &editor_value);

} // namespace barcode_values
