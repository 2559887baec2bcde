#include "dialogs/barcode_properties_dialog.h"
#include "dialogs/q_font_combo_box_fixed.h"
#include "dialogs/qr_code_properties_dialog.h"
#include "editor/barcode_item.h"
#include "editor/canvas_view.h"
#include "editor/label_scene.h"
#include "editor/qr_code_item.h"
#include "shell/property_editor.h"
#include "support/modal_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

namespace {

Record json(const QString &text) { return Record::parse(text.toStdString()); }

void select_kind(BarcodePropertiesDialog &dialog, const QString &kind)
{
    const int index = dialog.kind_combo->findData(kind);
    QVERIFY(index >= 0);
    dialog.kind_combo->setCurrentIndex(index);
}

QStringList keys_of(const Record &record)
{
    QStringList keys;
    for (auto it = record.begin(); it != record.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

class TestBarcodeDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10)); }

    void form_and_symbologies()
    {
        BarcodePropertiesDialog dialog(nullptr, Record::object());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Propriedades do código de barras"));
        QCOMPARE(dialog.width(), 520);
        QCOMPARE(dialog.value_edit->width(), 220);
        QVERIFY(dialog.checkdigit_label->minimumWidth() >= 80);
        QStringList labels, kinds;
        for (int i = 0; i < dialog.kind_combo->count(); ++i) {
            labels << dialog.kind_combo->itemText(i);
            kinds << dialog.kind_combo->itemData(i).toString();
        }
        QCOMPARE(kinds, (QStringList{"EAN13", "EAN8", "UPCA", "UPCE", "Code128A", "Code128B", "Code128C", "Code128Auto",
                                     "Standard39", "Code25"}));
        QCOMPARE(labels, (QStringList{"EAN13", "EAN8", "UPCA", "UPCE", "Code 128 A", "Code 128 B", "Code 128 C",
                                      "Code 128 Autoswitch", "Code 39", "Code 25"}));
        bool hint_found = false;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            hint_found |= label->text()
                          == QStringLiteral("Para EAN13, EAN8, UPCA e UPCE você informa apenas a base. "
                                            "O dígito verificador é calculado automaticamente.");
        QVERIFY(hint_found);
        QCOMPARE(dialog.show_text_check->text(), QStringLiteral("Exibir caracteres humanos"));
    }

    void opens_with_record_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<int>("max_length");

        QTest::newRow("EAN13 with its check digit") << R"({"barcode_kind": "EAN13", "value": "1234567890128"})"
                                                    << "EAN13"
                                                    << "123456789012"
                                                    << "-8"
                                                    << "Informe 12 dígitos" << 12;
        QTest::newRow("empty record") << "{}"
                                      << "EAN13"
                                      << "123456789012"
                                      << "-8"
                                      << "Informe 12 dígitos" << 12;
        QTest::newRow("EAN8 base") << R"({"barcode_kind": "EAN8", "value": "1234567"})"
                                   << "EAN8"
                                   << "1234567"
                                   << "-0"
                                   << "Informe 7 dígitos" << 7;
        QTest::newRow("UPCA base") << R"({"barcode_kind": "UPCA", "value": "03600029145"})"
                                   << "UPCA"
                                   << "03600029145"
                                   << "-2"
                                   << "Informe 11 dígitos" << 11;
        QTest::newRow("UPCE base") << R"({"barcode_kind": "UPCE", "value": "0123456"})"
                                   << "UPCE"
                                   << "0123456"
                                   << "-5"
                                   << "Informe 7 dígitos" << 7;
        QTest::newRow("UPCE number system 2") << R"({"barcode_kind": "UPCE", "value": "2123456"})"
                                              << "UPCE"
                                              << "2123456"
                                              << "-?"
                                              << "Informe 7 dígitos" << 7;
        QTest::newRow("Code 128 B as it stands") << R"({"barcode_kind": "Code128B", "value": " AB-12 "})"
                                                 << "Code128B"
                                                 << " AB-12 "
                                                 << ""
                                                 << "Conteúdo do código" << 200;
        QTest::newRow("EAN13 field") << R"({"barcode_kind": "EAN13", "value": "{{EAN}}"})"
                                     << "EAN13"
                                     << "{{EAN}}"
                                     << ""
                                     << "Informe 12 dígitos" << 200;
        QTest::newRow("UPCA digits and a long field") << R"({"barcode_kind": "UPCA", "value": "789{{REFERENCIA_DO_PRODUTO}}"})"
                                                      << "UPCA"
                                                      << "789{{REFERENCIA_DO_PRODUTO}}"
                                                      << ""
                                                      << "Informe 11 dígitos" << 200;
        QTest::newRow("unlisted kind") << R"({"barcode_kind": "PDF417", "value": "12345"})"
                                       << "EAN13"
                                       << "12345"
                                       << "-?"
                                       << "Informe 12 dígitos" << 12;
    }

    void opens_with_record()
    {
        QFETCH(QString, record);
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, placeholder);
        QFETCH(int, max_length);

        BarcodePropertiesDialog dialog(nullptr, json(record));
        QCOMPARE(dialog.current_kind(), kind);
        QCOMPARE(dialog.value_edit->text(), field);
        QCOMPARE(dialog.checkdigit_label->text(), label);
        QCOMPARE(dialog.value_edit->placeholderText(), placeholder);
        QCOMPARE(dialog.value_edit->maxLength(), max_length);
        QCOMPARE(QString::fromStdString(dialog.values()["barcode_kind"].get<std::string>()), kind);
    }

    void typing_keeps_base_digits()
    {
        BarcodePropertiesDialog dialog(nullptr, json(R"({"barcode_kind": "EAN8", "value": ""})"));
        QCOMPARE(dialog.checkdigit_label->text(), QStringLiteral("-?"));
        QTest::keyClicks(dialog.value_edit, QStringLiteral("1a2"));
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("12"));
        QCOMPARE(dialog.checkdigit_label->text(), QStringLiteral("-?"));
        QTest::keyClicks(dialog.value_edit, QStringLiteral("34567"));
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("1234567"));
        QCOMPARE(dialog.checkdigit_label->text(), QStringLiteral("-0"));
        QTest::keyClick(dialog.value_edit, Qt::Key_8);
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("1234567"));
        QVERIFY(!dialog._updating_value);
    }

    // A brace starts a field: from there on the content is taken as typed,
    // and without one the field keeps only base digits again.
    void typing_a_field()
    {
        BarcodePropertiesDialog dialog(nullptr, json(R"({"barcode_kind": "EAN13", "value": ""})"));
        QTest::keyClicks(dialog.value_edit, QStringLiteral("789{{Ref_Produto}}"));
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("789{{Ref_Produto}}"));
        QCOMPARE(dialog.checkdigit_label->text(), QString());
        QCOMPARE(dialog.values()["value"].get<std::string>(), std::string("789{{Ref_Produto}}"));

        select_kind(dialog, QStringLiteral("EAN8"));
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("789{{Ref_Produto}}"));
        select_kind(dialog, QStringLiteral("Code128B"));
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("789{{Ref_Produto}}"));
        select_kind(dialog, QStringLiteral("EAN13"));

        dialog.value_edit->setText(QStringLiteral("12a3"));
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("123"));
        QCOMPARE(dialog.value_edit->maxLength(), 12);
        QCOMPARE(dialog.checkdigit_label->text(), QStringLiteral("-?"));

        // Pasted whole, however long its name.
        dialog.value_edit->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("{{CODIGO_DE_BARRAS_DO_PRODUTO}}"));
        dialog.value_edit->paste();
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("{{CODIGO_DE_BARRAS_DO_PRODUTO}}"));
        QGuiApplication::clipboard()->clear();
    }

    void pasting_is_cut_then_filtered()
    {
        BarcodePropertiesDialog dialog(nullptr, json(R"({"barcode_kind": "EAN13", "value": ""})"));
        QGuiApplication::clipboard()->setText(QStringLiteral("123-456-789-012"));
        dialog.value_edit->paste();
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("123456789"));
        QCOMPARE(dialog.checkdigit_label->text(), QStringLiteral("-?"));
    }

    // The flag marks the dialog's own rewrites: while it is set, a change of
    // the field is left alone.
    void own_rewrites_are_not_handled_again()
    {
        BarcodePropertiesDialog dialog(nullptr, json(R"({"barcode_kind": "EAN8", "value": "12"})"));
        dialog._updating_value = true;
        dialog.value_edit->setText(QStringLiteral("12ab"));
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("12ab"));
        dialog._updating_value = false;
        dialog.value_edit->setText(QStringLiteral("3ab4"));
        QCOMPARE(dialog.value_edit->text(), QStringLiteral("34"));
    }

    void kind_switches_data()
    {
        QTest::addColumn<QString>("from_kind");
        QTest::addColumn<QString>("from_text");
        QTest::addColumn<QString>("to_kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<int>("max_length");

        QTest::newRow("Code 128 B AB12 to EAN13") << "Code128B"
                                                  << "AB12"
                                                  << "EAN13"
                                                  << "12"
                                                  << "-?"
                                                  << "Informe 12 dígitos" << 12;
        QTest::newRow("long digits to EAN8") << "Code128B"
                                             << "123456789012345"
                                             << "EAN8"
                                             << "1234567"
                                             << "-0"
                                             << "Informe 7 dígitos" << 7;
        QTest::newRow("to UPCA") << "Standard39"
                                 << "036-000-291-45"
                                 << "UPCA"
                                 << "03600029145"
                                 << "-2"
                                 << "Informe 11 dígitos" << 11;
        QTest::newRow("to UPCE, number system 2") << "Code25"
                                                  << "2123456"
                                                  << "UPCE"
                                                  << "2123456"
                                                  << "-?"
                                                  << "Informe 7 dígitos" << 7;
        QTest::newRow("EAN13 to Code 128 C") << "EAN13"
                                             << "123456789012"
                                             << "Code128C"
                                             << "123456789012"
                                             << ""
                                             << "Conteúdo do código" << 200;
        QTest::newRow("EAN13 to EAN8") << "EAN13"
                                       << "123456789012"
                                       << "EAN8"
                                       << "1234567"
                                       << "-0"
                                       << "Informe 7 dígitos" << 7;
    }

    // Switching back to a kind without check digit keeps the text.
    void kind_switches()
    {
        QFETCH(QString, from_kind);
        QFETCH(QString, from_text);
        QFETCH(QString, to_kind);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, placeholder);
        QFETCH(int, max_length);

        Record record{{"barcode_kind", from_kind.toStdString()}, {"value", from_text.toStdString()}};
        BarcodePropertiesDialog dialog(nullptr, record);
        select_kind(dialog, to_kind);
        QCOMPARE(dialog.value_edit->text(), text);
        QCOMPARE(dialog.checkdigit_label->text(), label);
        QCOMPARE(dialog.value_edit->placeholderText(), placeholder);
        QCOMPARE(dialog.value_edit->maxLength(), max_length);

        select_kind(dialog, QStringLiteral("Code128B"));
        QCOMPARE(dialog.value_edit->text(), text);
        QCOMPARE(dialog.checkdigit_label->text(), QString());
    }

    void values_keys_and_types()
    {
        const Record record = json(R"({"barcode_kind": "Standard39", "value": "NVX 39", "show_text": 0,
            "rotation": 45, "text_font_family": "nenhuma fonte assim", "text_font_size": 3, "min_font_size": 5,
            "text_bold": true, "text_italic": "sim", "text_underline": false})");
        BarcodePropertiesDialog dialog(nullptr, record);
        QCOMPARE(dialog.size_spin->minimum(), 5);
        QCOMPARE(dialog.size_spin->maximum(), 500);
        QCOMPARE(dialog.rotation_combo->currentText(), QStringLiteral("0"));
        dialog.rotation_combo->setCurrentText(QStringLiteral("270"));

        const Record values = dialog.values();
        QCOMPARE(keys_of(values), (QStringList{"barcode_kind", "value", "show_text", "rotation", "text_font_family",
                                               "text_font_size", "text_bold", "text_italic", "text_underline"}));
        QCOMPARE(values["barcode_kind"].get<std::string>(), std::string("Standard39"));
        QCOMPARE(values["value"].get<std::string>(), std::string("NVX 39"));
        QCOMPARE(values["show_text"].get<bool>(), false);
        QVERIFY(values["rotation"].is_number_integer());
        QCOMPARE(values["rotation"].get<int>(), 270);
        // An uninstalled family leaves the first of the sorted list selected.
        QCOMPARE(QString::fromStdString(values["text_font_family"].get<std::string>()), dialog.font_combo->itemText(0));
        QCOMPARE(values["text_font_size"].get<int>(), 5);
        QCOMPARE(values["text_bold"].get<bool>(), true);
        QCOMPARE(values["text_italic"].get<bool>(), true);
        QCOMPARE(values["text_underline"].get<bool>(), false);
    }

    void canvas_applies_barcode_dialog_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");

        QTest::newRow("Code 128 C") << "Code128C"
                                    << "123456"
                                    << "OK"
                                    << "123456"
                                    << "";
        QTest::newRow("EAN8 base completed by the item") << "EAN8"
                                                         << "1234567"
                                                         << "OK"
                                                         << "12345670"
                                                         << "";
        QTest::newRow("incomplete EAN13 base accepted") << "EAN13"
                                                        << "12345678901"
                                                        << "OK"
                                                        << "12345678901"
                                                        << "EAN13 requer 12 dígitos para calcular o dígito verificador.";
        QTest::newRow("EAN13 too short") << "EAN13"
                                         << "12"
                                         << "OK"
                                         << "12"
                                         << "EAN13 requer 12 dígitos para calcular o dígito verificador.";
        QTest::newRow("EAN13 field") << "EAN13"
                                     << "{{EAN}}"
                                     << "OK"
                                     << "{{EAN}}"
                                     << "";
        QTest::newRow("EAN8 digits and a field") << "EAN8"
                                                 << "789{{REF}}"
                                                 << "OK"
                                                 << "789{{REF}}"
                                                 << "";
        QTest::newRow("cancelled") << "Code128B"
                                   << "NADA"
                                   << "Cancelar"
                                   << "1234567890128"
                                   << "";
    }

    // The route takes a snapshot, sets kind and title, then applies the values.
    void canvas_applies_barcode_dialog()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, value);
        QFETCH(QString, error);

        CanvasView view;

        PropertyEditor properties(&view);
        auto *item = new BarcodeItem();
        view.scene_obj->addItem(item);
        const int snapshots = view.editor()->undo_stack()->index();
        const bool accepted = button == QLatin1String("OK");

        bool reached = false;
        when_modal_appears([&](QWidget *modal) {
            auto *dialog = qobject_cast<BarcodePropertiesDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            reached = true;
            select_kind(*dialog, kind);
            dialog->value_edit->clear();
            QTest::keyClicks(dialog->value_edit, typed);
            dialog->rotation_combo->setCurrentText(QStringLiteral("90"));
            click_button(dialog, button);
        });
        view.open_properties_for_item(item);
        QVERIFY(reached);

        QCOMPARE(item->barcode_kind, accepted ? kind : QStringLiteral("EAN13"));
        QCOMPARE(item->title, item->barcode_kind);
        QCOMPARE(item->value, value);
        QCOMPARE(item->error_message, error);
        QCOMPARE(item->rotation_value, accepted ? 90 : 0);
        QCOMPARE(view.editor()->undo_stack()->index(), snapshots + (accepted ? 1 : 0));
    }

    void tools_place_item_and_open_dialog_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("dialog_class");
        QTest::addColumn<int>("item_type");
        QTest::newRow("barcode") << "barcode"
                                 << "BarcodePropertiesDialog" << int(BarcodeItem::Type);
        QTest::newRow("qrcode") << "qrcode"
                                << "QRCodePropertiesDialog" << int(QRCodeItem::Type);
    }

    // Cancelling the dialog keeps the new item with its defaults.
    void tools_place_item_and_open_dialog()
    {
        QFETCH(QString, tool);
        QFETCH(QString, dialog_class);
        QFETCH(int, item_type);

        CanvasView view;

        PropertyEditor properties(&view);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.current_tool = *item_kinds::by_record_name(tool.toStdString())->tool;
        const QPoint at = view.mapFromScene(QPointF(40, 30));

        QString opened;
        when_modal_appears([&](QWidget *modal) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            click_button(modal, QStringLiteral("Cancelar"));
        });
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);

        QCOMPARE(opened, dialog_class);
        const QList<BaseDesignItem *> items = view.design_items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->type(), item_type);
        QCOMPARE(items.first()->pos(), view.mapToScene(at));
        QVERIFY(items.first()->isSelected());
        QCOMPARE(view.current_tool, Tool::Select);
        Record record{{"type", tool.toStdString()}};
        std::unique_ptr<BaseDesignItem> fresh = item_kinds::create_from_record(record);
        Record shown = items.first()->to_dict();
        shown["x"] = 0.0;
        shown["y"] = 0.0;
        QCOMPARE(QString::fromStdString(shown.dump()), QString::fromStdString(fresh->to_dict().dump()));
    }

    void qr_dialog_reads_and_returns_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rotation");
        QTest::newRow("defaults") << "{}" << QRCodeItem::DEFAULT_VALUE << 0;
        QTest::newRow("spaces kept") << R"({"value": "  a  b ", "rotation": 180})"
                                     << "  a  b " << 180;
        QTest::newRow("empty content") << R"({"value": "", "rotation": 45})"
                                       << "" << 0;
        QTest::newRow("address with a field") << R"({"value": "https://exemplo.com.br/{{REF}}"})"
                                              << "https://exemplo.com.br/{{REF}}" << 0;
    }

    void qr_dialog_reads_and_returns()
    {
        QFETCH(QString, record);
        QFETCH(QString, shown);
        QFETCH(int, rotation);

        QRCodePropertiesDialog dialog(nullptr, json(record));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Propriedades do QR Code"));
        QCOMPARE(dialog.width(), 420);
        QCOMPARE(dialog.value_edit->text(), shown);
        QCOMPARE(dialog.rotation_combo->currentText(), QString::number(rotation));

        when_modal_appears([](QWidget *modal) { QVERIFY(click_button(modal, QStringLiteral("OK"))); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        const Record values = dialog.values();
        QCOMPARE(keys_of(values), (QStringList{"value", "rotation"}));
        QCOMPARE(QString::fromStdString(values["value"].get<std::string>()), shown);
        QVERIFY(values["rotation"].is_number_integer());
        QCOMPARE(values["rotation"].get<int>(), rotation);
    }

    void qr_dialog_refuses_overlong_content_data()
    {
        QTest::addColumn<QString>("overlong");
        QTest::addColumn<QString>("fits");
        QTest::newRow("plain") << QString(4000, QLatin1Char('x')) << "https://example.com/curto";
        // Only the text around the fields is known when the dialog closes.
        QTest::newRow("with a field") << QString(4000, QLatin1Char('x')) + QStringLiteral("{{REF}}")
                                      << QStringLiteral("{{%1}}").arg(QString(4000, QLatin1Char('R')));
    }

    // OK with a content no QR symbol can hold shows why and keeps the dialog
    // open; a content that fits is then accepted.
    void qr_dialog_refuses_overlong_content()
    {
        QFETCH(QString, overlong);
        QFETCH(QString, fits);
        QRCodePropertiesDialog dialog(nullptr, Record::object());
        QString box_title, box_text;
        bool open_after_refusal = false;
        when_modal_appears([&](QWidget *modal) {
            auto *qr_dialog = qobject_cast<QRCodePropertiesDialog *>(modal);
            if (!qr_dialog) {
                modal->close();
                return;
            }
            qr_dialog->value_edit->setText(overlong);
            when_modal_appears([&](QWidget *box_widget) {
                auto *box = qobject_cast<QMessageBox *>(box_widget);
                if (!box) {
                    box_widget->close();
                    return;
                }
                box_title = box->windowTitle();
                box_text = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            click_button(qr_dialog, QStringLiteral("OK"));
            open_after_refusal = qr_dialog->isVisible() && QApplication::activeModalWidget() == qr_dialog;
            qr_dialog->value_edit->setText(fits);
            click_button(qr_dialog, QStringLiteral("OK"));
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(box_title, QStringLiteral("QR Code"));
        QVERIFY2(box_text.startsWith(QStringLiteral("O conteúdo é longo demais para um QR code.")), qPrintable(box_text));
        QVERIFY(box_text.contains(QStringLiteral("Não foi possível gerar o QR code")));
        QVERIFY(open_after_refusal);
        QCOMPARE(QString::fromStdString(dialog.values()["value"].get<std::string>()), fits);
    }

    void canvas_applies_qr_dialog()
    {
        CanvasView view;
        PropertyEditor properties(&view);
        auto *item = new QRCodeItem();
        view.scene_obj->addItem(item);
        const int snapshots = view.editor()->undo_stack()->index();
        when_modal_appears([](QWidget *modal) {
            auto *dialog = qobject_cast<QRCodePropertiesDialog *>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->value_edit->setText(QStringLiteral("Olá, etiqueta"));
            dialog->rotation_combo->setCurrentText(QStringLiteral("90"));
            click_button(dialog, QStringLiteral("OK"));
        });
        view.open_properties_for_item(item);
        QCOMPARE(item->value, QStringLiteral("Olá, etiqueta"));
        QCOMPARE(item->rotation(), 90.0);
        QCOMPARE(view.editor()->undo_stack()->index(), snapshots + 1);
    }
};

QTEST_MAIN(TestBarcodeDialog)
#include "test_barcode_dialog.moc"
