// The model's kind table against the items: a new item writes exactly the
// default record of its kind, and reading a record keeps each key within the
// bounds the table gives.
#include "base/nvx_error.h"
#include "editor/barcode_item.h"
#include "editor/frame_item.h"
#include "editor/image_item.h"
#include "editor/item_kinds.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/qr_code_item.h"
#include "editor/text_item.h"
#include "model/kind_table.h"

#include <QGuiApplication>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// A new item of each kind with its defaults, as the program makes one.
std::unique_ptr<BaseDesignItem> fresh_item(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return std::make_unique<TextItem>();
    case Kind::Frame:
        return std::make_unique<FrameItem>();
    case Kind::Image:
        return std::make_unique<ImageItem>();
    case Kind::Barcode:
        return std::make_unique<BarcodeItem>();
    case Kind::QRCode:
        return std::make_unique<QRCodeItem>();
    case Kind::LaundrySymbols:
        return std::make_unique<LaundrySymbolsGroupItem>();
    }
    return nullptr;
}

Record default_of(const KindRow &kind) { return kind_table::default_record(kind, QGuiApplication::font().family()); }

// The record the item builds from `record`, written back; throws NvxError
// when the record cannot be read.
Record read_back(const Record &record) { return item_kinds::create_from_record(record)->to_dict(); }

} // namespace

Q_DECLARE_METATYPE(Kind)

namespace {

void add_kinds()
{
    QTest::addColumn<Kind>("kind");
    for (const KindRow &row : kind_table::all())
        QTest::newRow(row.record_name) << row.kind;
}

} // namespace

class TestKindTable : public QObject {
    Q_OBJECT
private slots:
    void new_item_writes_the_default_record_data() { add_kinds(); }
    void new_item_writes_the_default_record();
    void bare_record_reads_as_the_default_record_data() { add_kinds(); }
    void bare_record_reads_as_the_default_record();
    void values_beyond_bounds_are_refused_or_clamped_data() { add_kinds(); }
    void values_beyond_bounds_are_refused_or_clamped();
    void editor_kinds_take_names_from_the_table();
};

// Byte for byte: same keys, same order, same values and number types.
void TestKindTable::new_item_writes_the_default_record()
{
    QFETCH(Kind, kind);
    const KindRow &row = kind_table::row(kind);
    QCOMPARE(row.kind, kind);
    QCOMPARE(QString::fromStdString(fresh_item(kind)->to_dict().dump()), QString::fromStdString(default_of(row).dump()));
}

// A record holding only its type is read with every key's default.
void TestKindTable::bare_record_reads_as_the_default_record()
{
    QFETCH(Kind, kind);
    const KindRow &row = kind_table::row(kind);
    Record bare = Record::object();
    bare["type"] = row.record_name;
    QCOMPARE(QString::fromStdString(read_back(bare).dump()), QString::fromStdString(default_of(row).dump()));
}

// Every bounded key of every kind, just past each bound: the record is
// refused, or the value comes back at the bound.
void TestKindTable::values_beyond_bounds_are_refused_or_clamped()
{
    QFETCH(Kind, kind);
    const KindRow &row = kind_table::row(kind);
    for (const RecordKey &key : row.keys) {
        if (key.written_only)
            continue;
        const auto probe = [&](const Record &value, Beyond beyond, const Record &bound) {
            Record record = default_of(row);
            record[key.name] = value;
            const QByteArray what = QByteArray(row.record_name) + "." + key.name + " = " + value.dump().c_str();
            if (beyond == Beyond::Refused) {
                bool refused = false;
                try {
                    read_back(record);
                } catch (const NvxError &) {
                    refused = true;
                }
                QVERIFY2(refused, what.constData());
            } else {
                QVERIFY2(read_back(record).at(key.name).dump() == bound.dump(), what.constData());
            }
        };
        const bool integer = key.value == KeyValue::Integer;
        if (std::isfinite(key.low)) {
            const double past = key.low_included ? (integer ? key.low - 1 : key.low - 0.05) : key.low;
            probe(integer ? Record(int(past)) : Record(past), key.below, integer ? Record(int(key.low)) : Record(key.low));
        }
        if (std::isfinite(key.high)) {
            const double past = integer ? key.high + 1 : key.high * 1.5;
            probe(integer ? Record(int(past)) : Record(past), key.above, integer ? Record(int(key.high)) : Record(key.high));
        }
        if (key.max_size > 0) {
            Record longer;
            if (key.value == KeyValue::List) {
                longer = Record::array();
                for (int i = 0; i <= key.max_size; ++i)
                    longer.push_back(1);
            } else {
                longer = std::string(std::size_t(key.max_size) + 1, 'A');
            }
            probe(longer, Beyond::Refused, Record());
        }
    }
}

void TestKindTable::editor_kinds_take_names_from_the_table()
{
    QCOMPARE(item_kinds::all().size(), kind_table::all().size());
    for (const KindRow &row : kind_table::all()) {
        QCOMPARE(kind_table::by_record_name(row.record_name), &row);
        const ItemKind *kind = item_kinds::by_record_name(row.record_name);
        QVERIFY2(kind, row.record_name);
        QCOMPARE(QString::fromUtf8(kind->tooltip), QString::fromUtf8(row.display_name));
        QCOMPARE(fresh_item(row.kind)->type(), kind->type_id);
    }
    QVERIFY(!kind_table::by_record_name("base"));
}

QTEST_MAIN(TestKindTable)
#include "test_kind_table.moc"
