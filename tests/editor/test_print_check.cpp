// The measured rules of the label check on real scenes, and the printed dots
// of the preview against the bitmap inside the ZPL program.
#include "base/units.h"
#include "editor/barcode_item.h"
#include "editor/frame_item.h"
#include "editor/image_item.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/print_check.h"
#include "editor/qr_code_item.h"
#include "editor/text_item.h"
#include "output/print_dots.h"
#include "render/text_ink.h"
#include "support/care_label_fixture.h"
#include "support/zpl_decode.h"

#include <QDir>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <cstring>

using namespace label_check;

namespace {

// Filled during static initialisation, before main runs and so before the application object
// exists. Tests that need a different set copy the list and change the copy.
const QStringList FIVE_SYMBOLS = five_care_symbols();

// Places the item before it joins the scene, then gives up ownership: the scene takes the
// unique_ptr. The returned pointer is a plain observer, valid for as long as the scene keeps the
// item, so callers may go on resizing or moving it but must not delete it.
template <typename T> T *add(LabelScene &scene, std::unique_ptr<T> item, QPointF pos = QPointF(20, 20))
{
    item->setPos(pos);
    // Has to be read before the move below, which leaves the unique_ptr empty.
    T *raw = item.get();
    scene.add_design_item(std::move(item));
    return raw;
}

// Turns findings into the text a user would read, severity prefix included. That is why tests can
// ask for lines that start with "Erro: " or "Aviso: ".
QStringList lines(const std::vector<Finding> &findings)
{
    QStringList out;
    for (const Finding &f : findings)
        out << finding_line(f);
    return out;
}

// Keeps the lines that contain the given part, matched as a case-sensitive substring. The tests
// are therefore tied to the Portuguese wording: after a message is reworded, a test that expects
// one match fails, but a test that expects none passes without proving anything. Change the
// message and the search text together.
QStringList matching(const std::vector<Finding> &findings, const QString &part) { return lines(findings).filter(part); }

// Builds the text through set_properties, with the record keys for font, size in points and line
// spacing, instead of touching the inner text item. The position is the default of add.
TextItem *add_text(LabelScene &scene, const QString &text, double spacing, int size = 8)
{
    auto item = std::make_unique<TextItem>(text);
    Record props;
    props["font_family"] = "Arial";
    props["font_size"] = size;
    props["line_spacing"] = spacing;
    item->set_properties(props);
    return add(scene, std::move(item));
}

} // namespace

