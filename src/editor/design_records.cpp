#include "editor/design_records.h"

#include <cmath>

namespace {

// How a value is spelled in the canonical text: what is written as "null"
// (a real that is not finite included), a whole number, a real, or the type itself.
enum class Spelling { Null, Integer, Real, Boolean, String, Array, Object };

Spelling spelling(const Record &value)
{
    switch (value.type()) {
    case Record::value_t::number_integer:
    case Record::value_t::number_unsigned:
        return Spelling::Integer;
    case Record::value_t::number_float:
        return std::isfinite(value.get<double>()) ? Spelling::Real : Spelling::Null;
    case Record::value_t::boolean:
        return Spelling::Boolean;
    case Record::value_t::string:
        return Spelling::String;
    case Record::value_t::array:
        return Spelling::Array;
    case Record::value_t::object:
        return Spelling::Object;
    default:
        return Spelling::Null;
    }
}

// Whether json_text::canonical writes `a` and `b` alike. Keys are unique
// and sorted there, reals are written in their shortest round-trip form
// (one text per value, with -0.0 apart from 0.0) and whole numbers in digits.
bool same_canonical_text(const Record &a, const Record &b)
{
    const Spelling kind = spelling(a);
    if (kind != spelling(b))
        return false;
    switch (kind) {
    case Spelling::Null:
        return true;
    case Spelling::Integer:
        return a == b;
    case Spelling::Real: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x == y && std::signbit(x) == std::signbit(y);
    }
    case Spelling::Boolean:
        return a.get<bool>() == b.get<bool>();
    case Spelling::String:
        return a.get_ref<const std::string &>() == b.get_ref<const std::string &>();
    case Spelling::Array:
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_canonical_text(a[i], b[i]))
                return false;
        return true;
    case Spelling::Object:
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !same_canonical_text(it.value(), *other))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

Document DesignRecords::to_document() const
{
    Document document;
    document.config = config;
    document.items.reserve(items.size());
    for (const SharedRecord &record : items)
        document.items.push_back(*record);
    return document;
}

bool DesignRecords::operator==(const DesignRecords &other) const
{
    if (config != other.config || items.size() != other.items.size())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] != other.items[i] && !record_values::equal_ignoring_key_order(*items[i], *other.items[i]))
            return false;
    return true;
}

bool DesignRecords::same_text(const DesignRecords &other) const
{
    if (items.size() != other.items.size() || !same_canonical_text(config.to_dict(), other.config.to_dict()))
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] != other.items[i] && !same_canonical_text(*items[i], *other.items[i]))
            return false;
    return true;
}
