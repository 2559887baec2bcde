/*
 * Feeds small JSON records to a text properties dialog and checks both what its widgets show and
 * what values() hands back, so that reading a record and writing one are tested as a pair.
 * Expected font families come from the installed font database, so results follow the machine's
 * fonts, and the application font has to be set before the first dialog because it serves as the
 * default family. The last two tests run exec(), which blocks until the dialog closes; their input
 * therefore comes from a callback registered beforehand. Whole records are compared as dumped
 * text, which makes key order and number types part of the expectation.
 */
#include "base/nvx_error.h"
#include "dialogs/q_font_combo_box_fixed.h"
#include "dialogs/text_properties_dialog.h"
#include "support/modal_driver.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QtTest>

#include <algorithm>

namespace {

Record json(const QString &text) { return Record::parse(text.toStdString()); }

// Comparing dumps is stricter than comparing values: the order of keys counts, and so does the
// difference between 12 and 12.0. When a comparison fails, QCOMPARE can print both texts.
QString dump(const Record &record) { return QString::fromStdString(record.dump()); }

QStringList sorted_families()
{
    QStringList families = QFontDatabase::families();
    // The plain QString comparison goes by UTF-16 units, where a surrogate pair such as U+1F600
    // (it starts with D83D) sorts before U+FB01. Comparing the UCS-4 forms puts U+FB01 first,
    // which is the code point order expected of the combo box.
    std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return families;
}

// Collects all checked keys instead of stopping at the first, so that comparing the result with a
// one-element list also proves that no second button is checked.
QStringList checked_alignments(const TextPropertiesDialog &dialog)
{
    QStringList keys;
    for (auto it = dialog.align_buttons.cbegin(); it != dialog.align_buttons.cend(); ++it)
        if (it.value()->isChecked())
            keys << it.key();
    return keys;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data fills the
// table for the slot of the same name without the suffix, which then runs once per row and reads
// its row with QFETCH.
class TestTextPropertiesDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void font_combo_lists_families_by_code_point();
    void window_and_form_rows();
    void text_stops_at_the_block_limit();
    void empty_record_shows_defaults();
    void font_size_range_data();
    void font_size_range();
    void font_family_selection_data();
    void font_family_selection();
    void rotation_selection_data();
    void rotation_selection();
    void alignment_selection_data();
    void alignment_selection();
    void shown_text_is_cleaned();
    void values_keys_and_types();
    void bad_value_fails_data();
    void bad_value_fails();

    void edited_and_accepted_modally();
    void closed_without_ok_is_rejected_data();
    void closed_without_ok_is_rejected();
};

void TestTextPropertiesDialog::initTestCase()
{
    // This family is what a record without a usable font_family key is expected to show, so
    // empty_record_shows_defaults() and font_family_selection() depend on it.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    // With a single family the first and the last entry would be the same, and a selection that
    // moved could not be told from one that stayed.
    QVERIFY2(sorted_families().size() >= 2, "the tests need at least two installed font families");
}

void TestTextPropertiesDialog::font_combo_lists_families_by_code_point()
{
    QFontComboBoxFixed combo;
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    QCOMPARE(entries, sorted_families());
    QCOMPARE(combo.currentIndex(), 0);

    // The last entry is chosen because index 0 is current at the start, so reaching it proves that
    // the call moved the selection.
    const QString last = entries.last();
    combo.setCurrentFontByFamily(last);
    QCOMPARE(combo.currentText(), last);
    QCOMPARE(combo.currentFont().family(), last);
    // No exact entry: the selection stays.
    combo.setCurrentFontByFamily(last.toLower() == last ? last.toUpper() : last.toLower());
    combo.setCurrentFontByFamily(QStringLiteral("No Such Family"));
    combo.setCurrentFontByFamily(QString());
    // The three calls before this use the name in another case, an unknown name and an empty name.
    // None of them may move the selection back to the first entry or clear it.
    QCOMPARE(combo.currentText(), last);
}

void TestTextPropertiesDialog::text_stops_at_the_block_limit()
{
    TextPropertiesDialog dialog(nullptr, Record::object());
    // isVisible() is true for a child widget only while its window is shown, so the check of the
    // limit label further down needs a dialog that is really on screen.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.text_limit_label->isHidden());
    // A paste that would pass the limit keeps the text there and what fits of the paste.
    dialog.text_edit->setPlainText(QStringLiteral("início"));
    // setPlainText() leaves the cursor at the start. Without this move the long insertion would
    // land in front of the word and the expected text would be the other way round.
    dialog.text_edit->moveCursor(QTextCursor::End);
    dialog.text_edit->insertPlainText(QString(12000, QLatin1Char('z')));
    // The word has 6 characters, so 10000 - 6 = 9994 of the 12000 inserted letters fit and the
    // other 2006 are dropped. The limit cuts the insertion short; it neither refuses it whole nor
    // eats into the text already there.
    QCOMPARE(dialog.text_edit->toPlainText(), QStringLiteral("início") + QString(10000 - 6, QLatin1Char('z')));
    QVERIFY(dialog.text_limit_label->isVisible());
    // The notice writes the limit with a dot between the thousands, as is usual in Portuguese.
    QVERIFY(dialog.text_limit_label->text().contains(QStringLiteral("10.000")));
    QCOMPARE(record_values::text_or(dialog.values(), "text", QString()).size(), 10000);
    // The notice follows the current text: once there is room again it has to disappear by itself.
    dialog.text_edit->clear();
    QVERIFY(dialog.text_limit_label->isHidden());
}

void TestTextPropertiesDialog::window_and_form_rows()
{
    TextPropertiesDialog dialog(nullptr, Record::object());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Propriedades do texto"));
    QVERIFY(dialog.isModal());
    // Equal minimum and maximum widths mean that the dialog has a fixed width, while its height is
    // left open.
    QCOMPARE(dialog.minimumWidth(), 420);
    QCOMPARE(dialog.maximumWidth(), 420);
    QCOMPARE(dialog.text_edit->minimumHeight(), 84);

    auto *form = dialog.findChild<QFormLayout *>();
    QVERIFY(form);
    QStringList labels;
    // Reads the label column from top to bottom, so the comparison covers the order of the rows
    // too. A row spanning both columns has no item in the label role and itemAt() would return
    // null, so a row added to the form needs a QLabel of its own for this loop.
    for (int row = 0; row < form->rowCount(); ++row)
        labels << qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    QCOMPARE(labels, QStringList({"Texto:", "Fonte:", "Tamanho:", "Estilo:", "Espaçamento entre linhas:", "Alinhamento do texto:",
                                  "Rotação:"}));

    QCOMPARE(dialog.bold_check->text(), QStringLiteral("Negrito"));
    QCOMPARE(dialog.italic_check->text(), QStringLiteral("Itálico"));
    QCOMPARE(dialog.underline_check->text(), QStringLiteral("Sublinhado"));
    QCOMPARE(dialog.align_buttons.value("left")->text(), QStringLiteral("Esquerda"));
    QCOMPARE(dialog.align_buttons.value("center")->text(), QStringLiteral("Centro"));
    QCOMPARE(dialog.align_buttons.value("right")->text(), QStringLiteral("Direita"));
    // Exclusivity is what makes a click on one alignment release the previous one;
    // alignment_selection() counts on it.
    QVERIFY(dialog.align_group->exclusive());
    for (QPushButton *button : dialog.align_buttons)
        QVERIFY(button->isCheckable() && button->minimumHeight() >= 30);
    QCOMPARE(dialog.rotation_combo->count(), 4);
    QCOMPARE(dialog.line_spacing_spin->decimals(), 2);
    // QCOMPARE compares doubles with a small relative tolerance, so steps and bounds such as 0.01
    // and 0.7, which have no exact binary form, can be checked directly.
    QCOMPARE(dialog.line_spacing_spin->singleStep(), 0.01);
    QCOMPARE(dialog.line_spacing_spin->minimum(), 0.7);
    QCOMPARE(dialog.line_spacing_spin->maximum(), 1.0);
    // Buttons are found by their Portuguese captions, and the modal tests below click them in the
    // same way, so a changed caption breaks those tests as well.
    QVERIFY(find_button(&dialog, QStringLiteral("OK")));
    QVERIFY(find_button(&dialog, QStringLiteral("Cancelar")));
}

void TestTextPropertiesDialog::empty_record_shows_defaults()
{
    TextPropertiesDialog dialog(nullptr, Record::object());
    // The empty font_family holds the key's place in the order. The next statement replaces its
    // value without moving the key, which matters because the dumps are compared as text.
    Record expected = json(R"({"text": "Texto", "font_family": "", "font_size": 12, "bold": false,
        "italic": false, "underline": false, "rotation": 0, "line_spacing": 0.8, "text_alignment": "center"})");
    expected["font_family"] = QStringLiteral("Liberation Sans").toStdString();
    QCOMPARE(dump(dialog.values()), dump(expected));
    QCOMPARE(dialog.size_spin->minimum(), 1);
}

