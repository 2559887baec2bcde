// Print targets as values: network addresses as the operator types them,
// their text form, the target and Z64 option in the settings store, and the
// texts that name a target in the error box.
#include "support/test_settings.h"

#include "output/print_target.h"

#include <QSettings>
#include <QtTest>

Q_DECLARE_METATYPE(PrintTarget)

class TestPrintTargets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { redirect_settings_to_temporary_dir(); }

    void init()
    {
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        settings.clear();
    }

    void parses_network_addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("IPv4 with port") << "192.0.2.10:9100"
                                        << "192.0.2.10" << 9100 << "192.0.2.10:9100";
        QTest::newRow("IPv4 takes 9100") << "192.0.2.10"
                                         << "192.0.2.10" << 9100 << "192.0.2.10:9100";
        QTest::newRow("blanks around") << "  192.0.2.10:6101 \t"
                                       << "192.0.2.10" << 6101 << "192.0.2.10:6101";
        QTest::newRow("host name") << "zebra-expedicao"
                                   << "zebra-expedicao" << 9100 << "zebra-expedicao:9100";
        QTest::newRow("qualified name and port") << "zebra.oficina.local:9101"
                                                 << "zebra.oficina.local" << 9101 << "zebra.oficina.local:9101";
        QTest::newRow("IPv6 in brackets") << "[2001:db8::10]:9100"
                                          << "2001:db8::10" << 9100 << "[2001:db8::10]:9100";
        QTest::newRow("IPv6 in brackets, no port") << "[2001:db8::10]"
                                                   << "2001:db8::10" << 9100 << "[2001:db8::10]:9100";
        QTest::newRow("bare IPv6 takes 9100") << "2001:DB8::10"
                                              << "2001:db8::10" << 9100 << "[2001:db8::10]:9100";
        QTest::newRow("IPv6 loopback") << "[::1]:9200"
                                       << "::1" << 9200 << "[::1]:9200";
        QTest::newRow("port 65535") << "impressora:65535"
                                    << "impressora" << 65535 << "impressora:65535";
        QTest::newRow("empty") << "   "
                               << "" << 0 << "";
        QTest::newRow("port 0") << "192.0.2.10:0"
                                << "" << 0 << "";
        QTest::newRow("port 65536") << "192.0.2.10:65536"
                                    << "" << 0 << "";
        QTest::newRow("port not a number") << "192.0.2.10:abc"
                                           << "" << 0 << "";
        QTest::newRow("colon without port") << "192.0.2.10:"
                                            << "" << 0 << "";
        QTest::newRow("IPv4 out of range") << "192.0.2.300"
                                           << "" << 0 << "";
        QTest::newRow("blank inside") << "zebra expedicao"
                                      << "" << 0 << "";
        QTest::newRow("a URL") << "http://192.0.2.10:9100"
                               << "" << 0 << "";
        QTest::newRow("IPv6 bracket not closed") << "[2001:db8::10:9100"
                                                 << "" << 0 << "";
        QTest::newRow("brackets around IPv4") << "[192.0.2.10]:9100"
                                              << "" << 0 << "";
        QTest::newRow("not an IPv6 address") << "2001:db8::10::1"
                                             << "" << 0 << "";
        QTest::newRow("label starting with a hyphen") << "-zebra"
                                                      << "" << 0 << "";
    }

    void parses_network_addresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, formatted);
        QString problem;
        const std::optional<NetworkAddress> address = parse_network_address(text, &problem);
        if (host.isEmpty()) {
            QVERIFY(!address);
            QVERIFY(!problem.isEmpty());
            QVERIFY2(problem.contains(QLatin1String("192.0.2.10:9100")), qPrintable(problem));
            return;
        }
        QVERIFY2(address, qPrintable(problem));
        QCOMPARE(address->host, host);
        QCOMPARE(int(address->port), port);
        QCOMPARE(format_network_address(*address), formatted);
        // The text form reads back as the same address.
        QCOMPARE(parse_network_address(formatted), address);
    }

    void stores_the_target_beside_the_print_mode_data()
    {
        QTest::addColumn<PrintTarget>("target");
        QTest::addColumn<QString>("kind");
        QTest::newRow("system default") << PrintTarget::system_default() << "default";
        QTest::newRow("system printer") << PrintTarget::system_printer(QStringLiteral("zebra-expedicao")) << "printer";
        QTest::newRow("network") << PrintTarget::network({QStringLiteral("2001:db8::10"), 6101}) << "network";
    }

    void stores_the_target_beside_the_print_mode()
    {
        QFETCH(PrintTarget, target);
        QFETCH(QString, kind);
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            store_print_target(settings, target);
        }
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QCOMPARE(settings.value(QStringLiteral("print/target")).toString(), kind);
        QCOMPARE(load_print_target(settings), target);
    }

    // Choosing the default again keeps the address typed before, for the dialog.
    void the_last_address_stays_for_the_dialog()
    {
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QCOMPARE(load_stored_network_address(settings), QString());
        store_print_target(settings, PrintTarget::network({QStringLiteral("192.0.2.10"), 9100}));
        store_print_target(settings, PrintTarget::system_default());
        QCOMPARE(load_print_target(settings), PrintTarget::system_default());
        QCOMPARE(load_stored_network_address(settings), QStringLiteral("192.0.2.10:9100"));
        QCOMPARE(settings.value(QStringLiteral("print/network_address")).toString(), QStringLiteral("192.0.2.10:9100"));
    }

    void unusable_stored_targets_are_the_default_data()
    {
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<QVariant>("printer");
        QTest::addColumn<QVariant>("address");
        QTest::addColumn<PrintTarget>("loaded");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QVariant() << PrintTarget::system_default();
        QTest::newRow("unknown kind") << QVariant("usb") << QVariant("zebra") << QVariant() << PrintTarget::system_default();
        QTest::newRow("printer without a name")
            << QVariant("printer") << QVariant("  ") << QVariant() << PrintTarget::system_default();
        QTest::newRow("address that does not read")
            << QVariant("network") << QVariant() << QVariant("192.0.2.10:0") << PrintTarget::system_default();
        QTest::newRow("kind in capitals, name with blanks") << QVariant(" PRINTER ") << QVariant(" zebra-corte ") << QVariant()
                                                            << PrintTarget::system_printer(QStringLiteral("zebra-corte"));
    }

    void unusable_stored_targets_are_the_default()
    {
        QFETCH(QVariant, kind);
        QFETCH(QVariant, printer);
        QFETCH(QVariant, address);
        QFETCH(PrintTarget, loaded);
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        const auto put = [&settings](const char *key, const QVariant &value) {
            if (value.isValid())
                settings.setValue(QString::fromLatin1(key), value);
        };
        put("print/target", kind);
        put("print/printer_name", printer);
        put("print/network_address", address);
        QCOMPARE(load_print_target(settings), loaded);
    }

    void z64_is_off_until_chosen()
    {
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QVERIFY(!load_zpl_z64(settings));
        store_zpl_z64(settings, true);
        QVERIFY(load_zpl_z64(settings));
        QCOMPARE(settings.value(QStringLiteral("print/z64")).toBool(), true);
        store_zpl_z64(settings, false);
        QVERIFY(!load_zpl_z64(settings));
    }

    void failure_texts_name_the_target_data()
    {
        QTest::addColumn<PrintTarget>("target");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("label");
        QTest::newRow("Windows default") << PrintTarget::system_default() << int(PrintBackend::WindowsSpooler)
                                         << "Não foi possível enviar o ZPL para a impressora padrão do Windows."
                                         << "padrão do sistema";
        QTest::newRow("Windows printer") << PrintTarget::system_printer(QStringLiteral("ZDesigner GK420t"))
                                         << int(PrintBackend::WindowsSpooler)
                                         << "Não foi possível enviar o ZPL para a impressora \"ZDesigner GK420t\" do Windows."
                                         << "ZDesigner GK420t";
        QTest::newRow("CUPS default") << PrintTarget::system_default() << int(PrintBackend::Cups)
                                      << "Não foi possível enviar o ZPL para a impressora padrão do CUPS."
                                      << "padrão do sistema";
        QTest::newRow("CUPS destination") << PrintTarget::system_printer(QStringLiteral("zebra-expedicao"))
                                          << int(PrintBackend::Cups)
                                          << "Não foi possível enviar o ZPL para a impressora \"zebra-expedicao\" do CUPS."
                                          << "zebra-expedicao";
        QTest::newRow("network") << PrintTarget::network({QStringLiteral("192.0.2.10"), 9100}) << int(PrintBackend::Network)
                                 << "Não foi possível enviar o ZPL para a impressora de rede 192.0.2.10:9100."
                                 << "192.0.2.10:9100";
    }

    void failure_texts_name_the_target()
    {
        QFETCH(PrintTarget, target);
        QFETCH(int, backend);
        QFETCH(QString, heading);
        QFETCH(QString, label);
        QCOMPARE(zpl_send_failure_heading(target, PrintBackend(backend)), heading);
        QCOMPARE(print_target_label(target), label);
        QVERIFY(zpl_send_failure_remark(target).startsWith(QStringLiteral("Observação: ")));
    }
};

QTEST_GUILESS_MAIN(TestPrintTargets)
#include "test_print_targets.moc"
