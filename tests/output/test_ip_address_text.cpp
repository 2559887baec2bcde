// Typed IP addresses are read by our own parser, which must accept and
// refuse exactly what Qt Network's QHostAddress does (the printer settings
// stored before rely on it) and write IPv6 addresses in the same canonical
// form. QHostAddress is the reference here; the programs no longer link it.
#include "output/ip_address_text.h"

#include <QHostAddress>
#include <QtTest>

class TestIpAddressText : public QObject {
    Q_OBJECT

private slots:
    void reads_addresses_as_qt_network_does_data()
    {
        QTest::addColumn<QString>("text");
        const char *const rows[][2] = {
            {"IPv4", "192.0.2.10"},
            {"IPv4, two parts", "127.1"},
            {"IPv4, three parts", "10.1.258"},
            {"IPv4, one number", "3221225994"},
            {"IPv4, one number too large", "4294967296"},
            {"IPv4, octal part", "010.0.0.1"},
            {"IPv4, 08 is no octal", "08.0.0.1"},
            {"IPv4, part of 256", "192.0.2.256"},
            {"IPv4, five parts", "1.2.3.4.5"},
            {"IPv4, trailing dot", "1.2.3.4."},
            {"IPv4, empty part", "1..2.3"},
            {"IPv4, far too many digits", "99999999999999999999999.1"},
            {"IPv4, blanks around", " 192.0.2.10\t"},
            {"IPv4, full-width digits", "\xef\xbc\x91.2.3.4"},
            {"IPv6", "2001:db8::10"},
            {"IPv6, capitals", "2001:DB8::A"},
            {"IPv6, all groups", "2001:db8:0:0:1:0:0:1"},
            {"IPv6, leading zeros", "2001:0db8:0000:0000:0000:0000:0000:0010"},
            {"IPv6, five digits in a group", "2001:db8::12345"},
            {"IPv6, nothing but zeros", "::"},
            {"IPv6, loopback", "::1"},
            {"IPv6, :: at the end", "fe80::"},
            {"IPv6, one zero group is not compressed", "1:2:3:4:5:6:0:8"},
            {"IPv6, the first of two equal runs", "1:0:0:2:0:0:3:4"},
            {"IPv6, two ::", "1::2::3"},
            {"IPv6, nine groups", "1:2:3:4:5:6:7:8:9"},
            {"IPv6, eight groups and ::", "1:2:3:4:5:6:7:8::"},
            {"IPv6, single colon at the start", ":1:2:3:4:5:6:7"},
            {"IPv6, three colons", ":::"},
            {"IPv6, mapped IPv4", "::ffff:192.0.2.10"},
            {"IPv6, compatible IPv4", "::192.0.2.10"},
            {"IPv6, IPv4 tail after groups", "2001:db8::192.0.2.10"},
            {"IPv6, IPv4 tail with a leading zero", "::ffff:192.0.2.010"},
            {"IPv6, IPv4 tail of three parts", "::ffff:192.0.2"},
            {"IPv6, zone", "fe80::1%eth0"},
            {"IPv6, empty zone", "fe80::1%"},
            {"IPv6, only a zone", "%eth0"},
            {"IPv6, blanks inside", "2001:db8:: 10"},
            {"IPv6, hexadecimal prefix", "0X1::1"},
            {"IPv6, sign", "+1::1"},
            {"IPv6, negative", "-1::1"},
            {"IPv6, letter beyond f", "2001:db8::g"},
            {"a name", "zebra-expedicao"},
            {"empty", ""},
        };
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[1]);
    }

    void reads_addresses_as_qt_network_does()
    {
        QFETCH(QString, text);
        QHostAddress reference;
        const bool read = reference.setAddress(text);
        const auto expected = [&](QAbstractSocket::NetworkLayerProtocol protocol) {
            return read && reference.protocol() == protocol ? std::optional<QString>(reference.toString()) : std::nullopt;
        };
        QCOMPARE(ipv4_address_text(text), expected(QAbstractSocket::IPv4Protocol));
        QCOMPARE(ipv6_address_text(text), expected(QAbstractSocket::IPv6Protocol));
    }
};

QTEST_GUILESS_MAIN(TestIpAddressText)
#include "test_ip_address_text.moc"
