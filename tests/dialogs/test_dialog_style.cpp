#include "dialogs/confirm_delete_dialog.h"
#include "dialogs/dialog_style.h"

#include "support/modal_driver.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The colour in the middle of the left padding of a button painted with its style sheet.
QRgb button_background(QPushButton *button)
{
    button->ensurePolished();
    button->resize(120, 34);
    const QImage image = button->grab().toImage();
    return image.pixel(4, image.height() / 2);
}

// Runs the dialog modally while `act` works on it; returns exec()'s result.
int exec_with(QDialog &dialog, std::function<void(QWidget *)> act)
{
    when_modal_appears(std::move(act));
    return dialog.exec();
}

} // namespace

class TestDialogStyle : public QObject {
    Q_OBJECT

private slots:
    void html_preview_lines_data();
    void html_preview_lines();
    void html_wrapping_preview_lines_data();
    void html_wrapping_preview_lines();
    void clean_nbsp_lines_data();
    void clean_nbsp_lines();
    void style_ok_cancel_buttons_replaces_texts_and_looks();
    void style_ok_cancel_buttons_with_only_a_cancel_button();
    void ok_cancel_row_buttons_and_wiring_data();
    void ok_cancel_row_buttons_and_wiring();
    void confirm_delete_texts_and_layout();
    void confirm_delete_answers_data();
    void confirm_delete_answers();
};

void TestDialogStyle::html_preview_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    QTest::newRow("two spaces between words") << "dois  espaços"
                                              << "dois&nbsp;&nbsp;espaços";
    QTest::newRow("empty middle line") << "a\n\nb"
                                       << "a<br/><br/>b";
    QTest::newRow("Windows line end") << "a\r\nb"
                                      << "a<br/>b";
    QTest::newRow("lone carriage return") << "a\rb"
                                          << "a<br/>b";
    QTest::newRow("CR before CR LF") << "a\r\r\nb"
                                     << "a<br/><br/>b";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("missing text") << QString() << "";
    QTest::newRow("one line feed") << "\n"
                                   << "<br/>";
    QTest::newRow("trailing line feed") << "fim\n"
                                        << "fim<br/>";
    QTest::newRow("line of spaces") << "a\n   \nb"
                                    << "a<br/>&nbsp;&nbsp;&nbsp;<br/>b";
    QTest::newRow("markup is escaped") << "a<b & c"
                                       << "a&lt;b&nbsp;&amp;&nbsp;c";
    QTest::newRow("greater than") << "x>y"
                                  << "x&gt;y";
    QTest::newRow("entity text is escaped") << "&nbsp;"
                                            << "&amp;nbsp;";
    QTest::newRow("tabs and quotes stay") << "\t\"aspas\" 'x'"
                                          << "\t\"aspas\"&nbsp;'x'";
    QTest::newRow("no-break space character stays") << QString::fromUtf8("a\u00a0b") << QString::fromUtf8("a\u00a0b");
    QTest::newRow("accented lines") << "ALGODÃO 100%\nFABRICAÇÃO"
                                    << "ALGODÃO&nbsp;100%<br/>FABRICAÇÃO";
}

void TestDialogStyle::html_preview_lines()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(dialog_style::_html_preview_lines(text), html);
}

void TestDialogStyle::html_wrapping_preview_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    const QString zwsp(QChar(0x200B));
    QTest::newRow("one space between words may break") << "a b"
                                                       << "a b";
    QTest::newRow("a run keeps its width") << "a   b"
                                           << "a&nbsp;&nbsp; b";
    QTest::newRow("leading and trailing spaces keep theirs") << "  a  "
                                                             << "&nbsp;&nbsp;a&nbsp;&nbsp;";
    QTest::newRow("line of spaces") << "x\n   "
                                    << "x<br/>&nbsp;&nbsp;&nbsp;";
    QTest::newRow("markup is escaped") << "a<b & c>"
                                       << "a&lt;b &amp; c&gt;";
    QTest::newRow("line breaks as in the plain form") << "a\r\n\rb\n"
                                                      << "a<br/><br/>b<br/>";
    QTest::newRow("a word of 24 stays whole") << QString(24, 'W') << QString(24, 'W');
    QTest::newRow("a longer word gets break chances every 16")
        << QString(40, 'W') << QString(16, 'W') + zwsp + QString(16, 'W') + zwsp + QString(8, 'W');
    QTest::newRow("escaping stays within its piece")
        << QString(20, 'A') + "&&&&&&" << QString(16, 'A') + zwsp + "AAAA&amp;&amp;&amp;&amp;&amp;&amp;";
    // U+1D400 takes two UTF-16 units; a break never falls between them.
    const QString bold_a = QString::fromUcs4(U"𝐀");
    QTest::newRow("surrogate pair stays whole")
        << QString(15, 'A') + bold_a + QString(10, 'A') << QString(15, 'A') + bold_a + zwsp + QString(10, 'A');
}

