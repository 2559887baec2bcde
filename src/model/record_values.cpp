#include "model/record_values.h"

#include "base/nvx_error.h"

#include <cmath>
#include <limits>

namespace record_values {
namespace {

// The value as the message shows it, cut short so that a huge value cannot
// make a huge message.
QString shown(const Record &value)
{
    constexpr qsizetype MAX_SHOWN = 60;
    QString text = value.is_string() ? QStringLiteral("\"%1\"").arg(QString::fromStdString(value.get<std::string>()))
                                     : QString::fromStdString(value.dump(-1, ' ', false, Record::error_handler_t::replace));
    if (text.size() > MAX_SHOWN)
        text = text.left(MAX_SHOWN - 1) + QChar(0x2026);
    return text;
}

[[noreturn]] void fail(const char *key, const Record &value, const QString &expected)
{
    throw NvxError(QStringLiteral("Valor inválido em \"%1\": %2 não é %3.").arg(QString::fromUtf8(key), shown(value), expected));
}

int checked_int(double truncated, const char *key, const Record &value)
{
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() || truncated > std::numeric_limits<int>::max())
        fail(key, value, QStringLiteral("um número inteiro válido"));
    return static_cast<int>(truncated);
}

// Bounds as the operator reads them: whole numbers without an exponent.
QString bound_text(double bound) { return QString::number(bound, 'g', 15); }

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
    if (value.is_number()) {
        const double number = value.get<double>();
        if (std::isfinite(number))
            return number;
        fail(key, value, QStringLiteral("um número finito"));
    }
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

double real_within_or(const Record &record, const char *key, double fallback, double low, double high)
{
    const auto it = record.find(key);
    if (it == record.end())
        return fallback;
    const double number = to_real(*it, key);
    if (!(number >= low && number <= high))
        fail(key, *it, QStringLiteral("um número entre %1 e %2").arg(bound_text(low), bound_text(high)));
    return number;
}

double positive_real_or(const Record &record, const char *key, double fallback, double high)
{
    const auto it = record.find(key);
    if (it == record.end())
        return fallback;
    const double number = to_real(*it, key);
    if (!(number > 0.0 && number <= high))
        fail(key, *it, QStringLiteral("um número maior que 0 e até %1").arg(bound_text(high)));
    return number;
}

int int_at_most_or(const Record &record, const char *key, int fallback, int high)
{
    const auto it = record.find(key);
    if (it == record.end())
        return fallback;
    const int number = to_int(*it, key);
    if (number > high)
        fail(key, *it, QStringLiteral("um número inteiro até %1").arg(high));
    return number;
}

QString text_at_most_or(const Record &record, const char *key, const QString &fallback, int max_chars)
{
    const auto it = record.find(key);
    if (it == record.end())
        return fallback;
    const QString text = to_text(*it, key);
    if (text.size() > max_chars)
        throw NvxError(QStringLiteral("Valor inválido em \"%1\": o texto tem %2 caracteres, acima do limite de %3.")
                           .arg(QString::fromUtf8(key))
                           .arg(text.size())
                           .arg(max_chars));
    return text;
}

const Record *list_at_most(const Record &record, const char *key, int max_entries)
{
    const auto it = record.find(key);
    if (it == record.end())
        return nullptr;
    if (!it->is_array())
        throw NvxError(QStringLiteral("Valor inválido em \"%1\": não é uma lista.").arg(QString::fromUtf8(key)));
    if (it->size() > std::size_t(max_entries))
        throw NvxError(QStringLiteral("Valor inválido em \"%1\": a lista tem %2 itens, acima do limite de %3.")
                           .arg(QString::fromUtf8(key))
                           .arg(it->size())
                           .arg(max_entries));
    return &*it;
}

double coordinate_or(const Record &record, const char *key, double fallback)
{
    return real_within_or(record, key, fallback, -MAX_COORDINATE, MAX_COORDINATE);
}

double item_size_or(const Record &record, const char *key, double fallback)
{
    return positive_real_or(record, key, fallback, MAX_ITEM_SIZE);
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
