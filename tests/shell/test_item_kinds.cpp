// The table of item kinds against what reads it: the record dispatch, the
// placing tools and the property routes.
#include "editor/base_design_item.h"
#include "editor/design_item_types.h"
#include "editor/item_kinds.h"
#include "shell/item_property_routes.h"

#include <QSet>
#include <QtTest>

class TestItemKinds : public QObject {
    Q_OBJECT
private slots:
    void every_kind_reads_back_its_own_record();
    void tools_and_names_are_unique();
    void unknown_records_build_nothing();
};

// A new item of each kind writes a record that builds the same kind again,
// with an identical record; the kinds a tool places with a dialog have a route.
void TestItemKinds::every_kind_reads_back_its_own_record()
{
    for (const ItemKind &kind : item_kinds::all()) {
        if (!kind.tool)
            continue;
        const std::unique_ptr<BaseDesignItem> fresh = kind.create_new();
        QCOMPARE(fresh->type(), kind.type_id);
        const Record record = fresh->to_dict();
        QCOMPARE(QString::fromStdString(record.at("type").get<std::string>()), QString::fromUtf8(kind.record_name));
        const std::unique_ptr<BaseDesignItem> read = item_kinds::create_from_record(record);
        QVERIFY(read);
        QCOMPARE(read->type(), kind.type_id);
        QCOMPARE(read->to_dict().dump(), record.dump());
        QCOMPARE(item_kinds::by_type_id(kind.type_id), &kind);
        if (kind.opens_dialog_when_placed)
            QVERIFY2(has_property_route(kind.type_id), kind.record_name);
    }
}

void TestItemKinds::tools_and_names_are_unique()
{
    QSet<QString> names;
    QSet<int> tools;
    for (const ItemKind &kind : item_kinds::all()) {
        QVERIFY(!names.contains(QString::fromUtf8(kind.record_name)));
        names << QString::fromUtf8(kind.record_name);
        if (kind.tool) {
            QVERIFY(*kind.tool != Tool::Select);
            QVERIFY(!tools.contains(int(*kind.tool)));
            tools << int(*kind.tool);
            QCOMPARE(item_kinds::by_tool(*kind.tool), &kind);
            QVERIFY(*kind.icon_file && *kind.tooltip);
        }
    }
    QVERIFY(!item_kinds::by_tool(Tool::Select));
}

void TestItemKinds::unknown_records_build_nothing()
{
    for (const char *text : {R"({"type": "probe"})", R"({"x": 1})", R"({"type": 3})", R"([1, 2])", R"("text")"})
        QVERIFY2(!item_kinds::create_from_record(Record::parse(text)), text);
}

QTEST_MAIN(TestItemKinds)
#include "test_item_kinds.moc"
