#include "base/nvx_error.h"
#include "rules/barcode_values.h"

#include <QtTest>

using namespace barcode_values;

namespace {

// The message of the NvxError that normalising throws, or a null text.
QString normalize_failure(const QString &kind, const QString &value)
{
    try {
        normalize_barcode_value(kind, value);
    } catch (const NvxError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestBarcodeValues : public QObject {
    Q_OBJECT

private slots:
    void normalize_and_edit_data();
    void normalize_and_edit();
    void upce_expansion_needs_seven_digits();
};

void TestBarcodeValues::normalize_and_edit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("normalized"); // empty when normalising fails
    QTest::addColumn<QString>("message");    // the failure's message
    QTest::addColumn<QString>("upca_base");  // UPC-E expansion, when it applies

    QTest::newRow("EAN13 base") << "EAN13"
                                << "123456789012"
                                << "1234567890128"
                                << ""
                                << "";
    QTest::newRow("EAN13 with check digit") << "EAN13"
                                            << "1234567890128"
                                            << "1234567890128"
                                            << ""
                                            << "";
    QTest::newRow("EAN13 wrong check digit") << "EAN13"
                                             << "1234567890127"
                                             << ""
                                             << "Dígito verificador inválido para EAN13. Esperado: 8."
                                             << "";
    QTest::newRow("EAN13 too few digits") << "EAN13"
                                          << "12345"
                                          << ""
                                          << "EAN13 requer 12 dígitos para calcular o dígito verificador."
                                          << "";
    QTest::newRow("EAN13 too many digits") << "EAN13"
                                           << "12345678901234"
                                           << ""
                                           << "EAN13 aceita no máximo 12 dígitos informados."
                                           << "";
    QTest::newRow("EAN13 hyphens dropped") << "EAN13"
                                           << "123-456-789-012"
                                           << "1234567890128"
                                           << ""
                                           << "";
    QTest::newRow("EAN8 base") << "EAN8"
                               << "1234567"
                               << "12345670"
                               << ""
                               << "";
    QTest::newRow("EAN8 letters dropped") << "EAN8"
                                          << "A1B2C3D4E5F6G7"
                                          << "12345670"
                                          << ""
                                          << "";
    QTest::newRow("EAN8 empty") << "EAN8"
                                << ""
                                << ""
                                << "EAN8 requer 7 dígitos para calcular o dígito verificador."
                                << "";
    QTest::newRow("UPCA base") << "UPCA"
                               << "03600029145"
                               << "036000291452"
                               << ""
                               << "";
    QTest::newRow("UPCE d6 0") << "UPCE"
                               << "0123450"
                               << "01234505"
                               << ""
                               << "01200000345";
    QTest::newRow("UPCE d6 3") << "UPCE"
                               << "0123453"
                               << "01234531"
                               << ""
                               << "01230000045";
    QTest::newRow("UPCE d6 4") << "UPCE"
                               << "0123454"
                               << "01234543"
                               << ""
                               << "01234000005";
    QTest::newRow("UPCE d6 6") << "UPCE"
                               << "0123456"
                               << "01234565"
                               << ""
                               << "01234500006";
    QTest::newRow("UPCE d6 1") << "UPCE"
                               << "0425261"
                               << "04252614"
                               << ""
                               << "04210000526";
    QTest::newRow("UPCE number system 2") << "UPCE"
                                          << "2123456"
                                          << ""
                                          << "UPC-E exige número de sistema 0 ou 1."
                                          << "";
    QTest::newRow("Code128B trimmed") << "Code128B"
                                      << "  ABC 12 "
                                      << "ABC 12"
                                      << ""
                                      << "";
    QTest::newRow("Standard39 inner spaces stay") << "Standard39"
                                                  << " A  B "
                                                  << "A  B"
                                                  << ""
                                                  << "";
}

void TestBarcodeValues::normalize_and_edit()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, normalized);
    QFETCH(QString, message);
    QFETCH(QString, upca_base);

    if (normalized.isEmpty()) {
        QCOMPARE(normalize_failure(kind, input), message);
        // The editor swallows the failure: no check digit to show.
        QCOMPARE(barcode_editor_checkdigit(kind, input), QString());
        return;
    }

    QCOMPARE(normalize_barcode_value(kind, input), normalized);
    // A normalised value normalises to itself.
    QCOMPARE(normalize_barcode_value(kind, normalized), normalized);

    // The editor's way back: the base digits and their check digit, which
    // normalise again to the same value.
    const int base_len = barcode_base_length(kind);
    const QString base = base_len > 0 ? normalized.left(base_len) : normalized;
    const QString check = base_len > 0 ? normalized.right(1) : QString();
    QCOMPARE(barcode_editor_base_value(kind, normalized), base);
    QCOMPARE(barcode_editor_checkdigit(kind, base), check);
    QCOMPARE(normalize_barcode_value(kind, base), normalized);
    if (base_len > 0) {
        QCOMPARE(compute_barcode_checkdigit(kind, base), check);
    }
    if (!upca_base.isEmpty()) {
        QCOMPARE(_upce_to_upca_base(base), upca_base);
    }
}

void TestBarcodeValues::upce_expansion_needs_seven_digits()
{
    try {
        compute_barcode_checkdigit(QStringLiteral("UPCE"), QStringLiteral("012345"));
        QFAIL("a six-digit UPC-E base was expanded");
    } catch (const NvxError &error) {
        QCOMPARE(error.message(), QStringLiteral("UPC-E requer 7 dígitos base."));
    }
}

QTEST_APPLESS_MAIN(TestBarcodeValues)
#include "test_barcode_values.moc"
