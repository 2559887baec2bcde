#include "render/text_painter.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

bool is_line_break(QChar c)
{
    static const QString breaks = QStringLiteral("\n\v\f\x1c\x1d\x1e") + QChar(0x0085) + QChar(0x2028) + QChar(0x2029);
    return breaks.contains(c);
}

// A text as the one paragraph of markup that the rich-text import reads the
// same way: every space a no-break space (the import would collapse a run of
// them), a line break for every line separator but a final one, and an empty
// text as one space.
QString paragraph_markup(const QString &text, const QString &alignment, const QString &line_height)
{
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    QString body;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (is_line_break(c)) {
            if (i + 1 < shown.size())
                body += QStringLiteral("<br/>");
        } else if (c == QLatin1Char('&')) {
            body += QStringLiteral("&amp;");
        } else if (c == QLatin1Char('<')) {
            body += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            body += QStringLiteral("&gt;");
        } else if (c == QLatin1Char(' ')) {
            body += QStringLiteral("&nbsp;");
        } else {
            body += c;
        }
    }
    return QStringLiteral("<div style=\"text-align:%1; line-height:%2; margin:0; padding:0;\">%3</div>")
        .arg(alignment, line_height, body);
}

// The document the import makes of that markup, set up as `built` is (font,
// text option, width) and in the same order: laid out with no room below the
// last line first, then given the room that `built` has there. A layout
// already made keeps some of its measures when the root frame changes, so the
// order shows in the document.
std::unique_ptr<QTextDocument> imported_like(const QTextDocument &built, const QString &markup)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(built.defaultFont());
    document->setDocumentMargin(0);
    document->setDefaultTextOption(built.defaultTextOption());
    document->setHtml(markup);
    document->setTextWidth(built.textWidth());
    QTextFrameFormat root = built.rootFrame()->frameFormat();
    const double room_below = root.bottomMargin();
    root.setBottomMargin(0.0);
    document->rootFrame()->setFrameFormat(root);
    (void)document->size();
    (void)document->documentLayout()->blockBoundingRect(document->lastBlock());
    if (room_below > 0.0) {
        root.setBottomMargin(room_below);
        document->rootFrame()->setFrameFormat(root);
    }
    return document;
}

QString code_points(const QString &text)
{
    QStringList points;
    for (const QChar c : text)
        points.append(QString::number(c.unicode(), 16));
    return points.join(QLatin1Char(' '));
}

// Fails with what differs between the built document and the imported one:
// the pixels, the text with its special characters, each block's and
// fragment's formats (the format table in its order, so no property is left
// out), the laid-out lines and what undoing leaves.
QImage painted(QTextDocument &document)
{
    const QSize size = document.size().toSize().expandedTo(QSize(1, 1)) + QSize(2, 2);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(1.0, 1.0);
    text_painter::paint(&painter, &document, EditingAids::Off);
    return image;
}

void compare_documents(QTextDocument &built, QTextDocument &imported)
{
    // Painting lays each document out whole, as the label does.
    QCOMPARE(painted(built), painted(imported));
    QCOMPARE(built.blockCount(), imported.blockCount());
    QCOMPARE(code_points(built.toRawText()), code_points(imported.toRawText()));
    QCOMPARE(built.allFormats(), imported.allFormats());
    QCOMPARE(built.isUndoRedoEnabled(), imported.isUndoRedoEnabled());
    QCOMPARE(built.rootFrame()->childFrames().size(), 0);

    for (QTextBlock ours = built.begin(), theirs = imported.begin(); ours.isValid() && theirs.isValid();
         ours = ours.next(), theirs = theirs.next()) {
        QCOMPARE(ours.blockFormatIndex(), theirs.blockFormatIndex());
        QCOMPARE(ours.charFormatIndex(), theirs.charFormatIndex());
        // Compared exactly: a line height a hair off moves every line.
        QVERIFY2(ours.blockFormat().lineHeight() == theirs.blockFormat().lineHeight(),
                 qPrintable(QStringLiteral("line height %1 against %2")
                                .arg(ours.blockFormat().lineHeight(), 0, 'g', 17)
                                .arg(theirs.blockFormat().lineHeight(), 0, 'g', 17)));
        QTextBlock::iterator our_fragment = ours.begin();
        QTextBlock::iterator their_fragment = theirs.begin();
        for (; !our_fragment.atEnd() && !their_fragment.atEnd(); ++our_fragment, ++their_fragment) {
            QCOMPARE(our_fragment.fragment().position(), their_fragment.fragment().position());
            QCOMPARE(our_fragment.fragment().length(), their_fragment.fragment().length());
            QCOMPARE(our_fragment.fragment().charFormatIndex(), their_fragment.fragment().charFormatIndex());
        }
        QVERIFY(our_fragment.atEnd() && their_fragment.atEnd());

        const QTextLayout *our_layout = ours.layout();
        const QTextLayout *their_layout = theirs.layout();
        QCOMPARE(built.documentLayout()->blockBoundingRect(ours), imported.documentLayout()->blockBoundingRect(theirs));
        QCOMPARE(our_layout->lineCount(), their_layout->lineCount());
        for (int i = 0; i < our_layout->lineCount(); ++i) {
            const QTextLine a = our_layout->lineAt(i);
            const QTextLine b = their_layout->lineAt(i);
            QCOMPARE(a.position(), b.position());
            QCOMPARE(a.naturalTextRect(), b.naturalTextRect());
            QCOMPARE(a.ascent(), b.ascent());
            QCOMPARE(a.descent(), b.descent());
            QCOMPARE(a.textStart(), b.textStart());
            QCOMPARE(a.textLength(), b.textLength());
        }
    }
    QCOMPARE(built.size(), imported.size());

    // Filling the document is no step to undo: undoing every step there is
    // leaves the text where it was.
    const QString text = built.toRawText();
    while (built.isUndoAvailable())
        built.undo();
    QCOMPARE(code_points(built.toRawText()), code_points(text));
}

} // namespace