void TestDialogStyle::html_wrapping_preview_lines()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(dialog_style::_html_wrapping_preview_lines(text), html);
}

void TestDialogStyle::clean_nbsp_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");

    QTest::newRow("upper case entity between blanks") << "  &NBSP;  "
                                                      << "";
    QTest::newRow("numeric entity") << "&#160;"
                                    << "";
    QTest::newRow("mixed case among lines") << "a\n&Nbsp;\nb"
                                            << "a\n\nb";
    QTest::newRow("no-break spaces and tabs around") << QString::fromUtf8("\u00a0\t&nbsp;\u00a0 ") << "";
    QTest::newRow("entity inside a line stays") << "a&nbsp;b"
                                                << "a&nbsp;b";
    QTest::newRow("two entities stay") << "&nbsp;&nbsp;"
                                       << "&nbsp;&nbsp;";
    QTest::newRow("hex entity stays") << "&#xa0;"
                                      << "&#xa0;";
    QTest::newRow("entity without semicolon stays") << "&nbsp"
                                                    << "&nbsp";
    QTest::newRow("other lines keep their blanks") << "  texto  \n\t"
                                                   << "  texto  \n\t";
    QTest::newRow("Windows line ends") << "x\r\n&nbsp;\r\ny"
                                       << "x\n\ny";
    QTest::newRow("lone carriage returns") << "a\rb\r"
                                           << "a\nb\n";
    QTest::newRow("trailing entity line") << "fim\n&#160;"
                                          << "fim\n";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("missing text") << QString() << "";
}

void TestDialogStyle::clean_nbsp_lines()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(dialog_style::_clean_nbsp_lines(text), cleaned);
}

void TestDialogStyle::style_ok_cancel_buttons_replaces_texts_and_looks()
{
    QPushButton yes(QStringLiteral("Sim"));
    QPushButton no(QStringLiteral("Não"));
    dialog_style::_style_ok_cancel_buttons(&yes, &no);
    QCOMPARE(yes.text(), QStringLiteral("OK"));
    QCOMPARE(no.text(), QStringLiteral("Cancelar"));
    QCOMPARE(yes.styleSheet(), BUTTON_OK_STYLE);
    QCOMPARE(no.styleSheet(), BUTTON_CANCEL_STYLE);
    QCOMPARE(QColor(button_background(&yes)), QColor(0x19, 0x87, 0x54));
    QCOMPARE(QColor(button_background(&no)), QColor(0xff, 0x7a, 0x00));
    QVERIFY(yes.minimumSizeHint().width() >= 78);

    // The two looks differ only in their colours.
    QString ok_style = BUTTON_OK_STYLE;
    ok_style.replace(QStringLiteral("#198754"), QStringLiteral("#ff7a00"))
        .replace(QStringLiteral("#157347"), QStringLiteral("#e86f00"))
        .replace(QStringLiteral("#146c43"), QStringLiteral("#cc6200"));
    QCOMPARE(ok_style, BUTTON_CANCEL_STYLE);

    dialog_style::_style_ok_cancel_buttons(nullptr, nullptr); // nothing given, nothing to do
}

void TestDialogStyle::style_ok_cancel_buttons_with_only_a_cancel_button()
{
    QPushButton yes(QStringLiteral("Sim"));
    QPushButton no(QStringLiteral("Não"));
    dialog_style::_style_ok_cancel_buttons(nullptr, &no);
    QCOMPARE(no.text(), QStringLiteral("Cancelar"));
    QCOMPARE(no.styleSheet(), BUTTON_CANCEL_STYLE);
    QCOMPARE(yes.text(), QStringLiteral("Sim"));
    QVERIFY(yes.styleSheet().isEmpty());
}

void TestDialogStyle::ok_cancel_row_buttons_and_wiring_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK accepts") << "OK" << int(QDialog::Accepted);
    QTest::newRow("Cancelar rejects") << "Cancelar" << int(QDialog::Rejected);
}

