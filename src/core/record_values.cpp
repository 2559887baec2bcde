#include "core/record_values.h"

#include "core/nvx_error.h"

#include <cmath>
#include <limits>

namespace record_values {
namespace {

QString shown(const Record &value)
{
    if (value.is_string())
        return QStringLiteral("\"%1\"").arg(QString::fromStdString(value.get<std::string>()));
    return QString::fromStdString(value.dump(-1, ' ', false, Record::error_handler_t::replace));
}

[[noreturn]] void fail(const char *key, const Record &value, const QString &expected)
{
    throw NvxError(QStringLiteral("Valor inválido em \"%1\": %2 não é %3.")
                       .arg(QString::fromUtf8(key), shown(value), expected));
}

int checked_int(double truncated, const char *key, const Record &value)
{
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min()
        || truncated > std::numeric_limits<int>::max())
        fail(key, value, QStringLiteral("um número inteiro válido"));
    return static_cast<int>(truncated);
}

} // namespace

int to_int(const Record &value, const char *key)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer() || value.is_number_unsigned())
        return checked_int(value.get<double>(), key, value);
    if (value.is_number_float())
        return checked_int(std::trunc(value.get<double>()), key, value);
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok, 10);
        if (ok && !text.contains(QLatin1Char(' ')))
            return checked_int(static_cast<double>(number), key, value);
    }
    fail(key, value, QStringLiteral("um número inteiro"));
}

double to_real(const Record &value, const char *key)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    fail(key, value, QStringLiteral("um número"));
}

bool to_bool(const Record &value)
{
    switch (value.type()) {
    case Record::value_t::null:
        return false;
    case Record::value_t::boolean:
        return value.get<bool>();
    case Record::value_t::number_integer:
    case Record::value_t::number_unsigned:
    case Record::value_t::number_float:
        return value.get<double>() != 0.0;
    case Record::value_t::string:
    case Record::value_t::array:
    case Record::value_t::object:
        return !value.empty() && !(value.is_string() && value.get_ref<const std::string &>().empty());
    default:
        return true;
    }
}

QString to_text(const Record &value, const char *key)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number())
        return QString::fromStdString(value.dump());
    fail(key, value, QStringLiteral("um texto"));
}

int int_or(const Record &record, const char *key, int fallback)
{
    const auto it = record.find(key);
    return it == record.end() ? fallback : to_int(*it, key);
}

double real_or(const Record &record, const char *key, double fallback)
{
    const auto it = record.find(key);
    return it == record.end() ? fallback : to_real(*it, key);
}

bool bool_or(const Record &record, const char *key, bool fallback)
{
    const auto it = record.find(key);
    return it == record.end() ? fallback : to_bool(*it);
}

QString text_or(const Record &record, const char *key, const QString &fallback)
{
    const auto it = record.find(key);
    return it == record.end() ? fallback : to_text(*it, key);
}

int sequence_or(const Record &record, int fallback)
{
    const auto it = record.find("custom_sequence");
    if (it == record.end())
        return fallback;
    if (it->is_null() || (it->is_string() && it->get_ref<const std::string &>().empty()))
        return 0;
    return to_int(*it, "custom_sequence");
}

bool equal_ignoring_key_order(const Record &a, const Record &b)
{
    if (a.is_number() && b.is_number())
        return a == b;
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !equal_ignoring_key_order(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!equal_ignoring_key_order(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

} // namespace record_values