void TestTextPropertiesDialog::font_size_range_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("shown");

    QTest::newRow("composition record") << R"({"custom_role": "composition", "font_size": 8, "min_font_size": 8})" << 8 << 8;
    // min_font_size alone sets the lower bound, with no role in the record: the bound becomes 8
    // and the size 5 is lifted to it.
    QTest::newRow("size below the minimum is raised") << R"({"font_size": 5, "min_font_size": 8})" << 8 << 8;
    QTest::newRow("free text of size 5") << R"({"font_size": 5})" << 1 << 5;
    // A minimum of 0 is itself raised to 1, so the size 5 stays as it is.
    QTest::newRow("minimum below 1") << R"({"font_size": 5, "min_font_size": 0})" << 1 << 5;
    // A number written as text is accepted and acts like the number 8. Text that is no number
    // makes the constructor throw, as bad_value_fails() checks.
    QTest::newRow("minimum as text") << R"({"font_size": 5, "min_font_size": "8"})" << 8 << 8;
    QTest::newRow("size above 500") << R"({"font_size": 900})" << 1 << 500;
}

void TestTextPropertiesDialog::font_size_range()
{
    QFETCH(QString, data);
    QFETCH(int, minimum);
    QFETCH(int, shown);

    TextPropertiesDialog dialog(nullptr, json(data));
    QCOMPARE(dialog.size_spin->minimum(), minimum);
    QCOMPARE(dialog.size_spin->maximum(), 500);
    QCOMPARE(dialog.size_spin->value(), shown);

    // Stepping down stops at the minimum.
    dialog.size_spin->stepBy(-1000);
    // A thousand steps are more than the range of 1 to 500 holds, so the value has to come to rest
    // on the bound, and values() has to return that bounded number.
    QCOMPARE(dialog.size_spin->value(), minimum);
    QCOMPARE(dialog.values().at("font_size").get<int>(), minimum);
}

