// Fields written {{NAME}} in texts and values: what counts as a field, how
// a text is filled, and which records of a design hold them.
#include "model/data_fields.h"

#include <QtTest>

class TestDataFields : public QObject {
    Q_OBJECT
private slots:
    void fields_and_filling_data();
    void fields_and_filling();
    void document_fields_come_from_texts_and_values();
};

void TestDataFields::fields_and_filling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("filled"); // each field replaced by <NAME>
    QTest::newRow("plain") << "LOTE 12" << QStringList() << "LOTE 12";
    QTest::newRow("one") << "LOTE {{lote}}" << QStringList{"lote"} << "LOTE <lote>";
    QTest::newRow("two and a repeat") << "{{REF}}-{{Cor_2}} {{ref}}" << QStringList{"REF", "Cor_2"} << "<REF>-<Cor_2> <ref>";
    QTest::newRow("accented letters") << "{{CÓDIGO}}" << QStringList{"CÓDIGO"} << "<CÓDIGO>";
    QTest::newRow("unclosed") << "{{LOTE e mais" << QStringList() << "{{LOTE e mais";
    QTest::newRow("one brace") << "{{LOTE}" << QStringList() << "{{LOTE}";
    QTest::newRow("empty name") << "{{}}" << QStringList() << "{{}}";
    QTest::newRow("blank inside") << "{{ LOTE }}" << QStringList() << "{{ LOTE }}";
    QTest::newRow("hyphen") << "{{A-B}}" << QStringList() << "{{A-B}}";
    QTest::newRow("third brace before") << "{{{LOTE}}}" << QStringList{"LOTE"} << "{<LOTE>}";
    QTest::newRow("unclosed then field") << "{{x {{Y}}" << QStringList{"Y"} << "{{x <Y>";
    QTest::newRow("at the end") << "A{{B}}" << QStringList{"B"} << "A<B>";
}

void TestDataFields::fields_and_filling()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, filled);
    QCOMPARE(data_fields::field_names(text), names);
    QCOMPARE(data_fields::has_fields(text), !names.isEmpty());
    QCOMPARE(data_fields::fill_fields(text, [](const QString &name) { return "<" + name + ">"; }), filled);
}

void TestDataFields::document_fields_come_from_texts_and_values()
{
    Document document;
    document.items.push_back(Record{{"type", "text"}, {"text", "REF {{REF}}"}});
    document.items.push_back(Record{{"type", "barcode"}, {"value", "{{EAN}}"}});
    document.items.push_back(Record{{"type", "qrcode"}, {"value", "https://x/{{ref}}/{{LOTE}}"}});
    // Only texts and values hold fields: a frame's or an image's keys never do.
    document.items.push_back(Record{{"type", "image"}, {"path", "{{FOTO}}.png"}, {"text", "{{NOPE}}"}});
    document.items.push_back(Record{{"type", "text"}, {"text", 12}});
    QCOMPARE(data_fields::document_fields(document), (QStringList{"REF", "EAN", "LOTE"}));
}

QTEST_APPLESS_MAIN(TestDataFields)
#include "test_data_fields.moc"
