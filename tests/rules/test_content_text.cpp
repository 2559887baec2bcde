// The text rules of the content assistants: the normalisation, the reading
// of saved texts in every shape a settings store can hand back, the card
// heights and the font size and line spacing given to an edited block.
#include "support/test_settings.h"

#include "base/app_settings.h"
#include "rules/content_text.h"
#include "rules/text_rules.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestContentText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { redirect_settings_to_temporary_dir(); }

    void normalize_text_data();
    void normalize_text();
    void normalization_is_idempotent();
    void too_long_refusal_data();
    void too_long_refusal();
    void saved_texts_from_value_data();
    void saved_texts_from_value();
    void saved_texts_round_trip_through_the_store();
    void unwritable_store_reports_failure();
    void option_height_data();
    void option_height();
    void edited_measures_data();
    void edited_measures();
};

void TestContentText::normalize_text_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only blanks and breaks") << QStringLiteral("  \n\t\n \u00a0 \r\n") << QString();
    QTest::newRow("upper case") << QStringLiteral("feito no brasil") << QStringLiteral("FEITO NO BRASIL");
    QTest::newRow("c cedilla") << QStringLiteral("confecção") << QStringLiteral("CONFECÇÃO");
    QTest::newRow("sharp s becomes SS") << QStringLiteral("straße") << QStringLiteral("STRASSE");
    QTest::newRow("CR LF and lone CR") << QStringLiteral("a\r\nb\rc") << QStringLiteral("A\nB\nC");
    QTest::newRow("trailing white space per line") << QStringLiteral("a  \nb\t\nc\u00a0\u2003") << QStringLiteral("A\nB\nC");
    QTest::newRow("leading spaces stay") << QStringLiteral("  a\n   b") << QStringLiteral("  A\n   B");
    QTest::newRow("inner blank lines stay") << QStringLiteral("a\n\n  \nb") << QStringLiteral("A\n\n\nB");
    QTest::newRow("edge blank lines go") << QStringLiteral("\n \n a\nb\n\n \n") << QStringLiteral(" A\nB");
    QTest::newRow("tab becomes a space") << QStringLiteral("lavar\tjunto") << QStringLiteral("LAVAR JUNTO");
    QTest::newRow("tab at a line end goes") << QStringLiteral("\ta\t\nb") << QStringLiteral(" A\nB");
    QTest::newRow("control character stays") << QStringLiteral("a\u0001b") << QStringLiteral("A\u0001B");
    QTest::newRow("right-to-left mark stays") << QStringLiteral("\u200fabc\u200f") << QStringLiteral("\u200fABC\u200f");
    QTest::newRow("digits and punctuation") << QStringLiteral("cnpj: 12.345.678/0001-90")
                                            << QStringLiteral("CNPJ: 12.345.678/0001-90");
}

void TestContentText::normalize_text()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(content_text::normalize_text(input), expected);
}

void TestContentText::too_long_refusal_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("empty") << 0 << QString();
    QTest::newRow("at the limit") << 10000 << QString();
    QTest::newRow("one over") << 10001
                              << QStringLiteral("O texto tem 10.001 caracteres, e um bloco de texto aceita no máximo "
                                                "10.000. Encurte o texto.");
    QTest::newRow("a paste of 12,000") << 12000
                                       << QStringLiteral("O texto tem 12.000 caracteres, e um bloco de texto aceita no "
                                                         "máximo 10.000. Encurte o texto.");
}

void TestContentText::too_long_refusal()
{
    QFETCH(int, length);
    QFETCH(QString, refusal);
    QCOMPARE(text_rules::too_long_refusal(QString(length, QLatin1Char('x'))), refusal);
}

void TestContentText::normalization_is_idempotent()
{
    const QString once = content_text::normalize_text(QStringLiteral("\n  straße  \r\n\r\n ç \n"));
    QCOMPARE(content_text::normalize_text(once), once);
}

