#pragma once

#include <QString>

#include <optional>

// The address forms an operator may type for a network printer, read the way
// the rest of the system has always read them: an IPv4 address in the
// classic forms of inet_aton ("192.0.2.10", also "127.1" and octal parts
// with a leading 0), and an IPv6 address in any form of RFC 4291, with an
// embedded IPv4 tail and a "%zone" suffix. Only Qt Core is needed.

// The IPv4 address `text` spells, as four decimal parts; nothing when it
// spells none.
std::optional<QString> ipv4_address_text(const QString &text);

// The IPv6 address `text` spells (blanks around it ignored), in its
// canonical form: lower-case hexadecimal, the longest run of two or more
// zero groups as "::", "::ffff:a.b.c.d" and "::a.b.c.d" for the IPv4 forms,
// the zone kept after a '%'. Nothing when it spells none.
std::optional<QString> ipv6_address_text(const QString &text);