void TestTextPropertiesDialog::font_family_selection_data()
{
    QTest::addColumn<QString>("family");   // the record's font_family; "<none>" leaves it out
    QTest::addColumn<QString>("selected"); // "<first>" is the first family of the sorted list

    QTest::newRow("installed") << "Liberation Serif"
                               << "Liberation Serif";
    // A family that is named but has no exact entry falls back to the first of the sorted list,
    // whereas an empty or missing name falls back to the application font. The two cases must not
    // be merged.
    QTest::newRow("not installed") << "No Such Family"
                                   << "<first>";
    QTest::newRow("case differs") << "liberation serif"
                                  << "<first>";
    QTest::newRow("empty: application default") << ""
                                                << "Liberation Sans";
    QTest::newRow("missing: application default") << "<none>"
                                                  << "Liberation Sans";
}

void TestTextPropertiesDialog::font_family_selection()
{
    QFETCH(QString, family);
    QFETCH(QString, selected);
    if (selected == QStringLiteral("<first>"))
        selected = sorted_families().first();
    // Skipping keeps a machine without these fonts from reporting a failure that says nothing
    // about the dialog.
    if (!QFontDatabase::families().contains(selected))
        QSKIP("the expected family is not installed");

    Record data = Record::object();
    if (family != QStringLiteral("<none>"))
        data["font_family"] = family.toStdString();
    TextPropertiesDialog dialog(nullptr, data);
    QCOMPARE(dialog.font_combo->currentText(), selected);
    QCOMPARE(QString::fromStdString(dialog.values().at("font_family").get<std::string>()), selected);
}

