#include "model/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace json_text {
namespace {

enum class Form { Indented, OneLine, Canonical };

void write_string(std::string &out, const std::string &text)
{
    out += '"';
    for (const unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void newline(std::string &out, int depth)
{
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write_value(std::string &out, const Record &value, Form form, int depth)
{
    switch (value.type()) {
    case Record::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        std::vector<Record::const_iterator> members;
        for (auto it = value.begin(); it != value.end(); ++it)
            members.push_back(it);
        if (form == Form::Canonical)
            std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.key() < b.key(); });
        out += '{';
        bool first = true;
        for (const auto &it : members) {
            if (!first)
                out += form == Form::Indented ? "," : ", ";
            first = false;
            if (form == Form::Indented)
                newline(out, depth + 1);
            write_string(out, it.key());
            out += ": ";
            write_value(out, it.value(), form, depth + 1);
        }
        if (form == Form::Indented)
            newline(out, depth);
        out += '}';
        return;
    }
    case Record::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto &element : value) {
            if (!first)
                out += form == Form::Indented ? "," : ", ";
            first = false;
            if (form == Form::Indented)
                newline(out, depth + 1);
            write_value(out, element, form, depth + 1);
        }
        if (form == Form::Indented)
            newline(out, depth);
        out += ']';
        return;
    }
    case Record::value_t::string:
        write_string(out, value.get_ref<const std::string &>());
        return;
    case Record::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Record::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        return;
    case Record::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return;
    case Record::value_t::number_float:
        out += format_real(value.get<double>()).toStdString();
        return;
    default:
        out += "null";
        return;
    }
}

QByteArray write(const Record &value, Form form)
{
    std::string out;
    write_value(out, value, form, 0);
    return QByteArray::fromStdString(out);
}

} // namespace

QByteArray indented(const Record &value) { return write(value, Form::Indented); }
QByteArray one_line(const Record &value) { return write(value, Form::OneLine); }
QByteArray canonical(const Record &value) { return write(value, Form::Canonical); }

QByteArray format_real(double value)
{
    // JSON has no spelling for these; a record never keeps one (readers refuse them).
    if (!std::isfinite(value))
        return "null";
    if (value == 0.0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits, in scientific form: [-]d[.ddd]e[+-]x
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string sci(buffer, result.ptr);
    const bool negative = sci[0] == '-';
    if (negative)
        sci.erase(0, 1);
    const auto e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(sci.substr(e + 1));

    std::string out = negative ? "-" : "";
    if (exponent >= -4 && exponent < 16) {
        const int point = exponent + 1; // digits before the decimal point
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-point), '0');
            out += digits;
        } else if (point >= static_cast<int>(digits.size())) {
            out += digits;
            out.append(static_cast<std::size_t>(point) - digits.size(), '0');
            out += ".0";
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(point));
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    }
    return QByteArray::fromStdString(out);
}

} // namespace json_text
