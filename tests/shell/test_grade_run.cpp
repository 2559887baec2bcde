// Grade runs: the quantities text, the grade block of a design, the rows of
// each size; the one ZPL program of a run read back label format by label
// format; "Imprimir grade…" driven through its dialog against a scripted
// spooler and into a PDF file, leaving the canvas as it was; norvix-zpl
// --grade and its exit codes.
#include "support/care_label_fixture.h"
#include "support/cli_run.h"
#include "support/fake_spooler.h"
#include "support/modal_driver.h"
#include "support/tcp_receiver.h"
#include "support/window_fixture.h"
#include "support/zpl_decode.h"

#include "base/app_settings.h"
#include "base/nvx_error.h"
#include "base/units.h"
#include "dialogs/grade_run_dialog.h"
#include "dialogs/label_check_dialog.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"
#include "model/project_io.h"
#include "output/grade_run.h"
#include "output/grade_run_check.h"
#include "output/grade_run_output.h"
#include "output/print_target.h"
#include "output/zpl_encoding.h"
#include "render/label_renderer.h"
#include "rules/label_check.h"
#include "shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using grade_run::GradeQuantity;
using GradeQuantities = QList<GradeQuantity>;

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so the two types that
// fill columns of the data tables below are registered here. The macro specialises a template of
// Qt's own and has to stand at global scope, ahead of the anonymous namespace.
Q_DECLARE_METATYPE(GradeQuantities)
Q_DECLARE_METATYPE(Document)

namespace {

// The tests count on the numbers of this design: two columns of 30 mm labels, 40 mm high, whose
// grade block reads M. A quantity of 3 therefore becomes 2 rows and 4 printed labels. Changing the
// project file shifts the expected rows, totals and page sizes throughout the tests.
const QString FIXTURE = QStringLiteral(NORVIX_FIXTURES_DIR "/grade_run_two_columns.nvx");
const QString NO_GRADE = QStringLiteral(NORVIX_FIXTURES_DIR "/cli_three_columns.nvx");

// Reads the project again at each call, so a test can alter the document it gets without touching
// what the next one sees.
Document fixture_design() { return ProjectIO::load(FIXTURE); }

// Builds a bold text item of size 14 in the form the project file holds it. The role decides how a
// run treats it: "grade" makes it the block whose text is replaced per size, while an empty role
// leaves plain free text. Position is in scene units, not millimetres, and the text is stored as
// UTF-8.
Record text_record(const QString &text, const QString &role, double x = 10, double y = 10)
{
    Record record = Record::object();
    record["type"] = "text";
    record["x"] = x;
    record["y"] = y;
    record["text"] = text.toStdString();
    record["font_size"] = 14;
    record["bold"] = true;
    record["custom_role"] = role.toStdString();
    return record;
}

Record frame_record()
{
    Record record = Record::object();
    record["type"] = "frame";
    record["x"] = 3.0;
    record["y"] = 3.0;
    record["w"] = 50.0;
    record["h"] = 50.0;
    return record;
}

// The order of the records matters: the first one lies on top. Size is set to 30 × 20 mm and
// everything else, columns and margins included, stays at the defaults of the configuration, so a
// test that depends on those sets them itself.
Document design_with(std::vector<Record> items)
{
    Document document;
    document.config.width_mm = 30;
    document.config.height_mm = 20;
    document.items = std::move(items);
    return document;
}

// The block's box in scene units, as it prints.
QRectF block_rect(const Record &record)
{
    // The box comes from a real text item, because its width depends on the font metrics of the
    // machine running the test. The item needs no scene for the mapping and is freed on return.
    const std::unique_ptr<TextItem> item = TextItem::from_dict(record);
    return item->mapRectToScene(item->content_rect());
}

// A grade block reading `grade`, centred on `face` as the grade assistant
// centres it, on a label of `config`.
Record centred_grade_record(const QString &grade, const QRectF &face)
{
    Record record = Record::object();
    record["type"] = "text";
    record["x"] = 0.0;
    record["y"] = 0.0;
    record["text"] = grade.toStdString();
    record["font_family"] = "Arial";
    record["font_size"] = 14;
    record["bold"] = true;
    record["text_alignment"] = "center";
    record["custom_role"] = "grade";
    // The block is measured while it still stands at the origin, since its size is known only once
    // text and font are set. Half of that size is then taken off the face's centre: on a face
    // centred at x = 100, a box 30 wide gets x = 85.
    const QRectF box = block_rect(record);
    record["x"] = face.center().x() - box.width() / 2;
    record["y"] = face.center().y() - box.height() / 2;
    return record;
}

// The label formats of a program: each "^XA\n" … "^XZ\n".
QList<QByteArray> label_formats(const QByteArray &program, bool *whole)
{
    // Walks the program from one closing mark to the next and demands that every format begin
    // exactly where the last one ended, so stray bytes between formats count as damage. An empty
    // program gives an empty list with `whole` true, which is why callers also compare the number
    // of formats.
    QList<QByteArray> formats;
    qsizetype at = 0;
    *whole = true;
    while (at < program.size()) {
        const qsizetype end = program.indexOf("^XZ\n", at);
        // On damage the formats read so far are still returned; the flag is what tells the caller
        // that the list is incomplete.
        if (!program.mid(at).startsWith("^XA\n") || end < 0) {
            *whole = false;
            break;
        }
        // The 4 added to `end` is the length of "^XZ\n", so each piece keeps its closing mark and
        // line break and can be compared byte for byte with a program built alone.
        formats << program.mid(at, end + 4 - at);
        at = end + 4;
    }
    return formats;
}

// Returns the first text item with the role, or null when there is none. The item belongs to the
// scene and is valid only as long as the scene lives.
TextItem *grade_item(const LabelScene &scene)
{
    for (BaseDesignItem *item : scene.design_items())
        if (auto *text = qgraphicsitem_cast<TextItem *>(item); text && text->custom_role == QLatin1String("grade"))
            return text;
    return nullptr;
}

// The reference for one size, built another way than the run builds it:
// the design loaded into a scene and its grade block set like the grade
// assistant sets it.
QByteArray reference_program(const Document &design, const QString &grade, int dpi, int rows)
{
    LabelScene scene;
    scene.load_document(design);
    TextItem *item = grade_item(scene);
    // An empty program can equal no real label format, so a design without a grade block makes the
    // caller's comparison fail instead of crashing here.
    if (!item)
        return {};
    // Only the text key is handed over, so font, position and alignment keep the values the scene
    // loaded.
    Record text = Record::object();
    text["text"] = grade.toStdString();
    item->set_properties(text);
    return build_zpl_from_canvas(scene, dpi, rows);
}

// The dots of the row image that the grade block may cover, in any of the
// sizes: its scene box in each copy, mapped into every column and widened by
// two dots for antialiased edges.
QImage grade_area_mask(const Document &design, const QStringList &grades, int dpi, QSize row_size)
{
    // One mask serves all the sizes compared: the areas of the listed grades are added together,
    // because when two sizes differ the dots of either one may change. Zero means outside, 255
    // means the block may print there.
    QImage mask(row_size, QImage::Format_Grayscale8);
    mask.fill(0);
    const LabelConfig &config = design.config;
    const int label_width = mm_to_dots(config.width_mm, dpi);
    const int label_height = mm_to_dots(config.height_mm, dpi);
    // Negative margins and gaps count as 0. The columns then start at left + c × (label width +
    // gap): with a left margin of 8 dots, labels of 240 and a gap of 16, the second column starts
    // at 8 + 256 = 264.
    const int left = config.margin_left_mm > 0 ? mm_to_dots(config.margin_left_mm, dpi) : 0;
    const int spacing = config.column_spacing_mm > 0 ? mm_to_dots(config.column_spacing_mm, dpi) : 0;
    for (const QString &grade : grades) {
        LabelScene scene;
        scene.load_document(grade_run::document_with_grade(design, grade));
        const QRectF face = scene.label_item()->mapRectToScene(scene.label_item()->rect());
        const QRectF box = grade_item(scene)->sceneBoundingRect();
        // Dots per scene unit, taken separately for each axis because label width and height are
        // each turned into a whole number of dots and the two scales can differ slightly.
        const double sx = label_width / face.width();
        const double sy = label_height / face.height();
        // The 5 added to the width is two dots on either side plus one for the fractions that
        // int() drops. A box starting at dot 10.7 and 20.5 dots wide becomes 8 to 32, which still
        // covers its true end at 31.2.
        const QRect dots(int((box.left() - face.left()) * sx) - 2, int((box.top() - face.top()) * sy) - 2,
                         int(box.width() * sx) + 5, int(box.height() * sy) + 5);
        for (int c = 0; c < std::max(1, config.columns); ++c) {
            // Cropping to the image keeps setPixel within bounds when the widened box sticks out
            // of the label. At least one column is handled even if the configuration says 0.
            const QRect placed = dots.translated(left + c * (label_width + spacing), 0) & mask.rect();
            for (int y = placed.top(); y <= placed.bottom(); ++y)
                for (int x = placed.left(); x <= placed.right(); ++x)
                    mask.setPixel(x, y, 255);
        }
    }
    return mask;
}

// Dots that differ between two bitmaps inside and outside the mask.
void count_differences(const QImage &a, const QImage &b, const QImage &mask, qint64 *inside, qint64 *outside)
{
    *inside = *outside = 0;
    // The size of `a` drives the loops, so `b` and the mask must be at least as large. Each
    // differing dot raises exactly one of the two counters, chosen by whether the mask is set at
    // that dot.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qGray(a.pixel(x, y)) != qGray(b.pixel(x, y)))
                ++(qGray(mask.pixel(x, y)) ? *inside : *outside);
}

// What the run dialog offered, and the answer given to it.
struct DialogSeen {
    // Stays false when no GradeRunDialog came up. Tests check it first, since the other fields
    // then hold nothing but their defaults.
    bool shown = false;
    QStringList grades; // in list order
    // The quantities found in the fields before the helper cleared them, by size. This is how
    // tests see what was remembered from an earlier run.
    QMap<QString, int> prefilled;
    bool separator = false;
    // The text of the totals line after the quantities and the separator option were set, so it
    // describes the answer and not the state on opening.
    QString totals;
    bool print_enabled_at_start = false;
};

// Fills the run dialog with `quantities` (others 0) and the separator
// option, then prints; or cancels when `cancel`.
std::function<void(QWidget *)> answer_run_dialog(const GradeQuantities &quantities, bool separator, DialogSeen *seen,
                                                 bool cancel = false)
{
    // Quantities and flags are copied into the function, but `seen` is captured as a pointer: the
    // DialogSeen has to outlive the modal dialog, so tests keep it in the scope that opens the
    // dialog.
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<GradeRunDialog *>(modal);
        // Another kind of dialog is closed so that its modal loop ends. The test then fails on
        // `shown` rather than hanging.
        if (!dialog) {
            modal->close();
            return;
        }
        seen->shown = true;
        // A size is identified by the accessible name of its field. This loop only reads and comes
        // before any change, so prefilled values, separator option and button state are those the
        // dialog opened with.
        for (QSpinBox *spin : dialog->findChildren<QSpinBox *>()) {
            seen->grades << spin->accessibleName();
            seen->prefilled.insert(spin->accessibleName(), spin->value());
        }
        seen->separator = dialog->separator_check->isChecked();
        seen->print_enabled_at_start = dialog->print_btn->isEnabled();
        // Clears every field first; without this, quantities remembered from an earlier run would
        // be added to the ones the test asks for.
        for (QSpinBox *spin : dialog->findChildren<QSpinBox *>())
            spin->setValue(0);
        // A size the dialog does not list has no field and is skipped silently. Tests that use an
        // unusual size, such as 36, put it among the saved sizes beforehand, and the checks on
        // totals or output would show it missing.
        for (const GradeQuantity &entry : quantities)
            if (QSpinBox *spin = dialog->quantity_spin(entry.grade))
                spin->setValue(entry.quantity);
        dialog->separator_check->setChecked(separator);
        seen->totals = dialog->total_label->text();
        // Both ways out click the real button, so what the dialog does on accepting or cancelling
        // runs as it does for a user.
        if (cancel)
            dialog->cancel_btn->click();
        else
            dialog->print_btn->click();
    };
}

} // namespace