void TestDialogStyle::ok_cancel_row_buttons_and_wiring()
{
    QFETCH(QString, button);
    QFETCH(int, result);

    QDialog dialog;
    QDialogButtonBox *box = ok_cancel_row(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(box);
    QCOMPARE(box->parentWidget(), &dialog);

    const QList<QAbstractButton *> buttons = box->buttons();
    QCOMPARE(buttons.size(), 2);
    auto *ok = qobject_cast<QPushButton *>(find_button(box, QStringLiteral("OK")));
    auto *cancel = qobject_cast<QPushButton *>(find_button(box, QStringLiteral("Cancelar")));
    QVERIFY(ok && cancel);
    QCOMPARE(box->buttonRole(ok), QDialogButtonBox::AcceptRole);
    QCOMPARE(box->buttonRole(cancel), QDialogButtonBox::RejectRole);
    QCOMPARE(ok->styleSheet(), BUTTON_OK_STYLE);
    QCOMPARE(cancel->styleSheet(), BUTTON_CANCEL_STYLE);

    QSignalSpy finished(&dialog, &QDialog::finished);
    const int got = exec_with(dialog, [button](QWidget *modal) {
        if (!click_button(modal, button))
            qobject_cast<QDialog *>(modal)->done(-1);
    });
    QCOMPARE(got, result);
    QCOMPARE(finished.count(), 1);
}

void TestDialogStyle::confirm_delete_texts_and_layout()
{
    ConfirmDeleteDialog plain;
    QCOMPARE(plain.windowTitle(), QStringLiteral("Confirmar exclusão"));
    QVERIFY(plain.findChild<QLabel *>());
    QCOMPARE(plain.message_label->text(), QStringLiteral("Deseja excluir este item?"));
    QVERIFY(plain.message_label->wordWrap());
    QCOMPARE(plain.message_label->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QVERIFY(plain.isModal());
    QCOMPARE(plain.minimumWidth(), 420);
    QCOMPARE(plain.maximumWidth(), 420);
    QCOMPARE(plain.layout()->contentsMargins(), QMargins(18, 18, 18, 18));
    QCOMPARE(plain.layout()->spacing(), 14);

    QWidget parent;
    ConfirmDeleteDialog custom(&parent, QStringLiteral("Excluir grade"), QStringLiteral("Excluir \"PP\"?"));
    QCOMPARE(custom.windowTitle(), QStringLiteral("Excluir grade"));
    QCOMPARE(custom.message_label->text(), QStringLiteral("Excluir \"PP\"?"));

    // "Sim" on the left of "Não", the pair centred.
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QCOMPARE(plain.yes_button->text(), QStringLiteral("Sim"));
    QCOMPARE(plain.no_button->text(), QStringLiteral("Não"));
    QVERIFY(plain.yes_button->geometry().right() < plain.no_button->geometry().left());
    const int left_gap = plain.yes_button->geometry().left();
    const int right_gap = plain.width() - plain.no_button->geometry().right() - 1;
    QVERIFY2(std::abs(left_gap - right_gap) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(left_gap).arg(right_gap)));
    QVERIFY(plain.yes_button->width() >= 110);
    QVERIFY(plain.no_button->width() >= 110);
    QCOMPARE(QColor(button_background(plain.yes_button)), QColor(0x16, 0xa3, 0x4a));
    QCOMPARE(QColor(button_background(plain.no_button)), QColor(0xdc, 0x26, 0x26));
    plain.hide();
}

void TestDialogStyle::confirm_delete_answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Sim") << "Sim" << int(QDialog::Accepted);
    QTest::newRow("Não") << "Não" << int(QDialog::Rejected);
    QTest::newRow("title bar close") << "close" << int(QDialog::Rejected);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    // Enter alone never deletes.
    QTest::newRow("Enter") << "enter" << int(QDialog::Rejected);
    QTest::newRow("Return") << "return" << int(QDialog::Rejected);
}

void TestDialogStyle::confirm_delete_answers()
{
    QFETCH(QString, how);
    QFETCH(int, result);

    ConfirmDeleteDialog dialog;
    const int got = exec_with(dialog, [how](QWidget *modal) {
        if (how == QLatin1String("close")) {
            modal->close();
        } else if (how == QLatin1String("escape") || how == QLatin1String("enter") || how == QLatin1String("return")) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : modal;
            const Qt::Key key = how == QLatin1String("escape")  ? Qt::Key_Escape
                                : how == QLatin1String("enter") ? Qt::Key_Enter
                                                                : Qt::Key_Return;
            QTest::keyClick(target, key);
        } else {
            click_button(modal, how);
        }
        // Whatever happened, never leave the dialog open.
        if (modal->isVisible())
            qobject_cast<QDialog *>(modal)->done(-1);
    });
    QCOMPARE(got, result);
}

QTEST_MAIN(TestDialogStyle)
#include "test_dialog_style.moc"