// Each test builds its own LabelScene, so no state passes between tests and their order is free.
// The usual path is to add items, call measure_items for the raw numbers, then check_scene for the
// findings, and compare both with a value worked out independently. Measurements are indexed like
// the scene's items, hence m[0] for the first one added. A resolution of 0 stands for printing
// through the driver, where the dots are unknown. Qt Test takes a slot ending in _data as the row
// source of its namesake, not as a test.
class TestPrintCheck : public QObject {
    Q_OBJECT

private slots:
    // The sizes sit around the 2.0 mm limit: 7 pt falls clearly below it and 9 pt clearly above. 8
    // pt lands close to it, so its result is compared with the measured outline alone and has no
    // fixed expectation.
    void cap_height_of_arial_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("7 pt") << 7;
        QTest::newRow("8 pt") << 8;
        QTest::newRow("9 pt") << 9;
    }

    // The letter height is that of the font's real glyph outline: a capital
    // H laid out at the text's size and measured in millimetres on the label.
    void cap_height_of_arial()
    {
        QFETCH(int, size);
        LabelScene scene;
        auto text = std::make_unique<TextItem>(QStringLiteral("100% ALGODÃO"));
        Record props;
        props["font_family"] = "Arial";
        props["font_size"] = size;
        // The size role allows 7 pt; the upper-case roles start at 8.
        props["custom_role"] = "grade";
        text->set_properties(props);
        TextItem *item = add(scene, std::move(text));
        const Measurements m = print_check::measure_items(scene.design_items(), scene, 203);
        QVERIFY(m[0].cap_height_mm);

        // Taken from the font the item ended up with, not from the properties requested, so the
        // reference follows whatever the role and the size rules did to the text.
        const QRawFont raw = QRawFont::fromFont(item->_text_item->font());
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("H"));
        QCOMPARE(glyphs.size(), 1);
        // The outline's height comes in scene units, and MM_TO_PX is the number of those units in
        // a millimetre.
        const double outline_mm = raw.pathForGlyph(glyphs[0]).boundingRect().height() / MM_TO_PX;
        QVERIFY2(std::abs(*m[0].cap_height_mm - outline_mm) < 0.03,
                 qPrintable(QStringLiteral("%1 against %2").arg(*m[0].cap_height_mm).arg(outline_mm)));

        const bool small = !matching(print_check::check_scene(scene, CheckSettings{203}), "As letras do tamanho").isEmpty();
        // The expectation comes from the outline and not from the point size, so the rule and the
        // glyph must fall on the same side of 2.0 mm whichever they land on.
        QCOMPARE(small, outline_mm < 2.0);
        if (size == 7)
            QVERIFY(small); // about 1.7 mm
        if (size == 9)
            QVERIFY(!small); // about 2.2 mm
    }

    void characters_without_a_glyph_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<char32_t>>("missing");
        // The line break in this text must not be reported either, though no glyph stands for it.
        QTest::newRow("accents and symbols of the label") << "COMPOSIÇÃO: 100% ALGODÃO\n40 °C • ±2" << QList<char32_t>{};
        QTest::newRow("an unassigned character") << "FEITO \u0378 NO BRASIL" << QList<char32_t>{0x0378};
        // U+0378 occurs twice and is expected once, ahead of U+0379. The variation selectors
        // U+E01EF and U+FE0F and the joiner U+200D draw nothing by design, so they are not missing
        // glyphs. U+E01EF also lies outside the basic plane and takes two QChars, so the text has
        // to be walked by code point.
        QTest::newRow("each once, in text order, blanks ignored")
            << "A\U000E01EF\u0378 B\u0378\u200D\uFE0F\u0379" << QList<char32_t>{0x0378, 0x0379};
    }

    // Whether a character draws is decided by the glyphs that the layout
    // gives, fallback fonts included.
    void characters_without_a_glyph()
    {
        QFETCH(QString, text);
        QFETCH(QList<char32_t>, missing);
        LabelScene scene;
        add_text(scene, text, 1.0);
        const Measurements m = print_check::measure_items(scene.design_items(), scene, 203);
        QCOMPARE(m[0].missing_glyphs, missing);
        // One finding covers the whole text item: the row with two missing characters still
        // expects a single line.
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{203}), "que a fonte da etiqueta não desenha").size(),
                 missing.isEmpty() ? 0 : 1);
    }

    // A character some installed font draws is drawn through fallback and
    // is not reported, though Arial lacks it.
    void fallback_font_draws_the_character()
    {
        const char32_t check_mark = 0x2713;
        const QRawFont arial = QRawFont::fromFont(QFont(QStringLiteral("Arial"), 8));
        if (arial.supportsCharacter(check_mark))
            QSKIP("Arial itself has the check mark here");
        const QRawFont dejavu = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        // A QFont that names a family which is not installed silently resolves to a substitute, so
        // the family name is compared before the glyph support is believed. Without that, the test
        // could run with no suitable fallback font.
        if (dejavu.familyName() != QStringLiteral("DejaVu Sans") || !dejavu.supportsCharacter(check_mark))
            QSKIP("no installed font draws the check mark");
        QCOMPARE(text_ink::missing_glyphs(QStringLiteral("OK \u2713"), QFont(QStringLiteral("Arial"), 8)), QList<char32_t>{});
    }

    void lines_whose_ink_touches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("spacing");
        // Holds the zero-based index of the upper line of each touching pair. In a three-line
        // text, {0, 1} means that the first line touches the second and the second touches the
        // third.
        QTest::addColumn<QList<int>>("touching");
        // At 0.7 the legend's cedilla runs into the O of ALGODÃO, and the
        // accent of POLIÉSTER into the line above; at 1.0 all are clear.
        const QString composition = QStringLiteral("COMPOSIÇÃO:\n70% ALGODÃO\n30% POLIÉSTER");
        QTest::newRow("assistant's text at 0.7") << composition << 10 << 0.7 << QList<int>{0, 1};
        QTest::newRow("same at 1.0") << composition << 10 << 1.0 << QList<int>{};
        QTest::newRow("cedillas over capitals") << "ÇÇÇÇ\nÇÇÇÇ\nÇÇÇÇ" << 8 << 0.7 << QList<int>{0, 1};
        QTest::newRow("capitals without accents at 0.7") << "FABRICADO\nNO BRASIL" << 8 << 0.7 << QList<int>{};
        QTest::newRow("descenders at 0.7") << "pagg\nHHHH" << 9 << 0.7 << QList<int>{0};
        // The empty line has no ink, so neither of its neighbours can touch it, and the two inked
        // lines are too far apart to touch each other.
        QTest::newRow("a blank line between") << "ÇÇÇÇ\n\nÇÇÇÇ" << 8 << 0.7 << QList<int>{};
    }

    void lines_whose_ink_touches()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(double, spacing);
        QFETCH(QList<int>, touching);
        LabelScene scene;
        add_text(scene, text, spacing, size);
        // The expected pairs are the same at both resolutions, so these texts must not depend on
        // how the ink happens to round to dots.
        for (const int dpi : {203, 305}) {
            const Measurements m = print_check::measure_items(scene.design_items(), scene, dpi);
            QCOMPARE(m[0].touching_lines, touching);
        }
        // However many pairs touch, the item yields one finding: {0, 1} still counts as 1.
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{203}), "encostam nas da linha de baixo").size(),
                 touching.isEmpty() ? 0 : 1);
        // The driver's resolution is not known: counted on 203 dpi.
        QCOMPARE(print_check::measure_items(scene.design_items(), scene, 0)[0].touching_lines, touching);
    }

    void line_ink_is_the_printed_ink_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("rotation");
        QTest::newRow("203") << 203 << 0;
        QTest::newRow("305") << 305 << 0;
        QTest::newRow("305, a quarter turn") << 305 << 90;
    }

    // The ink the rule measures is the ink that prints: the lines' glyphs,
    // painted on their own, give the very dots of the label's text.
    void line_ink_is_the_printed_ink()
    {
        QFETCH(int, dpi);
        QFETCH(int, rotation);
        LabelScene scene;
        TextItem *text = add_text(scene, QStringLiteral("COMPOSIÇÃO:\n70% ALGODÃO\n30% POLIÉSTER"), 0.8, 10);
        Record turn;
        turn["rotation"] = rotation;
        text->set_properties(turn);
        text->setPos(rotation ? 120 : 30, 40);
        // The reference goes through the label's own rendering and is then cut to black and white,
        // as the measured picture is further down.
        const QImage printed = threshold_to_dots(render_single_label_image(scene, dpi));
        const QList<text_ink::LineInk> lines = text_ink::line_ink(text->_text_item->document());
        QCOMPARE(lines.size(), 3);
        // Maps scene coordinates to dots for the area the text covers. The result is optional and
        // is dereferenced below, so it is verified first.
        const std::optional<QTransform> to_dots =
            print_check::scene_to_label_dots(scene, text->mapRectToScene(text->content_rect()), dpi);
        QVERIFY(to_dots);
        // Same size as the printed image, because the comparison goes dot by dot. A new QImage
        // holds undefined pixels, hence the white fill.
        QImage measured(printed.size(), QImage::Format_RGB32);
        measured.fill(Qt::white);
        {
            QPainter painter(&measured);
            // Qt applies the left factor first: text item to scene, then scene to dots. Swapping
            // them would apply the item's offset and rotation in dot units. The rotation reaches
            // the painter through sceneTransform, so the quarter-turn row needs no code of its
            // own.
            painter.setTransform(text->_text_item->sceneTransform() * *to_dots);
            for (const text_ink::LineInk &line : lines)
                for (const QGlyphRun &run : line.glyphs)
                    painter.drawGlyphRun(QPointF(0, 0), run);
        }
        qint64 ink = 0;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x)
                ink += qGray(printed.pixel(x, y)) < 128 ? 1 : 0;
        // Guards the comparison below: two blank images would also differ in 0 dots.
        QVERIFY(ink > 500);
        QCOMPARE(count_differing_dots(printed, threshold_to_dots(measured)), 0);
    }

    // Four pictures cover four cases: a readable file, a file that exists but holds plain text, a
    // path to nothing, and an item with no file chosen. The second and third are errors; an item
    // still without a file is not.
    void unreadable_picture()
    {
        // Removes its folder when it goes out of scope. It is declared before the scene, so the
        // scene and its items are destroyed while the files still exist.
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("marca.png"));
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QVERIFY(picture.save(good));
        const QString broken = dir.filePath(QStringLiteral("quebrada.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("nada de imagem");
        // Closing flushes the text to disk, so the image item meets the real contents and not an
        // empty file.
        file.close();
        LabelScene scene;
        add(scene, std::make_unique<ImageItem>(good), QPointF(10, 10));
        add(scene, std::make_unique<ImageItem>(broken), QPointF(100, 10));
        add(scene, std::make_unique<ImageItem>(dir.filePath(QStringLiteral("sumiu.png"))), QPointF(10, 100));
        add(scene, std::make_unique<ImageItem>(), QPointF(100, 100)); // no file chosen yet
        const std::vector<Finding> found = print_check::check_scene(scene, CheckSettings{203});
        const QStringList unreadable = matching(found, "O arquivo da imagem não pode ser lido");
        QCOMPARE(unreadable.size(), 2);
        QVERIFY(unreadable.join('|').contains("quebrada.png") && unreadable.join('|').contains("sumiu.png"));
        for (const QString &line : unreadable)
            QVERIFY(line.startsWith("Erro: "));
    }

    void retail_barcode_height_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("height_mm"); // the item's height; the digits take part of it
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("short_bars");
        QTest::newRow("EAN-13 of the default size") << "EAN13" << 24.0 << 203 << true;
        QTest::newRow("EAN-13 tall") << "EAN13" << 45.0 << 203 << false;
        QTest::newRow("EAN-8 tall through the driver") << "EAN8" << 40.0 << 0 << false;
        QTest::newRow("EAN-8 short through the driver") << "EAN8" << 15.0 << 0 << true;
        QTest::newRow("Code 128 is not sized by GS1") << "Code128Auto" << 10.0 << 203 << false;
    }

    // The bars of a retail symbol against the GS1 height for the module it
    // prints with.
    void retail_barcode_height()
    {
        QFETCH(QString, kind);
        QFETCH(double, height_mm);
        QFETCH(int, dpi);
        QFETCH(bool, short_bars);
        LabelScene scene;
        LabelConfig config;
        config.width_mm = 80;
        config.height_mm = 60;
        scene.set_config(config);
        // EAN-8 and EAN-13 values are given without their check digit: 7 digits of 8, and 12 of
        // 13.
        const QString value = kind == "EAN8" ? "1234567" : kind == "EAN13" ? "789123456789" : "NVX-2026";
        BarcodeItem *barcode = add(scene, std::make_unique<BarcodeItem>(kind, value), QPointF(10, 10));
        QVERIFY(barcode->_drawing);
        // The width stays at 35 mm in all rows, so for a given kind and resolution the height
        // alone decides the result.
        barcode->rect = QRectF(0, 0, 35 * MM_TO_PX, height_mm * MM_TO_PX);
        const Measurements m = print_check::measure_items(scene.design_items(), scene, dpi);
        const QStringList found = matching(print_check::check_scene(scene, CheckSettings{dpi}), "o mínimo do GS1");
        QCOMPARE(found.size(), short_bars ? 1 : 0);
        // Code 128 gets no bar height at all, as opposed to a zero, so the checks below, which
        // dereference it, must be skipped.
        if (kind == "Code128Auto") {
            QVERIFY(!m[0].barcode_bar_height_mm);
            return;
        }
        // The bars stand over the digits, within the item's height.
        QVERIFY(m[0].barcode_bar_height_mm && *m[0].barcode_bar_height_mm < height_mm);
        // Together with the line above this brackets the bars: in an item 24 mm high they must be
        // taller than 14.4 mm and shorter than 24 mm.
        QVERIFY(*m[0].barcode_bar_height_mm > height_mm * 0.6);
        // The module in millimetres must follow from the printed dots: 2 dots at 203 dpi give 2 /
        // 203 * 25.4, about 0.25 mm. At 0 dpi there are no dots to derive it from, and the formula
        // would divide by zero.
        if (dpi > 0) // printed on whole dots
            QCOMPARE(*m[0].barcode_module_mm, *m[0].barcode_module_dots / dpi * 25.4);
    }

    // A Code 128 sized so that its narrow bar would be 1.5 dots at 203 dpi
    // and about 2.25 at 305 prints on whole dots: 1 a module at the first (too
    // narrow), 2 at the second.
    void code128_narrow_bar_in_dots()
    {
        LabelScene scene;
        BarcodeItem *barcode =
            add(scene, std::make_unique<BarcodeItem>(QStringLiteral("Code128Auto"), QStringLiteral("NVX-2026")));
        QVERIFY(barcode->_drawing);
        // The module's width in dots if the bars were stretched over their box.
        const auto stretched_dots = [&](int dpi) {
            const DrawingBounds &bounds = barcode->_drawing_bounds;
            // Dots per scene unit, taken from the label's width in dots over its width in units
            // and not from dpi directly, so that it includes the rounding of the label to dots.
            const double dpu = mm_to_dots(scene.config().width_mm, dpi) / (scene.config().width_mm * MM_TO_PX);
            return barcode->_drawing_box(barcode->_bar_band()).width() / (bounds.max_x - bounds.min_x) * dpu;
        };
        // Find the width that gives 1.5 dots per module at 203 dpi.
        double lo = 40, hi = 400;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            barcode->rect = QRectF(0, 0, mid, 90);
            (stretched_dots(203) < 1.5 ? lo : hi) = mid;
        }
        // The loop leaves the item at its last trial width, so the result is set again. hi is the
        // bound known to reach 1.5 dots.
        barcode->rect = QRectF(0, 0, hi, 90);
        QVERIFY(std::abs(stretched_dots(203) - 1.5) < 0.01);
        QVERIFY(stretched_dots(305) > 2.2 && stretched_dots(305) < 2.3);
        const Measurements at_203 = print_check::measure_items(scene.design_items(), scene, 203);
        const Measurements at_305 = print_check::measure_items(scene.design_items(), scene, 305);
        // 1.5 dots round down to 1. The same width at 305 dpi gives 1.5 * 305 / 203, about 2.25,
        // which rounds down to 2.
        QCOMPARE(*at_203[0].barcode_module_dots, 1.0);
        QCOMPARE(*at_305[0].barcode_module_dots, 2.0);

        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{203}), "barra estreita").size(), 1);
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{305}), "barra estreita").size(), 0);
        // Printed on whole dots, equal bars come out equally wide.
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{305}), "não um número inteiro").size(), 0);
        // At 203 dpi the printed bars hold every bar of the symbol.
        const Measurements printed = print_check::measure_items(scene.design_items(), scene, 203);
        QVERIFY(!printed[0].barcode_bars_lost);
        QVERIFY(printed[0].barcode_bar_spread_dots);
        // The driver mode does not know the dots.
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{0}), "código de barras").size(), 0);
    }

    // Sized to a whole three dots per module, the printed bars are even.
    void whole_module_prints_even_bars()
    {
        LabelScene scene;
        BarcodeItem *barcode =
            add(scene, std::make_unique<BarcodeItem>(QStringLiteral("Code128Auto"), QStringLiteral("NVX-2026")));
        double lo = 40, hi = 400;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            barcode->rect = QRectF(0, 0, mid, 90);
            // Unlike the search for 1.5 dots, this one uses the measured module, which moves in
            // whole steps. The search therefore closes in on the jump to 3 dots, and hi ends at
            // about the smallest width that prints them.
            const double dots = *print_check::measure_items(scene.design_items(), scene, 203)[0].barcode_module_dots;
            (dots < 3.0 ? lo : hi) = mid;
        }
        barcode->rect = QRectF(0, 0, hi, 90);
        barcode->setPos(20, 20);
        const Measurements m = print_check::measure_items(scene.design_items(), scene, 203);
        QVERIFY(!m[0].barcode_bars_lost);
        QVERIFY(m[0].barcode_bar_spread_dots);
        // The spread compares bars that should be equally wide; a difference of one dot is still
        // accepted as even.
        QVERIFY2(*m[0].barcode_bar_spread_dots <= 1, qPrintable(QString::number(*m[0].barcode_bar_spread_dots)));
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{203}), "código de barras"), QStringList());
    }

    void dark_runs_along_a_row()
    {
        QImage grey(12, 1, QImage::Format_Grayscale8);
        // The pair 179 and 180 pins the threshold: 179 counts as dark and 180 as light. The runs
        // are then positions 1-2, 4, 6-8 and 10-11, which gives 2, 1, 3, 2.
        const uchar levels[12] = {255, 0, 0, 255, 179, 180, 0, 0, 0, 255, 0, 0};
        std::memcpy(grey.scanLine(0), levels, 12);
        QCOMPARE(print_check::dark_runs(grey, 0, 0, 12), (QList<int>{2, 1, 3, 2}));
        // The end is exclusive and runs are clipped to the range. From 2 up to 8 the first run
        // keeps position 2 alone and the third keeps 6 and 7, so the result is 1, 1, 2.
        QCOMPARE(print_check::dark_runs(grey, 0, 2, 8), (QList<int>{1, 1, 2}));
        // The image has a single row, so row 1 lies outside it and must give an empty list, not a
        // read past the pixels.
        QCOMPARE(print_check::dark_runs(grey, 1, 0, 12), QList<int>{});
    }

    // The item is added like any other, and the failure surfaces in the check as one error. The
    // message must name the symbology in its readable form, UPC-E, not by the key UPCE.
    void barcode_that_cannot_be_drawn()
    {
        LabelScene scene;
        add(scene, std::make_unique<BarcodeItem>(QStringLiteral("UPCE"), QStringLiteral("01234565")));
        const QStringList found = matching(print_check::check_scene(scene, CheckSettings{203}), "não pode ser desenhado");
        QCOMPARE(found.size(), 1);
        QVERIFY2(found[0].startsWith("Erro: ") && found[0].contains("UPC-E"), qPrintable(found[0]));
    }

    // Values with fields print their grey box: the check names the fields
    // and measures no symbol, and the fields' names print in black dots.
    void values_with_fields_at_203_dpi()
    {
        LabelScene scene;
        BarcodeItem *barcode =
            add(scene, std::make_unique<BarcodeItem>(QStringLiteral("EAN13"), QStringLiteral("{{EAN}}")), QPointF(10, 10));
        QRCodeItem *qr =
            add(scene, std::make_unique<QRCodeItem>(QStringLiteral("https://exemplo.com.br/{{REF}}")), QPointF(10, 110));
        qr->rect = QRectF(0, 0, 20, 20); // its placeholder's modules would be far below 2 dots
        const std::vector<Finding> found = print_check::check_scene(scene, CheckSettings{203});
        QCOMPARE(matching(found, "código de barras"), QStringList());
        QCOMPARE(matching(found, "QR code"), QStringList());
        // The fields of both items are gathered into one warning for the label, so two items with
        // fields still give a single line.
        const QStringList fields = matching(found, "A etiqueta tem campos (");
        QCOMPARE(fields.size(), 1);
        QVERIFY2(fields[0].startsWith("Aviso: ") && fields[0].contains("{{EAN}}") && fields[0].contains("{{REF}}"),
                 qPrintable(fields[0]));

        const QImage dots = print_dots_image(compose_full_label_row(scene, 203));
        // The result is a list because a row can repeat the label across columns; this label has
        // one. The rectangle is drawn in by 6 units on each side so that the edge of the box is
        // not counted.
        const QList<QRectF> in_row =
            print_check::scene_rect_in_row(scene, barcode->mapRectToScene(barcode->rect.adjusted(6, 6, -6, -6)), 203);
        QCOMPARE(in_row.size(), 1);
        const QRect box = in_row.first().toRect();
        int black = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                black += qGray(dots.pixel(x, y)) < 128;
        // "{{EAN}}" about 4 mm high: hundreds of dots, a small part of the box.
        QVERIFY2(black > 300 && black < box.width() * box.height() / 3, qPrintable(QString::number(black)));
    }

    void qr_module_dots_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("expected");
        // "Norvix" is a 21-module symbol: 25 modules with its light border.
        QTest::newRow("large") << 120.0 << 203 << "";
        QTest::newRow("below 3 dots") << 30.0 << 203 << "recomenda-se";
        QTest::newRow("below 2 dots") << 20.0 << 203 << "o mínimo é 2";
        QTest::newRow("same at 305 is fine") << 30.0 << 305 << "";
    }

    void qr_module_dots()
    {
        QFETCH(double, side);
        QFETCH(int, dpi);
        QFETCH(QString, expected);
        LabelScene scene;
        QRCodeItem *qr = add(scene, std::make_unique<QRCodeItem>(QStringLiteral("Norvix")));
        qr->rect = QRectF(0, 0, side, side);
        const Measurements m = print_check::measure_items(scene.design_items(), scene, dpi);
        const double dpu = mm_to_dots(scene.config().width_mm, dpi) / (scene.config().width_mm * MM_TO_PX);
        // Printed with a whole number of dots a module, the largest that fits.
        QCOMPARE(*m[0].qr_module_dots, std::max(1.0, std::floor(side / 25 * dpu + 1e-9)));
        const QStringList found = matching(print_check::check_scene(scene, CheckSettings{dpi}), "QR code");
        if (expected.isEmpty())
            QCOMPARE(found, QStringList());
        else
            QVERIFY2(found.size() == 1 && found[0].contains(expected), qPrintable(found.join('|')));
    }

    void item_half_outside()
    {
        LabelScene scene;
        auto text = std::make_unique<TextItem>(QStringLiteral("TEXTO LIVRE"));
        TextItem *item = add(scene, std::move(text));
        // Shows that the text is clear of the edge where it starts, so the findings below come
        // from moving it.
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{203}), "borda").size(), 0);
        const double width = item->content_rect().width();
        // Leaves the right half of the text beyond the label's right edge.
        item->setPos(scene.label_item()->rect().right() - width / 2, 20);
        const std::vector<Finding> found = print_check::check_scene(scene, CheckSettings{203});
        const QStringList edge = matching(found, "O texto \"TEXTO LIVRE\" sai da borda");
        QCOMPARE(edge.size(), 1);
        QVERIFY(edge[0].startsWith("Erro: "));
        // Rotated a quarter turn about its origin near the top edge: the text
        // now points up out of the label.
        item->setPos(40, 10);
        // Negative angles turn counterclockwise in Qt, so the text runs upwards from y = 10 and
        // crosses the top edge.
        item->setRotation(-90);
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{203}), "O texto \"TEXTO LIVRE\" sai da borda").size(), 1);
    }

    void symbol_files_and_strokes()
    {
        LabelScene scene;
        QStringList paths = FIVE_SYMBOLS;
        // Replaces the third path in the local copy. The other four files exist, so one finding
        // shows that a missing symbol is reported on its own.
        paths[2] = care_symbol_asset("3 Secagem", "99 - Não existe.svg");
        add(scene, std::make_unique<LaundrySymbolsGroupItem>(paths));
        const std::vector<Finding> found = print_check::check_scene(scene, CheckSettings{203});
        const QStringList missing = matching(found, "não encontrado");
        QCOMPARE(missing.size(), 1);
        QVERIFY(missing[0].startsWith("Erro: ") && missing[0].contains("99 - Não existe.svg"));
        // The supplied symbols at their normal size print as drawn.
        QCOMPARE(matching(found, "Traços").size(), 0);
    }

    void symbol_strokes_at_a_tiny_size()
    {
        LabelScene scene;
        // A group drawn at 1.2 mm symbols: about ten dots per symbol at 203 dpi.
        add(scene, std::make_unique<LaundrySymbolsGroupItem>(FIVE_SYMBOLS, 0.2, 1.2, 6.8, 1.5));
        const QStringList at_203 = matching(print_check::check_scene(scene, CheckSettings{203}), "Traços");
        QVERIFY2(!at_203.isEmpty(), "tiny symbols print as drawn");
    }

    // A frame line of a quarter dot prints in broken pieces; one of two dots prints whole.
    void frame_line_below_one_dot()
    {
        // At about 2.11 dots per unit, 0.12 units is a quarter of a dot and 1.0 is about two dots.
        for (const double width : {0.12, 1.0}) {
            LabelScene scene;
            auto frame = std::make_unique<FrameItem>(QRectF(0, 0, 100, 50));
            Record props;
            props["line_width_h"] = width;
            props["line_width_v"] = width;
            frame->set_properties(props);
            // The fractional position keeps the lines from being placed on whole scene units.
            add(scene, std::move(frame), QPointF(20.3, 20.3));
            const QImage dots = print_dots_image(compose_full_label_row(scene, 203));
            qint64 printed = 0;
            for (int y = 0; y < dots.height(); ++y)
                for (int x = 0; x < dots.width(); ++x)
                    printed += dots.pixelIndex(x, y);
            const QStringList found = matching(print_check::check_scene(scene, CheckSettings{203}), "linha da moldura");
            QCOMPARE(found.size(), width < 0.5 ? 1 : 0);
            const double dpu = 799 / 378.0;
            // The dots of an outline exactly one dot thick: 300 units of perimeter at 2.11, about
            // 634. The thin line must print fewer than half of them, 317, and the thick one more
            // than 1.8 times as many, about 1141 of the nearly 1270 that two dots would give.
            const double outline_dots = 2 * (100 + 50) * dpu;
            if (width < 0.5)
                QVERIFY2(printed < outline_dots / 2, qPrintable(QString::number(printed)));
            else
                QVERIFY2(printed > outline_dots * 1.8, qPrintable(QString::number(printed)));
        }
    }

    void huge_symbols_are_not_rendered()
    {
        LabelScene scene;
        LabelConfig config;
        config.width_mm = 1000;
        config.height_mm = 1000;
        scene.set_config(config);
        // 400 mm symbols: about 4,800 dots a side at 305 dpi, far beyond any stroke problem.
        add(scene, std::make_unique<LaundrySymbolsGroupItem>(FIVE_SYMBOLS, 1, 400, 2100, 410));
        // Looks at stroke findings alone, so other messages about such a large group do not affect
        // the result.
        QCOMPARE(matching(print_check::check_scene(scene, CheckSettings{305}), "Traços").size(), 0);
    }

    void symbol_print_ratio_of_thin_and_bold_strokes()
    {
        // A hairline cross vanishes at 10 dots; a solid square stays itself.
        QImage hair(400, 400, QImage::Format_ARGB32);
        hair.fill(Qt::transparent);
        {
            QPainter p(&hair);
            p.setPen(QPen(Qt::black, 6));
            p.drawLine(0, 200, 400, 200);
            p.drawLine(200, 0, 200, 400);
        }
        QVERIFY(print_check::symbol_print_ratio(hair, hair, QSize(10, 10)) < print_check::SYMBOL_VANISH_RATIO);
        QImage solid(400, 400, QImage::Format_ARGB32);
        solid.fill(Qt::transparent);
        {
            QPainter p(&solid);
            p.fillRect(100, 100, 200, 200, Qt::black);
        }
        // The square covers 20 of the 40 dots each way, so nearly all its area is far from an edge
        // and the ratio of printed to drawn ink stays close to 1.
        const double ratio = print_check::symbol_print_ratio(solid, solid, QSize(40, 40));
        QVERIFY(ratio > 0.9 && ratio < 1.1);
    }

    // Records that cannot become items must still be reported, in document order and under their
    // own index: 0 for the width that is not a number, 1 for the unknown type. The size is tested
    // as a minimum, since other findings may follow, and it guards the indexing below.
    void document_with_an_unbuildable_record()
    {
        Document d;
        Record bad;
        bad["type"] = "barcode";
        bad["w"] = "wide";
        d.items.push_back(bad);
        Record unknown;
        unknown["type"] = "hologram";
        d.items.push_back(unknown);
        const std::vector<Finding> found = print_check::check_document(d, CheckSettings{203});
        QVERIFY(found.size() >= 2);
        QCOMPARE(found[0].severity, Severity::Erro);
        QCOMPARE(found[0].items, QList<int>{0});
        QCOMPARE(found[1].items, QList<int>{1});
    }

    void preview_dots_equal_the_zpl_bitmap_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("duplex");
        // These widths do not come to whole dots: 50 mm at 203 dpi is 399.6, and 31.3 mm at 305
        // dpi is 375.8. Any difference in rounding or row padding between the preview and the
        // program would show.
        QTest::addColumn<double>("width_mm");
        QTest::newRow("203 single") << 203 << 1 << false << 50.0;
        QTest::newRow("305 three columns") << 305 << 3 << false << 31.3;
        QTest::newRow("203 duplex, odd width") << 203 << 2 << true << 27.1;
    }

    void preview_dots_equal_the_zpl_bitmap()
    {
        QFETCH(int, dpi);
        QFETCH(int, columns);
        QFETCH(bool, duplex);
        QFETCH(double, width_mm);
        LabelScene scene;
        LabelConfig config;
        config.width_mm = width_mm;
        config.height_mm = 30;
        config.columns = columns;
        config.column_spacing_mm = 2.3;
        config.margin_left_mm = 1.1;
        config.duplex_mode = duplex;
        scene.set_config(config);
        add(scene, std::make_unique<TextItem>(QStringLiteral("COMPOSIÇÃO:\n100% ALGODÃO")), QPointF(5, 3));
        add(scene, std::make_unique<QRCodeItem>(QStringLiteral("https://example.com")), QPointF(30, 40));
        add(scene, std::make_unique<LaundrySymbolsGroupItem>(FIVE_SYMBOLS), QPointF(2, 20));

        // Preview and program both start from this one image, so a difference can come only from
        // the way each turns it into dots.
        const QImage row = compose_full_label_row(scene, dpi);
        const QImage dots = print_dots_image(row);
        const QByteArray zpl = build_zpl_program(row, 1);
        ZplProgram program;
        QString problem;
        QVERIFY2(decode_zpl(zpl, &program, &problem), qPrintable(problem));
        QCOMPARE(dots.size(), program.bitmap.size());
        QCOMPARE(dots.format(), QImage::Format_Mono);

        // Byte for byte: the field's packed rows are the preview's scan lines.
        QByteArray field_bytes;
        // Matches uncompressed graphic fields with upper-case hexadecimal data. Fields written in
        // another form would not match, and the size comparison below would then fail.
        const QRegularExpression field(QStringLiteral("\\^GFA,\\d+,\\d+,\\d+,([0-9A-F]+)\\^FS"));
        for (QRegularExpressionMatchIterator it = field.globalMatch(QString::fromLatin1(zpl)); it.hasNext();)
            field_bytes += QByteArray::fromHex(it.next().captured(1).toLatin1());
        QByteArray preview_bytes;
        for (int y = 0; y < dots.height(); ++y)
            preview_bytes += QByteArray(reinterpret_cast<const char *>(dots.constScanLine(y)), program.bytes_per_row);
        QCOMPARE(preview_bytes.size(), field_bytes.size());
        QVERIFY(preview_bytes == field_bytes);
        // Guards against two equal but blank bitmaps.
        QVERIFY(preview_bytes.count('\0') < preview_bytes.size()); // something prints

        // And as pictures: black where the printer prints.
        const QImage as_grey = dots.convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(count_differing_dots(as_grey, program.bitmap), 0);
    }
};

// Provides main and the application object that fonts and graphics scenes need. The moc output is
// included after the class because Q_OBJECT is used in a source file and not in a header.
QTEST_MAIN(TestPrintCheck)
#include "test_print_check.moc"