// Each test gets a new window, spooler and settings state from init() and gives them back in
// cleanup(). Most come in pairs, where a function ending in _data fills the table and its namesake
// runs once per row. QObject has to remain the first base class for moc; the fixture supplies
// `window` and `dir`.
class TestGradeRun : public QObject, private WindowFixture {
    Q_OBJECT

private:
    // Loads the design into the window's canvas as a saved project file.
    void open_design(const Document &design)
    {
        // The design goes through a file because the window then has a current path, and the
        // quantities of a run are remembered under a key made from that path. The file name is
        // fixed, so a second call within a test overwrites the first design. A failed check leaves
        // this helper alone, not the test that called it.
        const QString file = dir->filePath(QStringLiteral("grade.nvx"));
        ProjectIO::save(file, design);
        QVERIFY(window->open_project_path(file));
    }

    std::unique_ptr<FakeSpooler> _spooler;
    // A member rather than a local, because its address is handed to the printing code in init()
    // and must stay valid until cleanup() takes it back.
    spooler::Api _api;

private slots:
    // A run renders everything but the grade block once; every size must
    // still print as that size alone would, whatever lies above or below the
    // block and however far it grows.
    void every_size_prints_as_its_own_label_data()
    {
        QTest::addColumn<Document>("design");
        QTest::addColumn<int>("dpi");
        QTest::newRow("fixture, 203 dpi") << fixture_design() << 203;
        QTest::newRow("fixture, 305 dpi") << fixture_design() << 305;

        // The barcode and the turned text overlap the grade block on purpose. Reusing the
        // rendering of everything else works only if items above and below the block are put back
        // in the right order, and this row catches a run that draws the block on top of
        // everything.
        Record barcode = Record::object();
        barcode["type"] = "barcode";
        barcode["x"] = 8.0;
        barcode["y"] = 14.0;
        barcode["w"] = 70.0;
        barcode["h"] = 40.0;
        barcode["barcode_kind"] = "Code128Auto";
        barcode["value"] = "NVX-7";
        Record turned = text_record(QStringLiteral("ACIMA"), QString(), 30, 4);
        turned["rotation"] = 90;
        // Topmost first: a turned text and a barcode over the block, a frame beneath.
        Document crowded =
            design_with({turned, barcode, text_record(QStringLiteral("M"), QStringLiteral("grade"), 12, 12), frame_record()});
        QTest::newRow("items over and under the block") << crowded << 203;
        // The same stack again with two faces and three columns at the finer resolution, so the
        // block has to land properly in each column of a wider row.
        Document duplex = crowded;
        duplex.config.duplex_mode = true;
        duplex.config.columns = 3;
        duplex.config.column_spacing_mm = 2.0;
        QTest::newRow("duplex, three columns") << duplex << 305;
    }

    void every_size_prints_as_its_own_label()
    {
        QFETCH(Document, design);
        QFETCH(int, dpi);
        // Short, long and numeric sizes are mixed so that the block both shrinks and grows between
        // steps. Six sizes with separators make eleven steps, and with the fixture's two columns
        // EXG = 3 needs 2 rows while the others need 1.
        const grade_run::GradeRunPlan plan =
            grade_run::plan_grade_run(design.config, {{"PP", 1}, {"M", 2}, {"GGG", 1}, {"EXG", 3}, {"2", 1}, {"16", 1}}, true);
        const QList<GradeRunStep> steps = grade_run_steps(design, plan);
        // Each step is the very label of its size or its separator.
        for (const GradeRunStep &step : steps)
            QVERIFY(step.label()
                    == (step.separator ? separator_document(design.config, step.grade) : grade_run_document(design, step.grade)));
        // The yardstick renders each step's label in full by itself and joins the programs in
        // order. Equality with the run's program proves that sharing the rendering between sizes
        // changes no byte.
        QByteArray alone;
        for (const GradeRunStep &step : steps)
            alone += build_zpl_program(LabelRenderer(step.label()).row_image(dpi), step.rows);
        QCOMPARE(build_grade_run_zpl(steps, dpi), alone);
        // Steps made by hand carry no block shapes: each block is built from its record.
        QList<GradeRunStep> bare = steps;
        // Clearing the prepared shapes sends the builder down its other path, where it makes the
        // block from the label's record. Both paths have to give the same bytes.
        for (GradeRunStep &step : bare)
            step.grade_block = nullptr;
        QCOMPARE(build_grade_run_zpl(bare, dpi), alone);
    }

    // An item that cannot be built does not stop the steps (the label check
    // reports it), and the program then refuses as "Imprimir" refuses, for
    // one size and for several.
    void an_item_that_cannot_be_built_refuses_the_program()
    {
        Record broken = text_record(QStringLiteral("Algodão"), QString(), 2, 30);
        // A word where a number belongs makes the text item impossible to build, while the grade
        // block beside it is sound. The design therefore passes the grade block rules and fails
        // only when it is rendered.
        broken["font_size"] = "grande";
        const Document design = design_with({broken, text_record(QStringLiteral("M"), QStringLiteral("grade"), 12, 12)});
        QString expected;
        try {
            // The braces matter: with parentheses this statement would declare a variable called
            // `design` instead of building a renderer from the document. The message caught here
            // becomes the expected one, so the test does not depend on its wording.
            LabelRenderer{design};
            QFAIL("the broken item was built");
        } catch (const NvxError &error) {
            expected = error.message();
        }
        // One size and two sizes are both tried, the second with a separator in between. The steps
        // are made outside the try block, so an exception from grade_run_steps would fail the
        // test: refusing is the program builder's part.
        for (const GradeQuantities &quantities : {GradeQuantities{{"P", 1}}, GradeQuantities{{"P", 1}, {"G", 2}}}) {
            const QList<GradeRunStep> steps = grade_run_steps(design, grade_run::plan_grade_run(design.config, quantities, true));
            try {
                build_grade_run_zpl(steps, 203);
                QFAIL("a program was made of a label that cannot be built");
            } catch (const NvxError &error) {
                QCOMPARE(error.message(), expected);
            }
        }
    }

    void initTestCase() { prepare_test_case(); }

    void init()
    {
        // A failed check in init() makes Qt Test skip the test function, so no test runs on a
        // half-prepared window.
        QVERIFY(set_up());
        {
            // The designs of the run's own tests are not whole labels; the
            // check before the run has tests of its own, which ask it.
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            app_settings::set_ask_on_check_errors(settings, false);
        }
        open_window();
        // The scripted spooler is new for each test, so its recorded calls and received bytes
        // start empty. It is installed after the window is opened and before any test prints,
        // which keeps the tests away from real printers.
        _spooler = std::make_unique<FakeSpooler>();
        _api = _spooler->api();
        set_default_printer_spooler_for_tests(&_api);
    }

    void cleanup()
    {
        // The pointer to `_api` is withdrawn before the window is torn down. Qt Test calls
        // cleanup() after a failed test too, so the replacement does not leak into the next one.
        set_default_printer_spooler_for_tests(nullptr);
        tear_down();
    }

    // ---- The quantities text ----

    void parse_quantities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<GradeQuantities>("expected");
        // An empty `problem` marks a text that must be read; otherwise the text must be refused
        // and `expected` is not looked at. The fragments are only parts of the messages, so the
        // wording around them can change freely.
        QTest::addColumn<QString>("problem"); // a part of the message; empty when the text reads

        QTest::newRow("four sizes") << "P=40,M=60,G=60,GG=30" << GradeQuantities{{"P", 40}, {"M", 60}, {"G", 60}, {"GG", 30}}
                                    << "";
        QTest::newRow("blanks around") << " P = 4 ,  M=6 " << GradeQuantities{{"P", 4}, {"M", 6}} << "";
        // Normalising drops blanks inside a size and turns it to capitals: "xg g" becomes XGG and
        // "10 / 12" becomes 10/12. The number after the equals sign may have blanks around it as
        // well.
        QTest::newRow("normalised like the assistant")
            << "p p=2,xg g=3, eu 38 =1,10 / 12=5" << GradeQuantities{{"PP", 2}, {"XGG", 3}, {"EU38", 1}, {"10/12", 5}} << "";
        QTest::newRow("accents upper-cased") << "ção=1,é=2" << GradeQuantities{{"ÇÃO", 1}, {"É", 2}} << "";
        // The parser keeps a size with quantity 0; leaving it out is the job of plan_grade_run,
        // whose table has a row for it.
        QTest::newRow("zero kept") << "P=0,M=1" << GradeQuantities{{"P", 0}, {"M", 1}} << "";
        QTest::newRow("largest quantity") << "G=999999" << GradeQuantities{{"G", 999999}} << "";

