#include "output/ip_address_text.h"

#include <QByteArray>

#include <array>
#include <cstring>

namespace {

using Ipv6Bytes = std::array<quint8, 16>;

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one number the way strtoull does, unsigned: blanks and a '+' before
// it are skipped, base 16 takes an optional "0x", base 0 means hexadecimal after
// "0x", binary after "0b", octal after another leading 0 and decimal
// otherwise. Leaves `at` after
// the last digit; false when there is no digit or the value overflows.
bool read_number(const char *&at, int base, quint64 &value)
{
    const char *p = at;
    while (is_blank(*p))
        ++p;
    if (*p == '+')
        ++p;
    const bool hex_prefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16;
    if ((base == 16 || base == 0) && hex_prefix) {
        p += 2;
        base = 16;
    } else if (base == 0 && p[0] == '0' && (p[1] == 'b' || p[1] == 'B') && (p[2] == '0' || p[2] == '1')) {
        p += 2;
        base = 2;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    const char *const first = p;
    quint64 result = 0;
    for (int digit = digit_value(*p); digit < base; digit = digit_value(*++p)) {
        if (result > (~quint64(0) - quint64(digit)) / quint64(base))
            return false;
        result = result * quint64(base) + quint64(digit);
    }
    if (p == first)
        return false;
    at = p;
    value = result;
    return true;
}

// Up to four dot-separated parts; the last one fills every byte left.
// Inside an IPv6 address a part may not start with a 0 that is not all of it.
bool read_ipv4(const char *at, bool leading_zero_allowed, quint32 &address)
{
    quint32 result = 0;
    for (int part = 0; part < 4; ++part) {
        if (!leading_zero_allowed && at[0] == '0' && at[1] != '.' && at[1] != '\0')
            return false;
        quint64 value = 0;
        if (!read_number(at, 0, value) || value > 0xffffffffu)
            return false;
        const bool last = *at != '.' || part == 3;
        // The bits the part may fill: a byte, or all that remain after the
        // parts before it.
        const int bits = last ? 32 - 8 * part : 8;
        if (bits < 32 && (value >> bits) != 0)
            return false;
        result = bits < 32 ? (result << bits) | quint32(value) : quint32(value);
        if (last) {
            address = result;
            return *at == '\0';
        }
        ++at; // the dot
    }
    return false;
}

QByteArray ascii_or_nothing(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x7f)
            return QByteArray();
    return text.toLatin1();
}

bool read_ipv6(const QByteArray &text, Ipv6Bytes &address)
{
    address.fill(0);
    const qsizetype colons = text.count(':');
    const qsizetype dots = text.count('.');
    // An IPv4 tail has exactly three dots.
    if (dots != 0 && dots != 3)
        return false;
    if (text == "::")
        return true;

    // How many zero groups the one "::" stands for. A "::" at either end
    // takes the place of a group of its own, so one more colon is allowed.
    int zero_groups = 0;
    const bool double_colon_at_an_end = text.startsWith("::") || text.endsWith("::");
    if (double_colon_at_an_end)
        zero_groups = 9 - int(colons);
    else if (colons < 2 || colons > 7)
        return false;
    else
        zero_groups = 8 - int(colons);
    if (dots)
        --zero_groups;

    const char *at = text.constData();
    int byte = 0;
    while (byte < 15) {
        if (*at == ':') {
            // An empty group: the "::".
            if (zero_groups < 1)
                return false;
            if (byte == 0 || byte == colons * 2) {
                if (at[1] != ':')
                    return false;
                ++at;
            }
            byte += zero_groups * 2;
            zero_groups = 0;
            ++at;
            continue;
        }
        const char *end = at;
        quint64 group = 0;
        if (!read_number(end, 16, group) || end > at + 4)
            return false;
        if (*end == '.') {
            quint32 ipv4 = 0;
            if (byte != 12 || !read_ipv4(at, false, ipv4))
                return false;
            address[12] = quint8(ipv4 >> 24);
            address[13] = quint8(ipv4 >> 16);
            address[14] = quint8(ipv4 >> 8);
            address[15] = quint8(ipv4);
            return true;
        }
        address[byte++] = quint8(group >> 8);
        address[byte++] = quint8(group);
        if (*end == '\0')
            break;
        if (*end != ':')
            return false;
        at = end + 1;
    }
    return byte == 16;
}

QString ipv4_text(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

QString ipv6_text(const Ipv6Bytes &address)
{
    const auto group = [&address](int i) { return (quint32(address[2 * i]) << 8) | address[2 * i + 1]; };
    bool zero_head = true; // the first 80 bits
    for (int i = 0; i < 5; ++i)
        zero_head = zero_head && group(i) == 0;
    const bool embedded_ipv4 = zero_head && ((group(5) == 0xffff) || (group(5) == 0 && (group(6) != 0 || (address[14] != 0))));
    const bool all_zero = zero_head && group(5) == 0 && group(6) == 0 && group(7) == 0;
    if (all_zero)
        return QStringLiteral("::");

    // The first of the longest runs of zero groups, if two groups or more.
    int run_start = -1;
    int run_length = 1;
    for (int i = 0; i < 8;) {
        if (group(i) != 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end < 8 && group(end) == 0)
            ++end;
        if (end - i > run_length) {
            run_start = i;
            run_length = end - i;
        }
        i = end;
    }

    QString text;
    if (run_start == 0)
        text += QLatin1Char(':');
    for (int i = 0; i < 8; ++i) {
        if (i == run_start) {
            text += QLatin1Char(':');
            i += run_length - 1;
            continue;
        }
        if (i == 6 && embedded_ipv4)
            return text + ipv4_text((quint32(group(6)) << 16) | group(7));
        text += QString::number(group(i), 16);
        if (i != 7)
            text += QLatin1Char(':');
    }
    return text;
}

} // namespace

std::optional<QString> ipv4_address_text(const QString &text)
{
    const QByteArray ascii = ascii_or_nothing(text.simplified());
    quint32 address = 0;
    if (ascii.isEmpty() || ascii.contains(':') || !read_ipv4(ascii.constData(), true, address))
        return std::nullopt;
    return ipv4_text(address);
}

std::optional<QString> ipv6_address_text(const QString &text)
{
    const QString simplified = text.simplified();
    if (!simplified.contains(QLatin1Char(':')))
        return std::nullopt;
    // The zone is what follows the last '%'; it names an interface.
    const qsizetype percent = simplified.lastIndexOf(QLatin1Char('%'));
    const QString zone = percent >= 0 ? simplified.mid(percent + 1) : QString();
    const QByteArray ascii = ascii_or_nothing(percent >= 0 ? simplified.left(percent) : simplified);
    Ipv6Bytes address{};
    if (ascii.isEmpty() || !read_ipv6(ascii, address))
        return std::nullopt;
    return zone.isEmpty() ? ipv6_text(address) : ipv6_text(address) + QLatin1Char('%') + zone;
}