void TestTextPropertiesDialog::rotation_selection_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("selected");

    QTest::newRow("45 is no entry") << R"({"rotation": 45})"
                                    << "0";
    QTest::newRow("90") << R"({"rotation": 90})"
                        << "90";
    QTest::newRow("180 as text") << R"({"rotation": "180"})"
                                 << "180";
    QTest::newRow("270.5 truncated") << R"({"rotation": 270.5})"
                                     << "270";
    // Negative angles are not wrapped round: -90 does not become 270 but falls back to 0, like 45
    // and other angles without an entry.
    QTest::newRow("-90 is no entry") << R"({"rotation": -90})"
                                     << "0";
}

void TestTextPropertiesDialog::rotation_selection()
{
    QFETCH(QString, data);
    QFETCH(QString, selected);

    TextPropertiesDialog dialog(nullptr, json(data));
    QCOMPARE(dialog.rotation_combo->currentText(), selected);
    QCOMPARE(dialog.values().at("rotation").get<int>(), selected.toInt());
}

void TestTextPropertiesDialog::alignment_selection_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("checked");

    // Matching ignores case, as the rows Right and LEFT show, and a word that names none of the
    // buttons falls back to center, the same as an empty or missing value.
    QTest::newRow("justify") << R"({"text_alignment": "justify"})"
                             << "center";
    QTest::newRow("Right") << R"({"text_alignment": "Right"})"
                           << "right";
    QTest::newRow("LEFT") << R"({"text_alignment": "LEFT"})"
                          << "left";
    QTest::newRow("center") << R"({"text_alignment": "center"})"
                            << "center";
    QTest::newRow("empty") << R"({"text_alignment": ""})"
                           << "center";
    QTest::newRow("missing") << R"({})"
                             << "center";
}

void TestTextPropertiesDialog::alignment_selection()
{
    QFETCH(QString, data);
    QFETCH(QString, checked);

    TextPropertiesDialog dialog(nullptr, json(data));
    QCOMPARE(checked_alignments(dialog), QStringList{checked});
    QCOMPARE(QString::fromStdString(dialog.values().at("text_alignment").get<std::string>()), checked);

    // In the row that already starts on left the button has to stay checked, because an exclusive
    // group does not let a click release its checked button.
    dialog.align_buttons.value("left")->click();
    QCOMPARE(checked_alignments(dialog), QStringList{"left"});
}

void TestTextPropertiesDialog::shown_text_is_cleaned()
{
    // The JSON escapes give one CR LF and one lone CR, and both become a single line break. The
    // third line holds nothing but blanks and the entity and ends up empty, while the entity
    // between a and b stays, since it stands within text.
    TextPropertiesDialog dialog(nullptr, json(R"({"text": "A\r\nB\r &NBSP; \na&nbsp;b"})"));
    QCOMPARE(dialog.text_edit->toPlainText(), QStringLiteral("A\nB\n\na&nbsp;b"));

    // What the operator types comes back as typed; the item cleans it.
    dialog.text_edit->setPlainText(QStringLiteral("&#160;\nçã  x"));
    QCOMPARE(QString::fromStdString(dialog.values().at("text").get<std::string>()), QStringLiteral("&#160;\nçã  x"));
}