        QTest::newRow("empty") << "" << GradeQuantities{} << "Informe os tamanhos";
        QTest::newRow("blank") << "   " << GradeQuantities{} << "Informe os tamanhos";
        QTest::newRow("empty entry") << "P=1,,M=2" << GradeQuantities{} << "entrada vazia";
        QTest::newRow("trailing comma") << "P=1," << GradeQuantities{} << "entrada vazia";
        // Two different mistakes have two messages. Without an equals sign the entry is quoted as
        // written, while "P=" further down has a size already and is reported under its normalised
        // name.
        QTest::newRow("no equals") << "P" << GradeQuantities{} << "Falta a quantidade do tamanho \"P\"";
        QTest::newRow("no size") << "=3" << GradeQuantities{} << "Falta o tamanho";
        QTest::newRow("size of spaces") << "   =3" << GradeQuantities{} << "Falta o tamanho";
        QTest::newRow("no quantity") << "P=" << GradeQuantities{} << "Falta a quantidade do tamanho P";
        QTest::newRow("negative") << "P=-1" << GradeQuantities{} << "não \"-1\"";
        QTest::newRow("not a number") << "P=dez" << GradeQuantities{} << "não \"dez\"";
        QTest::newRow("fraction") << "P=1.5" << GradeQuantities{} << "não \"1.5\"";
        QTest::newRow("plus sign") << "P=+3" << GradeQuantities{} << "não \"+3\"";
        QTest::newRow("too many") << "P=1000000" << GradeQuantities{} << "de 0 a 999999";
        // A number too long for any integer type must give the same range message as 1000000,
        // rather than wrapping round to a small quantity that would be accepted.
        QTest::newRow("beyond any integer") << "P=99999999999999999999999" << GradeQuantities{} << "de 0 a 999999";
        QTest::newRow("twice") << "P=1,M=2,P=3" << GradeQuantities{} << "O tamanho P aparece mais de uma vez";
        // Sizes are compared after normalising, so "pp" and "P P" are the same size twice. A
        // repeated size is refused and not summed, because the text does not say which quantity is
        // meant.
        QTest::newRow("twice after normalising") << "pp=1, P P=2" << GradeQuantities{} << "O tamanho PP aparece";
    }

    void parse_quantities()
    {
        QFETCH(QString, text);
        QFETCH(GradeQuantities, expected);
        QFETCH(QString, problem);
        QString said;
        const std::optional<GradeQuantities> read = grade_run::parse_grade_quantities(text, &said);
        if (problem.isEmpty()) {
            // This check has to come before the dereference below: it leaves the test with the
            // parser's own message when nothing was read.
            QVERIFY2(read.has_value(), qPrintable(said));
            QCOMPARE(*read, expected);
            // What is written reads back the same.
            QCOMPARE(grade_run::parse_grade_quantities(grade_run::format_grade_quantities(*read)), read);
        } else {
            // A refusal returns no list at all, not the entries read before the mistake.
            // "P=1,,M=2" must not print P alone.
            QVERIFY(!read.has_value());
            QVERIFY2(said.contains(problem), qPrintable(said));
        }
    }

    // ---- The sizes listed and the rows they print ----

    void listed_grades_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<GradeQuantities>("remembered");
        // The list is checked at its two ends, because the standard sizes fill the middle: `head`
        // holds what comes first, `tail` what follows the last standard size.
        QTest::addColumn<QStringList>("head"); // the first entries
        QTest::addColumn<QStringList>("tail"); // the entries after the standard sizes

        const QStringList none;
        // M is itself a standard size. It moves to the front and must not appear again in its
        // usual place, which the comparison of set and list sizes in the test verifies.
        QTest::newRow("standard current size first, once")
            << "M" << none << GradeQuantities{} << QStringList{"M", "1", "2"} << none;
        QTest::newRow("current size normalised")
            << " eu 38 " << QStringList{"36"} << GradeQuantities{} << QStringList{"EU38", "1"} << QStringList{"36"};
        QTest::newRow("no current size") << "" << none << GradeQuantities{} << QStringList{"1", "2"} << none;
        // 38 is both saved and remembered but listed once, and P is remembered but already
        // standard, so the tail is 36, 38 and EU40: saved sizes first, then the remembered ones
        // that are new.
        QTest::newRow("saved and remembered after the standard sizes")
            << "G" << QStringList{"36", "38"} << GradeQuantities{{"38", 5}, {"EU40", 2}, {"P", 1}} << QStringList{"G", "1"}
            << QStringList{"36", "38", "EU40"};
        QTest::newRow("saved size as current grade")
            << "36" << QStringList{"36", "38"} << GradeQuantities{} << QStringList{"36", "1"} << QStringList{"38"};
    }

    void listed_grades()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, saved);
        QFETCH(GradeQuantities, remembered);
        QFETCH(QStringList, head);
        QFETCH(QStringList, tail);
        const QStringList listed = grade_run::listed_grades(current, saved, remembered);
        QCOMPARE(listed.mid(0, head.size()), head);
        // XGG is the last of the standard sizes. If it were missing, indexOf would give -1 and the
        // sum 0, which the next check refuses; otherwise the whole list would be taken for the
        // tail.
        const qsizetype after_standard = listed.indexOf(QStringLiteral("XGG")) + 1;
        QVERIFY(after_standard > 0);
        QCOMPARE(listed.mid(after_standard), tail);
        // A set drops repeated entries, so equal sizes mean that no size is listed twice.
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()).size(), listed.size());
        for (const char *standard : {"PP", "P", "M", "G", "GG", "16"})
            QVERIFY(listed.contains(QString::fromLatin1(standard)));
    }

    void plan_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<GradeQuantities>("quantities");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("totals");
        QTest::addColumn<int>("separators");

        QTest::newRow("one column") << 1 << GradeQuantities{{"P", 40}, {"M", 60}} << false << QStringList{"P", "M"}
                                    << QList<int>{40, 60} << QList<int>{40, 60} << 0;
        // Rows are quantity divided by columns, rounded up, and a row always prints whole. Over
        // three columns 7 labels take 3 rows and print 9, 6 take 2 and print 6, and 1 takes 1 and
        // prints 3.
        QTest::newRow("three columns round up") << 3 << GradeQuantities{{"P", 7}, {"M", 6}, {"G", 1}} << false
                                                << QStringList{"P", "M", "G"} << QList<int>{3, 2, 1} << QList<int>{9, 6, 3} << 0;
        // The 0 for P removes the size from the plan and leaves the others in the order given, not
        // in the order of the standard sizes. Over two columns GG = 5 takes 3 rows and prints 6.
        QTest::newRow("zero skipped, order kept") << 2 << GradeQuantities{{"GG", 5}, {"P", 0}, {"M", 2}} << false
                                                  << QStringList{"GG", "M"} << QList<int>{3, 1} << QList<int>{6, 2} << 0;
        // Separators stand between sizes, so three sizes have two. They are counted apart: the
        // rows of this plan add up to 3, not 5.
        QTest::newRow("separators between sizes")
            << 2 << GradeQuantities{{"P", 1}, {"M", 1}, {"G", 1}} << true << QStringList{"P", "M", "G"} << QList<int>{1, 1, 1}
            << QList<int>{2, 2, 2} << 2;
        // M has quantity 0 and does not count as a size, so P is alone and nothing needs
        // separating although the option is on.
        QTest::newRow("one size needs no separator")
            << 1 << GradeQuantities{{"P", 3}, {"M", 0}} << true << QStringList{"P"} << QList<int>{3} << QList<int>{3} << 0;
        QTest::newRow("nothing asked") << 1 << GradeQuantities{{"P", 0}} << true << QStringList{} << QList<int>{} << QList<int>{}
                                       << 0;
    }

    void plan()
    {
        QFETCH(int, columns);
        QFETCH(GradeQuantities, quantities);
        QFETCH(bool, separator);
        QFETCH(QStringList, sizes);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, totals);
        QFETCH(int, separators);
        LabelConfig config;
        config.columns = columns;
        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(config, quantities, separator);
        QStringList got_sizes;
        QList<int> got_rows, got_totals;
        // The sums are taken over the planned sizes and compared with the totals the plan carries,
        // so the two cannot drift apart. The separators belong to neither the row nor the label
        // total.
        long long requested = 0, row_sum = 0, total = 0;
        for (const grade_run::GradeRows &size : plan.sizes) {
            got_sizes << size.grade;
            got_rows << size.rows;
            got_totals << int(size.total);
            requested += size.requested;
            row_sum += size.rows;
            total += size.total;
        }
        QCOMPARE(got_sizes, sizes);
        QCOMPARE(got_rows, rows);
        QCOMPARE(got_totals, totals);
        QCOMPARE(plan.separators, separators);
        QCOMPARE(plan.requested, requested);
        QCOMPARE(plan.rows, row_sum);
        QCOMPARE(plan.total, total);
    }

    void summary_names_sizes_and_totals()
    {
        LabelConfig config;
        config.columns = 3;
        // Over three columns P = 7 takes 3 rows and GG = 2 takes 1: 4 rows and 12 labels for the 9
        // asked for. M is not named because its quantity is 0, and the two remaining sizes have
        // one separator.
        const QString summary = grade_run::plan_summary(grade_run::plan_grade_run(config, {{"P", 7}, {"M", 0}, {"GG", 2}}, true));
        QCOMPARE(summary, QStringLiteral("P: 7 | GG: 2 | Total solicitado: 9 | Linhas impressas: 4 | "
                                         "Total impresso: 12 | Separadores: 1"));
    }

    // ---- The grade block of a design ----

    void grade_blocks_data()
    {
        QTest::addColumn<Document>("design");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("problem");

        QTest::newRow("one") << design_with({frame_record(), text_record("M", "grade"), text_record("X", "")}) << 1 << "";
        QTest::newRow("none") << design_with({frame_record(), text_record("M", "composition")}) << 0 << "não tem bloco de grade";
        QTest::newRow("empty design") << design_with({}) << 0 << "não tem bloco de grade";
        QTest::newRow("two") << design_with({text_record("M", "grade"), text_record("G", "grade", 40, 40)}) << 2
                             << "tem 2 blocos de grade";
        // Only text items carry the grade; the role is compared as written.
        Record framed = frame_record();
        // The frame carries the role but is not a text item, so the design still counts one block.
        // The run would otherwise refuse a design that has exactly one text to replace.
        framed["custom_role"] = "grade";
        QTest::newRow("a frame with the role and one text") << design_with({framed, text_record("M", "grade")}) << 1 << "";
        QTest::newRow("role in capitals is free text")
            << design_with({text_record("M", "Grade")}) << 0 << "não tem bloco de grade";
    }

    void grade_blocks()
    {
        QFETCH(Document, design);
        QFETCH(int, count);
        QFETCH(QString, problem);
        QCOMPARE(grade_run::grade_block_indexes(design).size(), count);
        // Every string contains the empty string, so for the rows without a problem this check
        // proves nothing; the next one demands an empty message exactly when the count is 1.
        QVERIFY2(grade_run::grade_block_problem(count).contains(problem), qPrintable(grade_run::grade_block_problem(count)));
        QCOMPARE(grade_run::grade_block_problem(count).isEmpty(), count == 1);
        // Copied before the calls below so that the last line of the test can show that neither
        // making a label for a size nor refusing to do so alters the design passed in.
        const Document before = design;
        if (count == 1) {
            const Document copy = grade_run::document_with_grade(design, QStringLiteral("GG"));
            QCOMPARE(grade_run::current_grade_text(copy), std::optional<QString>(QStringLiteral("GG")));
            // Only the grade block's text differs.
            QCOMPARE(copy.config, design.config);
            QCOMPARE(copy.items.size(), design.items.size());
            const int index = grade_run::grade_block_indexes(design).first();
            for (std::size_t i = 0; i < design.items.size(); ++i) {
                // Each record is compared in full with the original, patched in the one text that
                // may change. An extra key, or a changed position, would fail as well.
                Record expected = design.items[i];
                if (int(i) == index)
                    expected["text"] = "GG";
                QVERIFY(copy.items[i] == expected);
            }
        } else {
            QVERIFY(!grade_run::current_grade_text(design).has_value());
            // QFAIL returns from the test at once, so the handler is reached only when the call
            // threw. Any other exception type would escape and fail the test.
            try {
                grade_run::document_with_grade(design, QStringLiteral("GG"));
                QFAIL("a design without exactly one grade block was accepted");
            } catch (const NvxError &error) {
                QVERIFY(error.message().contains(problem));
            }
            try {
                // The steps must refuse in the same way, because the command line and the window
                // both build their program from them and a run without exactly one block has
                // nothing definite to replace.
                grade_run_steps(design, grade_run::plan_grade_run(design.config, {{"P", 1}}, false));
                QFAIL("steps were made for a design without exactly one grade block");
            } catch (const NvxError &) {
            }
        }
        QVERIFY(design == before);
    }

    // ---- The program of a run ----

    // Three sizes on two columns: one label format per size, each byte for
    // byte the program "Imprimir" sends for the label with that size, its
    // rows following the quantities; the bitmaps differ only where the grade
    // block lies.
    void three_sizes_make_three_label_formats()
    {
        const Document design = fixture_design();
        // On two columns 3, 4 and 1 labels take 2, 2 and 1 rows, the copies expected below. ÇÃO is
        // there to carry letters outside ASCII all the way from the quantities into the bitmap.
        const GradeQuantities quantities{{"P", 3}, {"ÇÃO", 4}, {"GG", 1}};
        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(design.config, quantities, false);
        const QByteArray program = build_grade_run_zpl(grade_run_steps(design, plan), 203);

        bool whole = false;
        const QList<QByteArray> formats = label_formats(program, &whole);
        QVERIFY(whole);
        QCOMPARE(formats.size(), 3);
        const QList<int> rows{2, 2, 1};
        QList<ZplProgram> decoded;
        for (int i = 0; i < 3; ++i) {
            ZplProgram read;
            QString problem;
            QVERIFY2(decode_zpl(formats[i], &read, &problem), qPrintable(problem));
            QCOMPARE(read.copies, rows[i]);
            // The bytes are compared as well as the decoded copies: a format that decodes to the
            // right picture but is encoded differently would no longer be what a single print
            // sends.
            QCOMPARE(formats[i], reference_program(design, quantities[i].grade, 203, rows[i]));
            decoded << read;
        }

        // The mask takes its size from the first bitmap. That serves all three because the sizes
        // share one label configuration, and so one row image size.
        const QImage mask = grade_area_mask(design, {"P", "ÇÃO", "GG"}, 203, decoded[0].bitmap.size());
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b) {
                qint64 inside = 0, outside = 0;
                count_differences(decoded[a].bitmap, decoded[b].bitmap, mask, &inside, &outside);
                QVERIFY2(outside == 0, qPrintable(QStringLiteral("formats %1 and %2 differ in %3 dots outside the "
                                                                 "grade block")
                                                      .arg(a)
                                                      .arg(b)
                                                      .arg(outside)));
                // The check in the other direction: without it three formats showing the same size
                // would pass, as they would not differ outside the block either.
                QVERIFY2(inside > 50,
                         qPrintable(QStringLiteral("formats %1 and %2 differ in only %3 dots").arg(a).arg(b).arg(inside)));
            }
    }

    // The size the label already shows prints exactly what "Imprimir"
    // prints for it.
    void current_size_is_the_single_label_program()
    {
        const Document design = fixture_design();
        LabelScene scene;
        scene.load_document(design);
        const QByteArray single = build_zpl_from_canvas(scene, 305, 4);
        // 8 labels on two columns are the 4 copies asked for above. The separator option is on to
        // show that it adds nothing to a run of a single size.
        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(design.config, {{"M", 8}}, true);
        QCOMPARE(build_grade_run_zpl(grade_run_steps(design, plan), 305), single);
    }

    // With the option, one row of separator labels stands before every size
    // but the first; each names the size that follows and looks like no
    // label of the design.
    void separators_stand_between_sizes()
    {
        const Document design = fixture_design();
        const grade_run::GradeRunPlan plan =
            grade_run::plan_grade_run(design.config, {{"P", 2}, {"M", 0}, {"G", 5}, {"GG", 1}}, true);
        const QList<GradeRunStep> steps = grade_run_steps(design, plan);
        // Square brackets mark a separator, so order and kind of the steps can be compared in one
        // list. M has quantity 0 and leaves neither a label nor a separator behind.
        QStringList order;
        for (const GradeRunStep &step : steps)
            order << (step.separator ? QStringLiteral("[%1]").arg(step.grade) : step.grade);
        QCOMPARE(order, (QStringList{"P", "[G]", "G", "[GG]", "GG"}));

        bool whole = false;
        const QList<QByteArray> formats = label_formats(build_grade_run_zpl(steps, 203), &whole);
        QVERIFY(whole);
        QCOMPARE(formats.size(), 5);
        QList<ZplProgram> decoded;
        for (const QByteArray &format : formats) {
            ZplProgram read;
            QString problem;
            QVERIFY2(decode_zpl(format, &read, &problem), qPrintable(problem));
            decoded << read;
        }
        QCOMPARE(decoded[0].copies, 1);
        QCOMPARE(decoded[1].copies, 1);
        // G = 5 on two columns needs 3 rows, while the separator before it is sent as a single row
        // whatever the quantity of the size it announces.
        QCOMPARE(decoded[2].copies, 3);
        QCOMPARE(decoded[3].copies, 1);
        QCOMPARE(decoded[4].copies, 1);
        QCOMPARE(formats[2], reference_program(design, QStringLiteral("G"), 203, 3));
        // A separator is the size alone, large: neither a design label nor the other separator.
        QVERIFY(count_differing_dots(decoded[1].bitmap, decoded[2].bitmap) > 1000);
        // Comparing the two separators with each other shows that each carries its own size; both
        // would differ from the design label even if they bore the same text.
        QVERIFY(count_differing_dots(decoded[1].bitmap, decoded[3].bitmap) > 1000);
        QCOMPARE(decoded[1].bitmap.size(), decoded[2].bitmap.size());
        // Its letters fill much of each column.
        qint64 dark = 0;
        // Counts the fully black dots and asks for more than a twentieth of the row image. This
        // refuses a separator printed in small type, which the comparisons above could still let
        // through.
        for (int y = 0; y < decoded[1].bitmap.height(); ++y)
            for (int x = 0; x < decoded[1].bitmap.width(); ++x)
                dark += qGray(decoded[1].bitmap.pixel(x, y)) == 0;
        QVERIFY2(dark > decoded[1].bitmap.width() * decoded[1].bitmap.height() / 20, qPrintable(QString::number(dark)));
    }

    void separator_fits_every_face_data()
    {
        QTest::addColumn<bool>("duplex");
        QTest::addColumn<QString>("grade");
        QTest::newRow("single face, short size") << false << "P";
        // The long size tests the width limit: its letters have to shrink until the text fits
        // across 30 mm, whereas a single letter is held back by the height.
        QTest::newRow("single face, long size") << false << "10/12/14";
        QTest::newRow("duplex") << true << "GG";
    }

    // The separator's size lies inside each face, centred on it.
    void separator_fits_every_face()
    {
        QFETCH(bool, duplex);
        QFETCH(QString, grade);
        LabelConfig config;
        config.width_mm = 30;
        config.height_mm = 40;
        config.duplex_mode = duplex;
        LabelScene scene;
        scene.load_document(separator_document(config, grade));
        const QList<QGraphicsRectItem *> faces = scene.visible_faces();
        const QList<BaseDesignItem *> items = scene.design_items();
        // One text for each visible face: one on a single label, two in duplex, so that the
        // separator can be read from either side.
        QCOMPARE(items.size(), faces.size());
        for (QGraphicsRectItem *face : faces) {
            const QRectF area = face->mapRectToScene(face->rect());
            int inside = 0;
            for (BaseDesignItem *item : items) {
                auto *text = qgraphicsitem_cast<TextItem *>(item);
                QVERIFY(text);
                QCOMPARE(text->text, grade);
                const QRectF box = text->mapRectToScene(text->content_rect());
                // A text belongs to the face that holds its centre. The inner count must end at 1,
                // so two texts on one face and none on the other would fail even though the totals
                // agree.
                if (!area.contains(box.center()))
                    continue;
                ++inside;
                QVERIFY(area.contains(box));
                QVERIFY(qAbs(box.center().x() - area.center().x()) < 1.0);
                // Fitting inside the face is not enough, as a tiny text would fit too. At least
                // one direction must fill more than 40 % of the face; which one depends on whether
                // the size is long or short.
                QVERIFY(box.width() > area.width() * 0.4 || box.height() > area.height() * 0.4);
            }
            QCOMPARE(inside, 1);
        }
    }

    // ---- "Imprimir grade…" ----

    // ---- Where each size stands ----

    void size_block_position_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<bool>("duplex");
        QTest::addColumn<double>("off_centre_mm"); // where the block stood from the face's middle
        QTest::newRow("XGG, centred") << "XGG" << false << 0.0;
        QTest::newRow("10ANOS, centred") << "10ANOS" << false << 0.0;
        QTest::newRow("narrower than the label's size") << "P" << false << 0.0;
        // 0.4 mm is within the half millimetre that still counts as centred, while the rows with
        // 3.0 and -2.0 mm are outside it and must keep their left edge.
        QTest::newRow("nearly centred, by snapping") << "10ANOS" << false << 0.4;
        QTest::newRow("centred on the back face") << "XGG" << true << 0.0;
        QTest::newRow("not centred keeps its left edge") << "XGG" << false << 3.0;
        QTest::newRow("on the back face, not centred") << "10ANOS" << true << -2.0;
    }

    void size_block_position()
    {
        QFETCH(QString, grade);
        QFETCH(bool, duplex);
        QFETCH(double, off_centre_mm);
        Document design = design_with({frame_record()});
        design.config.width_mm = 40;
        design.config.duplex_mode = duplex;
        // In duplex the second rectangle is the back face. Centring has to be judged against the
        // face the block stands on and not against the first one.
        const QRectF face = label_check::face_rects(design.config).value(duplex ? 1 : 0);
        Record block = centred_grade_record(QStringLiteral("M"), face);
        // The offset is given in millimetres and turned into the scene units that records use.
        block["x"] = block["x"].get<double>() + off_centre_mm * MM_TO_PX;
        design.items.push_back(block);
        const QRectF before = block_rect(block);

        const Document label = grade_run_document(design, grade);
        QCOMPARE(grade_run::current_grade_text(label), std::optional<QString>(grade));
        // The block was added last and the run keeps the order of the items, so it is still the
        // last record of the copy.
        const QRectF after = block_rect(label.items.back());
        QCOMPARE(after.top(), before.top());
        // The two branches are the two rules. An uncentred block keeps its left edge and grows or
        // shrinks to the right; a centred one keeps its middle, so its left edge moves by half the
        // change in width.
        if (std::abs(off_centre_mm) > 0.5) {
            // Exactly the copy with the size replaced, so its program stays what it was.
            QVERIFY(label == grade_run::document_with_grade(design, grade));
            QCOMPARE(after.left(), before.left());
        } else {
            // The comparison is with the block's own former middle, not the face's: a block 0.4 mm
            // off stays 0.4 mm off. The tolerance covers rounding in floating-point arithmetic.
            QVERIFY2(std::abs(after.center().x() - before.center().x()) < 1e-6,
                     qPrintable(QStringLiteral("%1 against %2").arg(after.center().x()).arg(before.center().x())));
            // Guards the check above, because a size as wide as M would keep its middle without
            // being moved at all.
            QVERIFY(after.width() != before.width());
        }
        // Everything but the grade block is as it was.
        for (std::size_t i = 0; i + 1 < design.items.size(); ++i)
            QVERIFY(label.items[i] == design.items[i]);
    }

    // The printed sizes stand in the middle of the label: the ink of each
    // label format is centred within a dot.
    void centred_sizes_print_centred()
    {
        // The design holds nothing but the grade block, so the outermost dark dots of the bitmap
        // are those of the size itself.
        Document design = design_with({});
        design.config.width_mm = 40;
        design.items.push_back(centred_grade_record(QStringLiteral("M"), label_check::face_rects(design.config)[0]));
        const GradeQuantities sizes{{"M", 1}, {"XGG", 1}, {"10ANOS", 1}};
        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(design.config, sizes, false);
        bool whole = false;
        const QList<QByteArray> formats = label_formats(build_grade_run_zpl(grade_run_steps(design, plan), 203), &whole);
        QVERIFY(whole);
        QCOMPARE(formats.size(), 3);
        int previous_width = 0;
        for (const QByteArray &format : formats) {
            ZplProgram program;
            QString problem;
            QVERIFY2(decode_zpl(format, &program, &problem), qPrintable(problem));
            // Start values beyond both ends let the first dark dot set both. A blank bitmap leaves
            // `right` at -1 and fails the check after the loops.
            int left = program.bitmap.width();
            int right = -1;
            for (int y = 0; y < program.bitmap.height(); ++y)
                for (int x = 0; x < program.bitmap.width(); ++x)
                    if (qGray(program.bitmap.pixel(x, y)) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            QVERIFY(right > left);
            // Dots are counted by their edges, hence the 1: ink in columns 100 to 139 covers the
            // span from 100 to 140 and its middle is 120. Leaving it out would put every result
            // half a dot to the left.
            const double middle = (left + right + 1) / 2.0;
            QVERIFY2(std::abs(middle - mm_to_dots(design.config.width_mm, 203) / 2.0) <= 1.0,
                     qPrintable(QStringLiteral("ink from %1 to %2").arg(left).arg(right)));
            // Confirms that the three formats really show different sizes, given in order of
            // growing width; centring would prove little if each one printed M.
            QVERIFY(right - left > previous_width); // each size wider than the last
            previous_width = right - left;
        }
    }

    // ---- The check of a run ----

    // Each size is checked on its own label; what holds for every size is
    // said once, what holds for some names them.
    void run_check_names_the_sizes()
    {
        Document design = complete_care_label("FAB LTDA CNPJ 44.038.188/0001-33", false);
        // The third item of the shared care label is its composition. With 90 % it no longer adds
        // up, which is wrong for every size alike, as is the CNPJ ending in 33.
        design.items[2]["text"] = "COMPOSIÇÃO:\n90% ALGODÃO";
        design.items.push_back(centred_grade_record(QStringLiteral("M"), label_check::face_rects(design.config)[0]));
        // P and M fit the label and the two long names do not, so the run has errors shared by all
        // four sizes beside errors that belong to two of them.
        const QStringList sizes{"P", "M", "TAMANHOUNICOEXTRAGRANDE", "EXTRAGRANDEESPECIAL"};
        const std::vector<label_check::Finding> found =
            grade_run_check::check_grade_run(design, sizes, label_check::CheckSettings{203});
        QStringList lines;
        for (const label_check::Finding &finding : found)
            lines << label_check::finding_line(finding);
        // Four sizes are checked, yet the line appears once, and the text right after "Erro: "
        // shows that it carries no size name. The composition is held to the same rule.
        QCOMPARE(lines.filter("44.038.188/0001-33").size(), 1);
        QVERIFY(lines.filter("44.038.188/0001-33").first().startsWith("Erro: O CNPJ"));
        QCOMPARE(lines.filter("totaliza 90%").size(), 1);
        QVERIFY(lines.filter("totaliza 90%").first().startsWith("Erro: A composição"));
        const QStringList outside = lines.filter("sai da borda");
        QCOMPARE(outside.size(), 2);
        QVERIFY2(outside[0].startsWith("Erro: Tamanho TAMANHOUNICOEXTRAGRANDE: O texto \"TAMANHOUNICOEXTRAGRANDE\""),
                 qPrintable(outside[0]));
        QVERIFY(outside[1].startsWith("Erro: Tamanho EXTRAGRANDEESPECIAL: "));
        // Sizes without an error of their own must not be named at all, or the user would look for
        // a mistake in labels that print properly.
        for (const QString &line : lines)
            QVERIFY2(!line.contains("Tamanho P:") && !line.contains("Tamanho M:"), qPrintable(line));
        QVERIFY(label_check::has_error(found));
        // Errors first.
        QVERIFY(std::is_partitioned(found.begin(), found.end(),
                                    [](const label_check::Finding &f) { return f.severity == label_check::Severity::Erro; }));
    }

    void size_leaves_its_box_data()
    {
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<QStringList>("outside"); // the sizes that leave the frame
        QTest::newRow("all fit") << QStringList{"P", "M", "G"} << QStringList{};
        QTest::newRow("one too wide") << QStringList{"P", "10ANOS"} << QStringList{"10ANOS"};
        QTest::newRow("two too wide") << QStringList{"XGG", "10ANOS", "M"} << QStringList{"XGG", "10ANOS"};
    }

    // A frame drawn round the size is its box: a size that leaves it is an error of that size.
    void size_leaves_its_box()
    {
        QFETCH(QStringList, sizes);
        QFETCH(QStringList, outside);
        Document design = complete_care_label("FAB LTDA CNPJ 44.038.188/0001-32", false);
        const QRectF face = label_check::face_rects(design.config)[0];
        Record block = centred_grade_record(QStringLiteral("M"), face);
        const QRectF box = block_rect(block);
        Record frame = frame_record();
        // The frame is 34 units wide and starts 17 left of the block's middle, so it is centred on
        // the block. In height it leaves 4 units above and 4 below, which makes the width the one
        // limit a longer size can exceed.
        frame["x"] = box.center().x() - 17.0; // 34 units: room for a size of two letters
        frame["y"] = box.top() - 4.0;
        frame["w"] = 34.0;
        frame["h"] = box.height() + 8.0;
        design.items.push_back(frame);
        design.items.push_back(block);
        // The frame was added just before the block, so they are the last two items. The finding
        // has to list the block first and then the frame.
        const int frame_index = int(design.items.size()) - 2;
        const int block_index = int(design.items.size()) - 1;
        QStringList errors;
        for (const label_check::Finding &finding :
             grade_run_check::check_grade_run(design, sizes, label_check::CheckSettings{203})) {
            // The check may report other things about this label, for instance that a long size
            // leaves its edge. Only the frame's findings are of interest here.
            if (!finding.message.contains("não cabe na moldura"))
                continue;
            QCOMPARE(finding.severity, label_check::Severity::Erro);
            QCOMPARE(finding.items, (QList<int>{block_index, frame_index}));
            errors << finding.message;
        }
        QStringList expected;
        // A single arg() call fills every %1 in the text, so the size appears both in the prefix
        // and in the sentence. The errors must come in the order in which the sizes were given.
        for (const QString &size : outside)
            expected << QStringLiteral("Tamanho %1: O tamanho %1 não cabe na moldura em volta do tamanho e sai dela "
                                       "na impressão. Diminua a fonte do tamanho ou aumente a moldura.")
                            .arg(size);
        QCOMPARE(errors, expected);
    }

    void run_is_checked_before_printing_data()
    {
        QTest::addColumn<bool>("ask_setting");
        QTest::addColumn<QString>("answer"); // "Sim", "Não", or "" when no question comes
        QTest::addColumn<bool>("sent");
        QTest::newRow("print anyway") << true << "Sim" << true;
        QTest::newRow("do not print") << true << "Não" << false;
        QTest::newRow("question turned off") << false << "" << true;
    }

    // "Imprimir grade…" checks every size as "Imprimir" checks the label:
    // a wrong CNPJ digit, a composition of 90 % and a size that leaves the
    // label are asked about before anything is sent.
    void run_is_checked_before_printing()
    {
        QFETCH(bool, ask_setting);
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        {
            // init() turned the question off for the other tests, so this one sets it for each
            // row. The long size is saved among the grade options because the dialog would
            // otherwise have no field for it and the answer would skip it silently.
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            app_settings::set_ask_on_check_errors(settings, ask_setting);
            app_settings::set_text_list(settings, settings_keys::GRADE_OPTIONS, {"TAMANHOUNICOEXTRAGRANDE"});
        }
        Document design = complete_care_label("FAB LTDA CNPJ 44.038.188/0001-33", false);
        design.items[2]["text"] = "COMPOSIÇÃO:\n90% ALGODÃO";
        design.items.push_back(centred_grade_record(QStringLiteral("M"), label_check::face_rects(design.config)[0]));
        open_design(design);
        // In a ZPL mode the run goes straight to the scripted spooler, without a system print
        // dialog that would also need an answer.
        window->_set_default_print_mode(PrintMode::Zpl203);
        DialogSeen seen;
        QString question;
        // Modal dialogs are answered in the order of this list. The question is added only when it
        // is expected: with the setting off, the run has to go from the dialog to the printer
        // without stopping.
        QList<std::function<void(QWidget *)>> steps{answer_run_dialog({{"P", 1}, {"TAMANHOUNICOEXTRAGRANDE", 1}}, false, &seen)};
        if (!answer.isEmpty())
            steps << [&question, answer](QWidget *modal) {
                // The text of all the labels is gathered before the button is clicked, because the
                // box may be gone afterwards.
                for (QLabel *label : modal->findChildren<QLabel *>())
                    question += label->text() + QLatin1Char('\n');
                click_button(modal, answer);
            };
        answer_modals(steps);
        window->print_grade_run();
        QVERIFY(seen.shown);
        if (!answer.isEmpty()) {
            QVERIFY2(question.contains("Imprimir assim mesmo?") && question.contains("44.038.188/0001-33")
                         && question.contains("totaliza 90%") && question.contains("Tamanho TAMANHOUNICOEXTRAGRANDE: "),
                     qPrintable(question));
        }
        // Starting a document is what makes a job at the spooler, so this count tells whether
        // anything was sent: one for the whole run, none after "Não".
        QCOMPARE(_spooler->calls.count(QStringLiteral("StartDocPrinterW")), sent ? 1 : 0);
        // After "Não" the findings stay open in a window of their own. The comparison also
        // guarantees that the pointer is not null in the branch below, where it is used.
        LabelCheckDialog *findings = window->findChild<LabelCheckDialog *>();
        QCOMPARE(findings && findings->isVisible(), !sent);
        if (!sent) {
            QStringList shown;
            for (const label_check::Finding &finding : findings->findings())
                shown << finding.message;
            QVERIFY2(!shown.filter("Tamanho TAMANHOUNICOEXTRAGRANDE: ").isEmpty(), qPrintable(shown.join('|')));
            QVERIFY(findings->summary_label->text().size() > 0);
        }
    }

    void menu_entry_follows_imprimir()
    {
        const QStringList texts = menu_texts(window->menuBar(), QStringLiteral("&Arquivo"));
        QVERIFY(!texts.isEmpty());
        const qsizetype print = texts.indexOf(QStringLiteral("Imprimir"));
        // Without this check a missing "Imprimir" would give -1, and the next line would look at
        // the first entry of the menu.
        QVERIFY(print >= 0);
        QCOMPARE(texts.value(print + 1), QStringLiteral("Imprimir grade…"));
    }

    // The dialog: rows and totals follow the quantities and the columns,
    // "Zerar quantidades" empties every field, "Imprimir" only with something
    // to print; the wheel over a field that has no focus scrolls the list
    // instead of changing a quantity.
    void dialog_totals_clearing_and_wheel()
    {
        LabelConfig config;
        config.columns = 3;
        // The dialog is built directly, without the window's printing code, from 7 labels of P on
        // three columns: 3 rows and 9 printed labels.
        GradeRunDialog dialog(window.get(), grade_run::listed_grades("M", {}, {}), "M", {{"P", 7}}, config, false, QString());
        dialog.show();
        // The focus checks at the end need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.print_btn->isEnabled());
        QVERIFY2(dialog.total_label->text().contains(QStringLiteral("Etiquetas: 7 | Linhas impressas: 3 | Total impresso: 9")),
                 qPrintable(dialog.total_label->text()));
        // Two labels of M add one row to the three of P: 9 asked for, 4 rows, 12 printed. With two
        // sizes in the plan, the separator option now counts for one.
        dialog.quantity_spin(QStringLiteral("M"))->setValue(2);
        dialog.separator_check->setChecked(true);
        QVERIFY2(dialog.total_label->text().contains(QStringLiteral("Etiquetas: 9 | Linhas impressas: 4 | Total impresso: 12 | "
                                                                    "Separadores: 1")),
                 qPrintable(dialog.total_label->text()));
        // M comes first although P was filled in earlier, because the plan follows the order of
        // the list, where the label's current size leads.
        QCOMPARE(dialog.plan().sizes.first().grade, QStringLiteral("M"));
        dialog.clear_btn->click();
        for (const GradeQuantity &entry : dialog.quantities())
            QCOMPARE(entry.quantity, 0);
        QVERIFY(!dialog.print_btn->isEnabled());
        QCOMPARE(dialog.total_label->text(), QStringLiteral("Nenhum tamanho com quantidade"));

        QSpinBox *spin = dialog.quantity_spin(QStringLiteral("1"));
        // Sends one notch of the wheel, 120 units upwards, straight to the field. A focused spin
        // box answers it with one step, so a change of exactly 1 is expected.
        auto wheel = [spin] {
            const QPointF at = QPointF(spin->rect().center());
            QWheelEvent event(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(spin, &event);
        };
        // Moves the focus away on purpose, for the case of a user scrolling the list with the
        // pointer over a field.
        dialog.print_btn->setFocus();
        wheel();
        QCOMPARE(spin->value(), 0);
        spin->setFocus();
        // Focus may arrive only after events have been processed, so this waits for it instead of
        // checking once.
        QTRY_VERIFY(spin->hasFocus());
        wheel();
        QCOMPARE(spin->value(), 1);
        dialog.reject();
    }

    void run_over_zpl_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("separator");
        QTest::newRow("saved design") << false << false;
        QTest::newRow("unsaved changes, separators") << true << true;
    }

    // A run through the dialog in the ZPL mode: the dialog lists the label's
    // size first, the standard sizes and the saved ones; one job reaches the
    // printer holding the run's program; the status bar names the sizes and
    // totals; the canvas, the undo history and the unsaved-changes state are
    // as they were; the quantities and the separator option are offered
    // again.
    void run_over_zpl()
    {
        QFETCH(bool, dirty);
        QFETCH(bool, separator);
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            // The saved "m" is M once normalised and is in the list already, so only 36 and 38 may
            // follow the standard sizes.
            app_settings::set_text_list(settings, settings_keys::GRADE_OPTIONS, {"36", "m", "38"});
        }
        open_design(fixture_design());
        window->_set_default_print_mode(PrintMode::Zpl203);
        if (dirty)
            make_unsaved(*window);
        // Taken after the optional change, so that the comparison after the run also covers a
        // design with unsaved changes: a run must neither save it nor clear its mark.
        const DesignState state = design_state(*window);
        const Document &before = state.document;
        QCOMPARE(state.title.endsWith(QStringLiteral(" *")), dirty);

        // Written in the dialog's order, current size, standard size, saved size, because the plan
        // rebuilt below has to match the one the dialog makes from its list.
        const GradeQuantities asked{{"M", 3}, {"P", 2}, {"36", 1}};
        DialogSeen seen;
        answer_modals({answer_run_dialog(asked, separator, &seen)});
        menu_action(window->menuBar(), QStringLiteral("Imprimir grade…"))->trigger();

        QVERIFY(seen.shown);
        QCOMPARE(seen.grades.value(0), QStringLiteral("M"));
        QCOMPARE(seen.grades.mid(1, 3), (QStringList{"1", "2", "3"}));
        QCOMPARE(seen.grades.mid(seen.grades.indexOf(QStringLiteral("XGG")) + 1), (QStringList{"36", "38"}));
        QVERIFY(!seen.separator);
        // Nothing has been remembered for this file yet, so every field starts at 0 and there is
        // nothing to print.
        QVERIFY(!seen.print_enabled_at_start);
        // On two columns M = 3 takes 2 rows, P = 2 takes 1 and 36 = 1 takes 1: 4 rows for 6
        // labels, and 8 printed, as the status bar says further down.
        QVERIFY2(seen.totals.contains(QStringLiteral("Etiquetas: 6"))
                     && seen.totals.contains(QStringLiteral("Linhas impressas: 4")),
                 qPrintable(seen.totals));

        // One job, holding the run's program.
        QCOMPARE(_spooler->calls.count(QStringLiteral("StartDocPrinterW")), 1);
        // The expected program is made from the document as it was before the run, so a run that
        // had altered the design first would not match.
        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(before.config, asked, separator);
        QCOMPARE(_spooler->received, build_grade_run_zpl(grade_run_steps(before, plan), 203));
        bool whole = false;
        // Three sizes are three label formats, or five with the two separators between them.
        QCOMPARE(label_formats(_spooler->received, &whole).size(), separator ? 5 : 3);
        QCOMPARE(_spooler->doc_name, std::wstring(L"Norvix ZPL 203 dpi"));
        const QString message = window->statusBar()->currentMessage();
        QVERIFY2(message.startsWith(QStringLiteral("Grade ZPL 203 dpi enviada para ZDesigner GK420t | M: 3 | P: 2 | 36: 1 | "
                                                   "Total solicitado: 6 | Linhas impressas: 4 | Total impresso: 8")),
                 qPrintable(message));
        QCOMPARE(message.contains(QStringLiteral("Separadores: 2")), separator);

        // Nothing of the design changed.
        QVERIFY(design_state(*window) == state);
        QCOMPARE(grade_item(*window->canvas->scene_obj)->text, QStringLiteral("M"));

        // Offered again: the quantities of this file and the option.
        DialogSeen again;
        // The second dialog is cancelled: it serves to read what is offered again, and its emptied
        // fields must not be printed.
        answer_modals({answer_run_dialog({}, false, &again, true)});
        window->print_grade_run();
        QVERIFY(again.shown);
        QCOMPARE(again.prefilled.value(QStringLiteral("M")), 3);
        QCOMPARE(again.prefilled.value(QStringLiteral("P")), 2);
        QCOMPARE(again.prefilled.value(QStringLiteral("36")), 1);
        QCOMPARE(again.prefilled.value(QStringLiteral("G")), 0);
        QCOMPARE(again.separator, separator);
        QVERIFY(again.print_enabled_at_start);
        // Still the one job of the first run, as the cancelled dialog sent nothing.
        QCOMPARE(_spooler->calls.count(QStringLiteral("StartDocPrinterW")), 1);
    }

    // Quantities are kept per project file, in the settings store and not in
    // the file; a design never saved keeps none.
    void quantities_are_kept_per_file()
    {
        window->_set_default_print_mode(PrintMode::Zpl203);
        const QString first = dir->filePath(QStringLiteral("primeira.nvx"));
        const QString second = dir->filePath(QStringLiteral("segunda.nvx"));
        ProjectIO::save(first, fixture_design());
        ProjectIO::save(second, fixture_design());
        // Read before the window opens the file, for a byte-for-byte comparison at the end:
        // remembering quantities must not touch the project.
        const QByteArray file_before = [&] {
            QFile file(first);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        QVERIFY(window->open_project_path(first));
        DialogSeen seen;
        answer_modals({answer_run_dialog({{"GG", 7}}, false, &seen)});
        window->print_grade_run();
        QVERIFY(seen.shown);

        QVERIFY(window->open_project_path(second));
        // The second file holds the same design under another path. Finding 0 for GG shows that
        // quantities follow the file and not the content of the label.
        DialogSeen other;
        answer_modals({answer_run_dialog({}, false, &other, true)});
        window->print_grade_run();
        QCOMPARE(other.prefilled.value(QStringLiteral("GG")), 0);

        QVERIFY(window->open_project_path(first));
        // The cancelled dialog of the second file came in between, and the first file still has
        // its 7.
        DialogSeen back;
        answer_modals({answer_run_dialog({}, false, &back, true)});
        window->print_grade_run();
        QCOMPARE(back.prefilled.value(QStringLiteral("GG")), 7);

        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), file_before);

        // Closing leaves the window without a path. The design is then loaded straight into the
        // canvas and counts as never saved, so there is no file its quantities could be kept
        // under.
        window->close_label();
        QVERIFY(!window->current_path());
        window->canvas->load_document(fixture_design());
        DialogSeen unsaved;
        answer_modals({answer_run_dialog({{"P", 1}}, false, &unsaved)});
        window->print_grade_run();
        DialogSeen unsaved_again;
        answer_modals({answer_run_dialog({}, false, &unsaved_again, true)});
        window->print_grade_run();
        QCOMPARE(unsaved_again.prefilled.value(QStringLiteral("P")), 0);
    }

    void design_without_one_grade_block_data()
    {
        QTest::addColumn<Document>("design");
        QTest::addColumn<QString>("text");
        // The expected text comes from the function that also words the refusal, so the test
        // requires the box to show that message unchanged without repeating it here.
        QTest::newRow("none") << design_with({frame_record(), text_record("100% ALGODÃO", "composition")})
                              << grade_run::grade_block_problem(0);
        QTest::newRow("two") << design_with({text_record("M", "grade"), text_record("G", "grade", 40, 40)})
                             << grade_run::grade_block_problem(2);
    }

    void run_to_a_network_printer_data()
    {
        QTest::addColumn<bool>("z64");
        QTest::newRow("hex") << false;
        QTest::newRow("Z64") << true;
    }

    // With a network printer chosen in "Impressora ZPL…", the whole run
    // reaches it over one connection, in the bitmap encoding chosen there.
    // The hex program, some 290 kB, is larger than the window's send once
    // carried before it stalled.
    void run_to_a_network_printer()
    {
        QFETCH(bool, z64);
        // Listens on this machine and keeps what arrives; its port goes into the settings as the
        // chosen printer.
        TcpReceiver receiver(TcpReceiver::Mode::ReadAll);
        QVERIFY(receiver.is_listening());
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
            store_print_target(settings, PrintTarget::network({QStringLiteral("127.0.0.1"), receiver.port()}));
            store_zpl_z64(settings, z64);
        }
        open_design(fixture_design());
        window->_set_default_print_mode(PrintMode::Zpl203);
        const Document before = window->canvas->to_document();
        // In the dialog's order: the label's size first, then the standard sizes.
        const GradeQuantities asked{{"M", 60}, {"PP", 1}, {"P", 40}, {"GG", 30}};
        DialogSeen seen;
        QString box;
        // After the run dialog the send's progress dialog may show; it closes
        // by itself. An error box, which would follow it, is noted and closed.
        QTimer watch;
        // answer_modals has a single answer here, for the run dialog. An unexpected error box
        // would block the run in its own modal loop, so this timer looks every 50 ms, notes the
        // text and closes the box, and the test fails with that text.
        connect(&watch, &QTimer::timeout, this, [&box] {
            if (auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                box = message->text();
                message->close();
            }
        });
        watch.start(50);
        answer_modals({answer_run_dialog(asked, true, &seen)});
        window->print_grade_run();
        watch.stop();
        QVERIFY(seen.shown);
        QVERIFY2(box.isEmpty(), qPrintable(box));

        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(before.config, asked, true);
        const QByteArray expected =
            build_grade_run_zpl(grade_run_steps(before, plan), 203, z64 ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex);
        QCOMPARE(receiver.wait_for_bytes(), expected);
        // One connection for all four sizes and their separators: a printer that takes one sender
        // at a time could otherwise mix another job into the run.
        QCOMPARE(receiver.connections(), 1);
        // With a network printer chosen, nothing may go to the spooler as well.
        QVERIFY(_spooler->calls.isEmpty());
        bool whole = false;
        // Four sizes and the three separators between them.
        QCOMPARE(label_formats(expected, &whole).size(), 7);
        QCOMPARE(expected.contains(":Z64:"), z64);
        // On two columns 60, 1, 40 and 30 labels take 30, 1, 20 and 15 rows: 66 rows and 132
        // labels for the 131 asked for. PP alone leaves a label over.
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("Grade ZPL 203 dpi enviada para 127.0.0.1:%1 | M: 60 | PP: 1 | P: 40 | GG: 30 | "
                                "Total solicitado: 131 | Linhas impressas: 66 | Total impresso: 132 | Separadores: 3")
                     .arg(receiver.port()));
        QVERIFY(window->canvas->to_document() == before);
    }

    // A design with no grade block, or with two, gets a message and no dialog;
    // nothing is sent.
    void design_without_one_grade_block()
    {
        QFETCH(Document, design);
        QFETCH(QString, text);
        open_design(design);
        window->_set_default_print_mode(PrintMode::Zpl203);
        QString kind, title, shown;
        answer_modals({[&](QWidget *modal) {
            // The class name is noted before anything else. If the run dialog opened after all, it
            // would be closed and the comparison of the kind would name it.
            kind = QString::fromLatin1(modal->metaObject()->className());
            title = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                shown = box->text();
                box->button(QMessageBox::Ok)->click();
                return;
            }
            modal->close();
        }});
        window->print_grade_run();
        QCOMPARE(kind, QStringLiteral("QMessageBox"));
        QCOMPARE(title, QStringLiteral("Imprimir grade"));
        QCOMPARE(shown, text);
        QVERIFY(_spooler->calls.isEmpty());
    }

    // A failed send shows the ZPL error box; the quantities entered are kept.
    void failed_send_shows_the_error_box()
    {
        open_design(fixture_design());
        window->_set_default_print_mode(PrintMode::Zpl305);
        // The scripted spooler fails when the document is started, after the dialog has been
        // accepted, which is the point where a real printer would refuse the job.
        _spooler->failing_call = QStringLiteral("StartDocPrinterW");
        DialogSeen seen;
        QString title, text;
        answer_modals({answer_run_dialog({{"G", 2}}, false, &seen), [&](QWidget *modal) {
                           title = modal->windowTitle();
                           if (auto *box = qobject_cast<QMessageBox *>(modal))
                               text = box->text();
                           modal->close();
                       }});
        window->print_grade_run();
        QCOMPARE(title, QStringLiteral("Erro ao enviar para a impressora"));
        QVERIFY2(text.startsWith(QStringLiteral("Não foi possível enviar o ZPL"))
                     && text.contains(QStringLiteral("StartDocPrinterW")),
                 qPrintable(text));
        // The store is read directly, in the text form that parse_grade_quantities accepts.
        // Quantities survive a failed send so that the user can try again without typing them
        // anew.
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QCOMPARE(app_settings::grade_run_quantities(settings, grade_run::project_key(*window->current_path())),
                 QStringLiteral("G=2"));
    }

    // A cancelled dialog prints nothing and keeps nothing.
    void cancelled_dialog_prints_nothing()
    {
        open_design(fixture_design());
        window->_set_default_print_mode(PrintMode::Zpl203);
        DialogSeen seen;
        answer_modals({answer_run_dialog({{"P", 4}}, true, &seen, true)});
        window->print_grade_run();
        QVERIFY(seen.shown);
        QVERIFY(_spooler->calls.isEmpty());
        // Quantities and separator option were both set in the dialog before it was cancelled, so
        // finding neither in the store shows that cancelling discards them.
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QVERIFY(!app_settings::grade_run_separator(settings));
        QVERIFY(app_settings::grade_run_quantities(settings, grade_run::project_key(*window->current_path())).isEmpty());
    }

    // Driver printing: one job whose pages are the rows of every size in
    // order, a separator page between sizes, each page the label row.
    void driver_pages_follow_the_run()
    {
        open_design(fixture_design());
        const Document design = window->canvas->to_document();
        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(design.config, {{"P", 3}, {"M", 1}, {"GG", 4}}, true);
        const QList<GradeRunStep> steps = grade_run_steps(design, plan);

        const QString path = dir->filePath(QStringLiteral("grade.pdf"));
        // The window hands over a plain pointer and the test takes ownership. The printer is the
        // one the window sets up for printing, label page included, merely turned towards a file.
        std::unique_ptr<QPrinter> printer(window->_create_print_printer());
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        QVERIFY(window->printing()->_print_grade_run_pages(printer.get(), steps));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Latin-1 maps every byte to one character, so the binary parts of the file cannot upset
        // the search for page entries.
        const QString pdf = QString::fromLatin1(file.readAll());
        // 2 + 1 + 2 rows and two separators.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
        // A page object is told apart from the page tree, whose type is "/Pages". On two columns P
        // = 3, M = 1 and GG = 4 take 2, 1 and 2 pages, and the two separators one each.
        QCOMPARE(pdf.count(page), 7);
        static const QRegularExpression media(QStringLiteral("/MediaBox"));
        // As many page sizes as pages: the format is set for each page and not only for the first.
        QCOMPARE(pdf.count(media), 7);
        QVERIFY(window->canvas->to_document() == design);
    }

    // "Imprimir grade…" in the driver mode with its print dialog accepted on
    // the PDF printer: every row of every size in the one file, each page
    // the label row, and the sizes in the status bar.
    void run_through_the_print_dialog()
    {
        open_design(fixture_design());
        window->_set_default_print_mode(PrintMode::Driver);
        const Document before = window->canvas->to_document();
        const QString path = dir->filePath(QStringLiteral("grade_dialogo.pdf"));
        DialogSeen seen;
        bool to_pdf = false;
        QString print_title;
        answer_modals({answer_run_dialog({{"G", 3}, {"P", 1}}, false, &seen), [&](QWidget *modal) {
                           print_title = modal->windowTitle();
                           auto *dialog = qobject_cast<QPrintDialog *>(modal);
                           // Printer list and file name field are looked up by the object names
                           // used in Qt's own print dialog. A dialog of the platform may not have
                           // them, in which case it is closed and the test skips instead of
                           // failing.
                           auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printers"));
                           auto *file_name = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
                           const int pdf = printers ? printers->findText(QStringLiteral("PDF"), Qt::MatchContains) : -1;
                           if (!dialog || !file_name || pdf < 0) {
                               modal->close();
                               return;
                           }
                           printers->setCurrentIndex(pdf);
                           file_name->setText(path);
                           to_pdf = true;
                           dialog->accept();
                       }});
        window->print_grade_run();
        QVERIFY(seen.shown);
        // Compared before the skip, so the title is tested even where the dialog offers no PDF
        // printer.
        QCOMPARE(print_title, QStringLiteral("Imprimir grade"));
        if (!to_pdf)
            QSKIP("this print dialog offers no PDF printer with a file name field");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString pdf = QString::fromLatin1(file.readAll());
        static const QRegularExpression box(
            QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
        // Counted while the boxes are measured. The comparison after the loop also covers a file
        // in which no box was found, where the checks inside would never run.
        int pages = 0;
        for (auto it = box.globalMatch(pdf); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            ++pages;
            // 1 + 30 × 2 + 2 + 1 mm wide, 40 mm high, in points.
            QVERIFY(qAbs(m.captured(3).toDouble() - m.captured(1).toDouble() - 64 * 72 / 25.4) <= 0.5);
            // Sizes in PDF are points, 72 to the inch of 25.4 mm: 64 mm are about 181.4 and 40 mm
            // about 113.4. Half a point is allowed for rounding.
            QVERIFY(qAbs(m.captured(4).toDouble() - m.captured(2).toDouble() - 40 * 72 / 25.4) <= 0.5);
        }
        QCOMPARE(pages, 3); // P: 1 row, G: 2 rows, in the order of the list
        QCOMPARE(window->statusBar()->currentMessage(),
                 QStringLiteral("Grade impressa por driver | P: 1 | G: 3 | Total solicitado: 4 | Linhas impressas: 3 | "
                                "Total impresso: 6"));
        QVERIFY(window->canvas->to_document() == before);
        QVERIFY(!window->windowTitle().endsWith(QStringLiteral(" *")));
    }

    // ---- norvix-zpl --grade ----

    void command_line_writes_the_run()
    {
        const QString out = dir->filePath(QStringLiteral("grade.zpl"));
        // The value mixes a blank, a small letter and a zero. The program must equal the one
        // planned below for P, M and GG, so the command line normalises sizes and leaves out empty
        // ones just as the dialog does.
        const CliRun result = run_norvix_zpl({FIXTURE, QStringLiteral("--grade"), QStringLiteral("P=40, m=60,G=0,GG=30"),
                                              QStringLiteral("--separator"), QStringLiteral("--dpi"), QStringLiteral("305"),
                                              QStringLiteral("-o"), out});
        QVERIFY(!result.crashed);
        QCOMPARE(result.exit_code, 0);
        QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Document design = fixture_design();
        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(design.config, {{"P", 40}, {"M", 60}, {"GG", 30}}, true);
        QCOMPARE(file.readAll(), build_grade_run_zpl(grade_run_steps(design, plan), 305));

        // With no output file the program goes to standard output, and with no resolution given it
        // is made for 203 dpi. Three labels on two columns are 2 rows.
        const CliRun to_stdout = run_norvix_zpl({FIXTURE, QStringLiteral("--grade"), QStringLiteral("GG=3")});
        QCOMPARE(to_stdout.exit_code, 0);
        QCOMPARE(to_stdout.out, reference_program(design, QStringLiteral("GG"), 203, 2));
    }

    // --check with --grade checks every size: a size that runs off the label
    // is an error of that size, and nothing is written.
    void command_line_checks_every_size()
    {
        Document design = complete_care_label("FAB LTDA CNPJ 44.038.188/0001-32", false);
        design.items.push_back(centred_grade_record(QStringLiteral("M"), label_check::face_rects(design.config)[0]));
        const QString project = dir->filePath(QStringLiteral("grade_conferida.nvx"));
        ProjectIO::save(project, design);
        const QString out = dir->filePath(QStringLiteral("grade_conferida.zpl"));

        // These sizes fit the label, so the check prints nothing, the exit code is 0 and the
        // program is written.
        const CliRun fits = run_norvix_zpl({project, QStringLiteral("--check"), QStringLiteral("--grade"),
                                            QStringLiteral("P=1,XGG=1,10ANOS=1"), QStringLiteral("-o"), out});
        QCOMPARE(fits.exit_code, 0);
        QVERIFY2(fits.out.isEmpty(), fits.out.constData());
        QVERIFY(QFileInfo::exists(out));
        // Removed so that the last line of the test can tell that the failing call wrote nothing;
        // the file from the first call would otherwise still be there.
        QFile::remove(out);

        const CliRun too_wide = run_norvix_zpl({project, QStringLiteral("--check"), QStringLiteral("--grade"),
                                                QStringLiteral("P=1,TAMANHO UNICO EXTRA GRANDE=1"), QStringLiteral("-o"), out});
        // The findings go to standard output and the exit code is 1. P fits, so the one line
        // belongs to the long size, named without the blanks it was typed with.
        QCOMPARE(too_wide.exit_code, 1);
        const QStringList lines = QString::fromUtf8(too_wide.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Erro: Tamanho TAMANHOUNICOEXTRAGRANDE: O texto"))
                     && lines[0].contains(QStringLiteral("sai da borda")) && lines[0].endsWith(QStringLiteral("[item 5]")),
                 qPrintable(lines[0]));
        QVERIFY(!QFileInfo::exists(out));
    }

    // --grade with --host: the same program sent over the network, the sizes
    // and totals reported; with -o it is also written.
    void command_line_sends_the_run()
    {
        TcpReceiver receiver(TcpReceiver::Mode::ReadAll);
        QVERIFY(receiver.is_listening());
        const QString out = dir->filePath(QStringLiteral("enviada.zpl"));
        const QString host = QStringLiteral("127.0.0.1:%1").arg(receiver.port());
        // Sending and writing are asked for together, and both have to carry the same bytes. The
        // report goes to standard output, which is free because the program goes to the printer
        // and the file.
        const CliRun result =
            run_norvix_zpl({FIXTURE, QStringLiteral("--grade"), QStringLiteral("P=3,GG=2"), QStringLiteral("--z64"),
                            QStringLiteral("--host"), host, QStringLiteral("-o"), out});
        QVERIFY(!result.crashed);
        QCOMPARE(result.exit_code, 0);
        const Document design = fixture_design();
        const grade_run::GradeRunPlan plan = grade_run::plan_grade_run(design.config, {{"P", 3}, {"GG", 2}}, false);
        const QByteArray expected = build_grade_run_zpl(grade_run_steps(design, plan), 203, ZplBitmapEncoding::Z64);
        QCOMPARE(receiver.wait_for_bytes(), expected);
        // On two columns P = 3 takes 2 rows and GG = 2 takes 1: 3 rows and 6 labels for the 5
        // asked for.
        QCOMPARE(QString::fromLocal8Bit(result.out),
                 QStringLiteral("Grade ZPL 203 dpi enviada para %1 | P: 3 | GG: 2 | Total solicitado: 5 | "
                                "Linhas impressas: 3 | Total impresso: 6\n")
                     .arg(host));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    void command_line_refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Two codes are told apart: 2 for arguments that make no sense in themselves, 1 for a
        // project that cannot be opened or has no grade block. Scripts calling the tool can rely
        // on the difference.
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("message");

        const QString fixture = FIXTURE;
        QTest::newRow("size that normalises to nothing") << QStringList{fixture, "--grade", " =4"} << 2 << "Falta o tamanho";
        QTest::newRow("negative quantity") << QStringList{fixture, "--grade", "P=-4"} << 2 << "não \"-4\"";
        QTest::newRow("non-numeric quantity") << QStringList{fixture, "--grade", "P=quatro"} << 2 << "não \"quatro\"";
        // Each entry reads properly, as 0 is a valid quantity. The refusal comes from the run
        // being empty as a whole, and no empty program is written.
        QTest::newRow("nothing to print") << QStringList{fixture, "--grade", "P=0,M=0"} << 2 << "nenhum tamanho tem quantidade";
        QTest::newRow("no value") << QStringList{fixture, "--grade"} << 2 << "Falta o valor de --grade";
        QTest::newRow("with --labels") << QStringList{fixture, "--labels", "3", "--grade", "P=1"} << 2
                                       << "--grade não pode ser usado com --labels";
        QTest::newRow("separator alone") << QStringList{fixture, "--separator"} << 2 << "--separator só vale com --grade";
        QTest::newRow("no grade block") << QStringList{NO_GRADE, "--grade", "P=1"} << 1 << "não tem bloco de grade";
        QTest::newRow("missing project") << QStringList{"/nao/existe.nvx", "--grade", "P=1"} << 1
                                         << "Não foi possível abrir o arquivo.";
    }

    void command_line_refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QString, message);
        const QString out = dir->filePath(QStringLiteral("nada.zpl"));
        // The output option stands in front so that the row ending in a bare --grade really ends
        // the command line there; placed behind, "-o" would follow as if it were the value.
        const CliRun result = run_norvix_zpl(QStringList{QStringLiteral("-o"), out} + arguments);
        QVERIFY(!result.crashed);
        QCOMPARE(result.exit_code, exit_code);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // The output path is given in every row, so its absence shows that a refused run leaves no
        // file behind, not even an empty one.
        QVERIFY(!QFileInfo::exists(out));
    }

    void command_line_refuses_two_grade_blocks()
    {
        // This project has to be written to a file at run time, which is why it is not a row of
        // the table above. The refusal counts as a fault of the project, hence exit code 1, and
        // standard output stays empty so that a pipe to a printer would carry nothing.
        const QString project = dir->filePath(QStringLiteral("duas.nvx"));
        ProjectIO::save(project, design_with({text_record("M", "grade"), text_record("G", "grade", 40, 40)}));
        const CliRun result = run_norvix_zpl({project, QStringLiteral("--grade"), QStringLiteral("P=1")});
        QCOMPARE(result.exit_code, 1);
        QVERIFY2(result.err.contains(QStringLiteral("tem 2 blocos de grade")), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
    }
};

// Supplies main() with an application object, which the window and dialogs need. The moc output is
// included after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_MAIN(TestGradeRun)
#include "test_grade_run.moc"
