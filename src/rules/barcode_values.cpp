#include "rules/barcode_values.h"

#include "base/nvx_error.h"

#include <QList>

namespace barcode_values {

namespace {

// Digits are handled as code points so that digits outside the Basic
// Multilingual Plane count once, like any other digit.
QList<uint> digit_code_points(const QString &text)
{
    QList<uint> digits;
    for (uint code_point : text.toUcs4()) {
        if (QChar::isDigit(code_point)) {
            digits.append(code_point);
        }
    }
    return digits;
}

QString from_code_points(const QList<uint> &code_points)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(code_points.constData()), code_points.size());
}

QString gs1_checkdigit(const QList<uint> &digits)
{
    int sum = 0;
    int position = 0; // 0 for the rightmost digit
    for (auto it = digits.crbegin(); it != digits.crend(); ++it, ++position) {
        const int digit = QChar::digitValue(*it);
        sum += (position % 2 == 0) ? digit * 3 : digit;
    }
    return QString::number((10 - sum % 10) % 10);
}

} // namespace

bool barcode_has_checkdigit(const QString &kind) { return barcode_base_length(kind) > 0; }

int barcode_base_length(const QString &kind)
{
    for (const auto &[name, length] : BARCODE_CHECKDIGIT_BASE_LENGTHS) {
        if (kind == QLatin1String(name)) {
            return length;
        }
    }
    return 0;
}

QString barcode_digits(const QString &text) { return from_code_points(digit_code_points(text)); }

QString _upce_to_upca_base(const QString &upce_base)
{
    const QList<uint> digits = digit_code_points(upce_base);
    if (digits.size() != 7) {
        throw NvxError(QStringLiteral("UPC-E requer 7 dígitos base."));
    }
    const int number_system = QChar::digitValue(digits[0]);
    if (number_system != 0 && number_system != 1) {
        throw NvxError(QStringLiteral("UPC-E exige número de sistema 0 ou 1."));
    }

    const QString ns = from_code_points(digits.mid(0, 1));
    const auto d = [&digits](int i) { return from_code_points(digits.mid(i, 1)); };
    const int last = QChar::digitValue(digits[6]);
    if (last <= 2) {
        return ns + d(1) + d(2) + d(6) + QStringLiteral("0000") + d(3) + d(4) + d(5);
    }
    if (last == 3) {
        return ns + d(1) + d(2) + d(3) + QStringLiteral("00000") + d(4) + d(5);
    }
    if (last == 4) {
        return ns + d(1) + d(2) + d(3) + d(4) + QStringLiteral("00000") + d(5);
    }
    return ns + d(1) + d(2) + d(3) + d(4) + d(5) + QStringLiteral("0000") + d(6);
}

QString compute_barcode_checkdigit(const QString &kind, const QString &base_value)
{
    if (kind == QLatin1String("UPCE")) {
        return gs1_checkdigit(digit_code_points(_upce_to_upca_base(base_value)));
    }
    return gs1_checkdigit(digit_code_points(base_value));
}

QString normalize_barcode_value(const QString &kind, const QString &raw_value)
{
    const QString value = raw_value.trimmed();
    const int base_len = barcode_base_length(kind);
    if (base_len == 0) {
        return value;
    }

    const QList<uint> digits = digit_code_points(value);
    if (digits.size() > base_len + 1) {
        throw NvxError(QStringLiteral("%1 aceita no máximo %2 dígitos informados.").arg(kind).arg(base_len));
    }
    if (digits.size() < base_len) {
        throw NvxError(QStringLiteral("%1 requer %2 dígitos para calcular o dígito verificador.").arg(kind).arg(base_len));
    }

    const QString base = from_code_points(digits.mid(0, base_len));
    const QString expected = compute_barcode_checkdigit(kind, base);
    if (digits.size() == base_len) {
        return base + expected;
    }
    if (QChar::digitValue(digits.last()) != expected.toInt()) {
        throw NvxError(QStringLiteral("Dígito verificador inválido para %1. Esperado: %2.").arg(kind, expected));
    }
    return from_code_points(digits);
}

QString barcode_editor_base_value(const QString &kind, const QString &stored_value)
{
    const int base_len = barcode_base_length(kind);
    if (base_len == 0) {
        return stored_value;
    }
    return from_code_points(digit_code_points(stored_value).mid(0, base_len));
}

QString barcode_editor_checkdigit(const QString &kind, const QString &editor_value)
{
    const int base_len = barcode_base_length(kind);
    if (base_len == 0 || digit_code_points(editor_value).size() != base_len) {
        return QString();
    }
    try {
        return compute_barcode_checkdigit(kind, editor_value);
    } catch (const NvxError &) {
        return QString();
    }
}

} // namespace barcode_values