void TestContentText::saved_texts_from_value_data()
{
    const QStringList ready{QStringLiteral("FEITO NO BRASIL"), QStringLiteral("FEITO NO\nBRASIL")};
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("ready");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("missing") << QVariant() << ready << QStringList();
    QTest::newRow("one string") << QVariant(QStringLiteral("made in italy")) << ready
                                << QStringList{QStringLiteral("MADE IN ITALY")};
    QTest::newRow("empty string") << QVariant(QString()) << ready << QStringList();
    QTest::newRow("list in order") << QVariant(QStringList{QStringLiteral("b"), QStringLiteral("a")}) << ready
                                   << QStringList{QStringLiteral("B"), QStringLiteral("A")};
    QTest::newRow("duplicates in different case: first wins")
        << QVariant(QStringList{QStringLiteral("Outro"), QStringLiteral("x"), QStringLiteral("OUTRO ")}) << ready
        << QStringList{QStringLiteral("OUTRO"), QStringLiteral("X")};
    QTest::newRow("ready text saved is dropped")
        << QVariant(QStringList{QStringLiteral("feito no\r\nbrasil"), QStringLiteral("y")}) << ready
        << QStringList{QStringLiteral("Y")};
    QTest::newRow("empty and blank entries dropped")
        << QVariant(QStringList{QString(), QStringLiteral(" \n "), QStringLiteral("z")}) << ready
        << QStringList{QStringLiteral("Z")};
    QTest::newRow("entries are normalised") << QVariant(QStringList{QStringLiteral("\n linha  \n\n")}) << ready
                                            << QStringList{QStringLiteral(" LINHA")};
    QTest::newRow("a number") << QVariant(42) << ready << QStringList();
    QTest::newRow("a map") << QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}}) << ready << QStringList();
    QTest::newRow("a list holding maps") << QVariant(QVariantList{QVariantMap{{QStringLiteral("a"), 1}}, QVariantMap{}}) << ready
                                         << QStringList();
    QTest::newRow("a list mixing texts and other values")
        << QVariant(QVariantList{QStringLiteral("k"), 7, QVariantMap{}, QStringLiteral("l")}) << ready
        << QStringList{QStringLiteral("K"), QStringLiteral("L")};
    QTest::newRow("no ready texts") << QVariant(QStringList{QStringLiteral("feito no brasil")}) << QStringList()
                                    << QStringList{QStringLiteral("FEITO NO BRASIL")};
}

void TestContentText::saved_texts_from_value()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, ready);
    QFETCH(QStringList, expected);
    QCOMPARE(content_text::saved_texts_from_value(stored, ready), expected);
}

void TestContentText::saved_texts_round_trip_through_the_store()
{
    // INI files hand a one-element list back as a plain text; both read the same.
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    settings.clear();
    const QString key = settings_keys::SPECIAL_MESSAGE_OPTIONS;
    for (const QStringList &texts :
         {QStringList{QStringLiteral("UMA")}, QStringList{QStringLiteral("A\nB"), QStringLiteral("C, D")}, QStringList()}) {
        QVERIFY(content_text::write_saved_texts(settings, key, texts));
        QSettings reread(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QCOMPARE(content_text::read_saved_texts(reread, key, {}), texts);
    }
}

void TestContentText::unwritable_store_reports_failure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder where the settings file should be: no process can write it, root included.
    const QString file = dir.filePath(QStringLiteral("blocked.ini"));
    QVERIFY(QDir().mkpath(file));
    QSettings settings(file, QSettings::IniFormat);
    QVERIFY(!content_text::write_saved_texts(settings, settings_keys::ORIGIN_PRODUCT_OPTIONS, {QStringLiteral("X")}));
}

void TestContentText::option_height_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");
    QTest::newRow("empty") << QString() << 58;
    QTest::newRow("one line") << QStringLiteral("FEITO NO BRASIL") << 58;
    QTest::newRow("two lines") << QStringLiteral("FEITO NO\nBRASIL") << 80;
    QTest::newRow("three lines") << QStringLiteral("A\nB\nC") << 102;
    QTest::newRow("empty middle line counts") << QStringLiteral("A\n\nC") << 102;
}

void TestContentText::option_height()
{
    QFETCH(QString, text);
    QFETCH(int, height);
    QCOMPARE(content_text::option_height_for_text(text), height);
}

void TestContentText::edited_measures_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("font_size");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("line_spacing");
    QTest::newRow("kept") << 14.0 << 8 << 14 << 0.9 << 0.9;
    QTest::newRow("fraction truncated") << 12.9 << 8 << 12 << 1.0 << 1.0;
    QTest::newRow("raised to 8") << 5.0 << 8 << 8 << 0.7 << 0.7;
    QTest::newRow("zero takes the fallback") << 0.0 << 8 << 8 << 0.0 << 0.8;
    QTest::newRow("zero with the grade fallback") << 0.0 << 14 << 14 << 1.5 << 1.0;
    QTest::newRow("negative") << -3.0 << 8 << 8 << -1.0 << 0.7;
    QTest::newRow("spacing below range") << 9.0 << 8 << 9 << 0.5 << 0.7;
}

void TestContentText::edited_measures()
{
    QFETCH(double, size);
    QFETCH(int, fallback);
    QFETCH(int, font_size);
    QFETCH(double, spacing);
    QFETCH(double, line_spacing);
    QCOMPARE(content_text::edited_font_size(size, fallback), font_size);
    QCOMPARE(content_text::edited_line_spacing(spacing), line_spacing);
}

QTEST_GUILESS_MAIN(TestContentText)
#include "test_content_text.moc"