void TestTextPropertiesDialog::values_keys_and_types()
{
    // type, x, y, custom_role, custom_sequence and min_font_size are in the input but must not
    // come back: values() returns just the nine keys that the form edits.
    TextPropertiesDialog dialog(nullptr, json(R"({"type": "text", "x": 4.0, "y": 5.0, "text": "L1\nL2",
        "font_family": "Liberation Serif", "font_size": 9, "bold": true, "italic": "false", "underline": 0,
        "rotation": 180, "line_spacing": 0.93, "text_alignment": "right", "custom_role": "composition",
        "custom_sequence": 3, "min_font_size": 8})"));
    const Record values = dialog.values();

    QStringList keys;
    for (auto it = values.begin(); it != values.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys, QStringList({"text", "font_family", "font_size", "bold", "italic", "underline", "rotation", "line_spacing",
                                "text_alignment"}));
    QVERIFY(values.at("text").is_string());
    QVERIFY(values.at("font_family").is_string());
    QVERIFY(values.at("font_size").is_number_integer());
    QVERIFY(values.at("bold").is_boolean() && values.at("italic").is_boolean() && values.at("underline").is_boolean());
    QVERIFY(values.at("rotation").is_number_integer());
    QVERIFY(values.at("line_spacing").is_number_float());
    QVERIFY(values.at("text_alignment").is_string());

    // Flags are read by whether they hold something: the non-empty string "false" turns italic on,
    // and the number 0 turns underline off.
    QCOMPARE(dump(values), dump(json(R"({"text": "L1\nL2", "font_family": "Liberation Serif", "font_size": 9,
        "bold": true, "italic": true, "underline": false, "rotation": 180, "line_spacing": 0.93,
        "text_alignment": "right"})")));

    // Line spacing is held within 0.7 ... 1.0 and handed back with two decimals.
    dialog.line_spacing_spin->setValue(0.5);
    // The record fetched earlier is a snapshot, so it keeps 0.93 although the spin box has moved.
    // A fresh call to values() sees 0.5 raised to the lower bound 0.7.
    QCOMPARE(values.at("line_spacing").get<double>(), 0.93);
    QCOMPARE(dialog.values().at("line_spacing").get<double>(), 0.7);
    dialog.line_spacing_spin->setValue(0.856);
    QCOMPARE(dialog.values().at("line_spacing").get<double>(), 0.86);
    dialog.line_spacing_spin->stepUp();
    QCOMPARE(dialog.values().at("line_spacing").get<double>(), 0.87);
}

void TestTextPropertiesDialog::bad_value_fails_data()
{
    QTest::addColumn<QString>("data");

    QTest::newRow("font_size") << R"({"font_size": "abc"})";
    QTest::newRow("rotation") << R"({"rotation": "noventa"})";
    QTest::newRow("min_font_size") << R"({"min_font_size": "oito"})";
    QTest::newRow("line_spacing") << R"({"line_spacing": "x"})";
}

void TestTextPropertiesDialog::bad_value_fails()
{
    QFETCH(QString, data);
    // The exception comes out of the constructor, so with a bad record no dialog ever comes into
    // being. An exception of another type would fail the test.
    QVERIFY_THROWS_EXCEPTION(NvxError, TextPropertiesDialog(nullptr, json(data)));
}

// --- Driven modally, as the canvas runs it -------------------------------------------

void TestTextPropertiesDialog::edited_and_accepted_modally()
{
    const QString family = sorted_families().last();
    // The role, the minimum size and the rotation of 45 are there to be left behind: the first two
    // are not returned, and 45 has no entry, so the dialog starts at 0 until 90 is picked.
    TextPropertiesDialog dialog(nullptr, json(R"({"text": "Antigo", "custom_role": "composition",
        "min_font_size": 8, "font_size": 10, "rotation": 45})"));

    bool acted = false;
    // Registered before exec(), because nothing after exec() runs until the dialog is closed. A
    // failing QVERIFY in here leaves just the lambda, not the test function, and the captured
    // references stay valid because exec() returns while the locals still exist.
    when_modal_appears([&](QWidget *modal) {
        acted = true;
        // Whatever happens below, the dialog closes, so exec() returns.
        const auto closer = qScopeGuard([modal] {
            // After a click on OK the dialog is already hidden, so the guard leaves it alone and
            // the accepted result stands. It closes the dialog only when a failed check has left
            // the lambda early.
            if (modal->isVisible())
                modal->close();
        });
        QCOMPARE(modal, &dialog);
        auto *shown = qobject_cast<TextPropertiesDialog *>(modal);
        QVERIFY(shown);
        shown->text_edit->selectAll();
        QTest::keyClicks(shown->text_edit, QStringLiteral("Novo  texto"));
        // Return inside the text box has to add a line break and must not trigger the OK button;
        // the expected record therefore holds \n between the two lines.
        QTest::keyClick(shown->text_edit, Qt::Key_Return);
        // A field is typed like any other text.
        QTest::keyClicks(shown->text_edit, QStringLiteral("lote {{Lote}}"));
        shown->font_combo->setCurrentIndex(shown->font_combo->findText(family));
        // Selecting everything makes 14 replace the 10. After the first key the box holds 1, below
        // the minimum of 8, which a spin box tolerates while typing goes on; Tab then leaves the
        // field and settles the value.
        shown->size_spin->selectAll();
        QTest::keyClicks(shown->size_spin, QStringLiteral("14"));
        QTest::keyClick(shown->size_spin, Qt::Key_Tab);
        QTest::mouseClick(shown->bold_check, Qt::LeftButton);
        QTest::mouseClick(shown->underline_check, Qt::LeftButton);
        shown->line_spacing_spin->setValue(0.95);
        QTest::mouseClick(shown->align_buttons.value("right"), Qt::LeftButton);
        shown->rotation_combo->setCurrentText(QStringLiteral("90"));
        QTest::mouseClick(find_button(shown, QStringLiteral("OK")), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(acted);

    // The two blanks in the typed text survive, as does the field in double braces, because the
    // dialog hands typed text back unchanged.
    Record expected = json(R"({"text": "Novo  texto\nlote {{Lote}}", "font_family": "", "font_size": 14, "bold": true,
        "italic": false, "underline": true, "rotation": 90, "line_spacing": 0.95, "text_alignment": "right"})");
    expected["font_family"] = family.toStdString();
    QCOMPARE(dump(dialog.values()), dump(expected));
}

void TestTextPropertiesDialog::closed_without_ok_is_rejected_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Cancelar") << "Cancelar";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close button") << "close";
}

void TestTextPropertiesDialog::closed_without_ok_is_rejected()
{
    QFETCH(QString, how);

    TextPropertiesDialog dialog(nullptr, Record::object());
    // The row named Cancelar uses its own text as the caption to look for. The last branch stands
    // for the window's close button, since close() sends the same close event.
    when_modal_appears([how](QWidget *modal) {
        if (how == QStringLiteral("Cancelar"))
            QTest::mouseClick(find_button(modal, how), Qt::LeftButton);
        else if (how == QStringLiteral("Escape"))
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->close();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

// The generated main() creates the QApplication that the widgets need. The moc output is included
// after it because a Q_OBJECT class declared in a .cpp file has its meta-object code compiled in
// that same file.
QTEST_MAIN(TestTextPropertiesDialog)
#include "test_text_properties_dialog.moc"
