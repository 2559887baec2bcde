// The content roles against the texts that records store for them, and the
// role groups that decide upper case and managed blocks.
#include "model/content_role.h"

#include <QtTest>

Q_DECLARE_METATYPE(ContentRole)

class TestContentRole : public QObject {
    Q_OBJECT
private slots:
    void roles_and_stored_texts_data();
    void roles_and_stored_texts();
    void unknown_texts_name_no_role_data();
    void unknown_texts_name_no_role();
};

void TestContentRole::roles_and_stored_texts_data()
{
    QTest::addColumn<ContentRole>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("upper_case");
    QTest::addColumn<bool>("managed_text");
    QTest::newRow("none") << ContentRole::None << QString() << false << false;
    QTest::newRow("origin") << ContentRole::ProductOrigin << "product_origin" << true << true;
    QTest::newRow("cnpj") << ContentRole::ManufacturerCnpj << "manufacturer_cnpj" << true << true;
    QTest::newRow("composition") << ContentRole::Composition << "composition" << true << true;
    QTest::newRow("special message") << ContentRole::SpecialMessage << "special_message" << true << true;
    QTest::newRow("grade") << ContentRole::Grade << "grade" << false << true;
    // The care-symbol group is managed by its kind, not by its role.
    QTest::newRow("care symbols") << ContentRole::CareSymbols << "care_symbols" << false << false;
    QTest::newRow("care instructions") << ContentRole::CareInstructions << "care_instructions" << true << true;
}

void TestContentRole::roles_and_stored_texts()
{
    QFETCH(ContentRole, role);
    QFETCH(QString, text);
    QFETCH(bool, upper_case);
    QFETCH(bool, managed_text);
    QCOMPARE(role_text(role), text);
    QCOMPARE(role_from_text(text), std::optional<ContentRole>(role));
    QVERIFY(has_role(text, role));
    QCOMPARE(is_upper_case_role(role), upper_case);
    QCOMPARE(is_upper_case_role(text), upper_case);
    QCOMPARE(is_managed_text_role(role), managed_text);
    QCOMPARE(is_managed_text_role(text), managed_text);
}

// Records keep role texts the program does not know; they match no role and
// belong to no group. Comparisons are exact, as the stored text is.
void TestContentRole::unknown_texts_name_no_role_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("other kind of text") << "free";
    QTest::newRow("letter case") << "Grade";
    QTest::newRow("surrounding space") << " composition";
    QTest::newRow("panel key") << "origin";
}

void TestContentRole::unknown_texts_name_no_role()
{
    QFETCH(QString, text);
    QCOMPARE(role_from_text(text), std::nullopt);
    QVERIFY(!has_role(text, ContentRole::None));
    QVERIFY(!is_upper_case_role(text));
    QVERIFY(!is_managed_text_role(text));
}

QTEST_GUILESS_MAIN(TestContentRole)
#include "test_content_role.moc"