class TestTextPainter : public QObject {
    Q_OBJECT

private slots:
    void document_as_its_markup_imports_data();
    void document_as_its_markup_imports();
};

void TestTextPainter::document_as_its_markup_imports_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one space") << QStringLiteral(" ");
    QTest::newRow("spaces only") << QStringLiteral("   ");
    QTest::newRow("one word") << QStringLiteral("A");
    QTest::newRow("accents") << QStringLiteral("LAVAR À MÃO\n30 °C");
    QTest::newRow("leading, trailing and double spaces") << QStringLiteral("  lead\ntrail  \ndou  ble");
    QTest::newRow("markup characters") << QStringLiteral("a & b < c > d &amp; &nbsp; &#160; <b>x</b> <br/> <!-- y -->");
    QTest::newRow("no-break spaces") << QStringLiteral("a\u00a0\u00a0b \u00a0 c");
    QTest::newRow("empty lines") << QStringLiteral("a\n\nb\n\n");
    QTest::newRow("only line breaks") << QStringLiteral("\n\n\n");
    QTest::newRow("one line break") << QStringLiteral("\n");
    QTest::newRow("leading line break") << QStringLiteral("\na");
    QTest::newRow("every line separator") << QStringLiteral("a\u000bb\u000cc\u001cd\u001de\u001ef\u0085g\u2028h\u2029i");
    QTest::newRow("final paragraph separator") << (QStringLiteral("a") + QChar(0x2029));
    // White space that the import collapses, and the frame markers.
    QTest::newRow("tabs") << QStringLiteral("tab\there\t\n\t\tx \t y");
    QTest::newRow("carriage returns") << QStringLiteral("a\r\nb\rc");
    QTest::newRow("wide spaces") << QStringLiteral("\u3000wide\u2003em\u202fnarrow\u1680ogham");
    QTest::newRow("frame markers") << QStringLiteral("x\ufdd0y\ufdd1z");
    QTest::newRow("very long line") << (QString(400, QLatin1Char('W')) + QLatin1Char(' ') + QString(300, QLatin1Char('i')));
    QTest::newRow("combining, invisible and control characters")
        << QStringLiteral("e\u0301 \u00adsoft\u200bzero\ufeffbom \x01\x1f");
    QTest::newRow("outside the basic plane and right to left") << QStringLiteral("\U0001F600 \u0639\u0631\u0628\u064a rtl");
    QTest::newRow("fields") << QStringLiteral("{{CAMPO}} e {{TAMANHO}}");
}

void TestTextPainter::document_as_its_markup_imports()
{
    QFETCH(QString, text);
    // The alignments as a text item may name them, with the one the markup
    // says.
    const QList<QPair<QString, QString>> alignments = {{QStringLiteral("left"), QStringLiteral("left")},
                                                       {QStringLiteral("center"), QStringLiteral("center")},
                                                       {QStringLiteral("right"), QStringLiteral("right")},
                                                       {QStringLiteral("RIGHT"), QStringLiteral("right")},
                                                       {QStringLiteral("justify"), QStringLiteral("center")}};
    // Line spacings with the line height the markup writes: 0 is the default
    // spacing, others are kept within 0.7 and 1.0 and written with two
    // decimals.
    const QList<QPair<double, QString>> spacings = {{0.0, QStringLiteral("0.80")},  {0.7, QStringLiteral("0.70")},
                                                    {0.8, QStringLiteral("0.80")},  {0.777, QStringLiteral("0.78")},
                                                    {0.9, QStringLiteral("0.90")},  {1.0, QStringLiteral("1.00")},
                                                    {0.31, QStringLiteral("0.70")}, {2.5, QStringLiteral("1.00")}};
    for (const auto &[alignment, written_alignment] : alignments) {
        for (const auto &[spacing, line_height] : spacings) {
            for (int style = 0; style < 16; ++style) {
                TextLook look;
                look.text = text;
                look.font_family = QStringLiteral("Arial");
                look.font_size = style & 8 ? 20 : 6;
                look.bold = style & 1;
                look.italic = style & 2;
                look.underline = style & 4;
                look.line_spacing = spacing;
                look.text_alignment = alignment;
                const std::unique_ptr<QTextDocument> built = text_painter::build_document(look);
                const std::unique_ptr<QTextDocument> imported =
                    imported_like(*built, paragraph_markup(text, written_alignment, line_height));
                compare_documents(*built, *imported);
                if (QTest::currentTestFailed()) {
                    qWarning("aligned %s, spacing %g, style %d", qPrintable(alignment), spacing, style);
                    return;
                }
            }
        }
    }
}

QTEST_MAIN(TestTextPainter)
#include "test_text_painter.moc"
