// The proof sheet as a PDF reader sees it: an A4 page whose text holds the
// label's texts, the symbols' meanings, the composition, the grade and the
// check's words, and whose 1 : 1 copy, rastered at the printer's resolution,
// gives the dots the ZPL prints but for the antialiased edges.
#include "support/care_label_fixture.h"
#include "support/zpl_decode.h"

#include "base/app_paths.h"
#include "model/project_io.h"
#include "output/proof_sheet.h"
#include "render/label_measure.h"
#include "render/label_renderer.h"
#include "render/row_layout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString MODELS_DIR = QStringLiteral(NORVIX_SOURCE_ASSETS_DIR "/magazines/modelos");

// Runs a poppler tool and gives its standard output.
QByteArray run_tool(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("%s is missing (Debian package poppler-utils)", qPrintable(tool));
        return QByteArray();
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// The words of the PDF in the order they were drawn, white space collapsed.
QString pdf_words(const QString &pdf) { return QString::fromUtf8(run_tool("pdftotext", {"-raw", pdf, "-"})).simplified(); }

// Page 1 rastered in grey at `dpi`.
QImage raster_page(const QString &pdf, int dpi, const QString &folder)
{
    const QString prefix = folder + QStringLiteral("/page");
    run_tool("pdftoppm", {"-r", QString::number(dpi), "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
    return QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

// How far an antialiased edge may move: a tenth of a millimetre, in dots.
int edge_reach(int dpi) { return int(std::ceil(0.1 / 25.4 * dpi)); }

struct DotComparison {
    qint64 differing = 0;
    // Differing dots with no change of colour in the reference within
    // `reach` dots: they lie away from any edge, so antialiasing cannot
    // explain them.
    qint64 off_edge = 0;
    qint64 edge_dots = 0;
};

DotComparison compare_dots(const QImage &reference, const QImage &candidate, int reach)
{
    DotComparison result;
    const auto dark = [&reference](int x, int y) { return qGray(reference.pixel(x, y)) < 128; };
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            bool edge = false;
            for (int dy = -reach; dy <= reach && !edge; ++dy)
                for (int dx = -reach; dx <= reach && !edge; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < reference.width() && ny < reference.height())
                        edge = dark(nx, ny) != dark(x, y);
                }
            result.edge_dots += edge ? 1 : 0;
            if (dark(x, y) == (qGray(candidate.pixel(x, y)) < 128))
                continue;
            ++result.differing;
            result.off_edge += edge ? 0 : 1;
        }
    }
    return result;
}

struct WrittenProof {
    QString pdf;
    proof_sheet::ProofLayout layout;
};

WrittenProof write_proof(const Document &document, PrintMode mode, const QString &folder, const QString &name)
{
    proof_sheet::ProofDetails details;
    details.project_name = name;
    details.made_at = QDateTime(QDate(2025, 3, 7), QTime(14, 5));
    details.mode = mode;
    WrittenProof proof;
    proof.pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QFile file(proof.pdf);
    if (file.open(QIODevice::WriteOnly))
        file.write(proof_sheet::pdf_bytes(document, details));
    proof.layout = proof_sheet::layout(document.config, proof_sheet::page_dpi(mode));
    return proof;
}

// Every face of the 1 : 1 copy against the rows of the ZPL label image it prints on.
void verify_real_copy_matches_print(const Document &document, const WrittenProof &proof, int dpi, const QString &folder)
{
    QCOMPARE(proof.layout.real_scale, 1.0);
    const QImage page = raster_page(proof.pdf, dpi, folder);
    QVERIFY(!page.isNull());
    const QImage print = threshold_to_dots(LabelRenderer(document).label_image(dpi));
    int print_top = 0;
    for (const QRectF &face : proof.layout.real_faces) {
        QCOMPARE(face.left(), std::round(face.left()));
        QCOMPARE(face.top(), std::round(face.top()));
        const QRect dots(int(face.left()), int(face.top()), int(face.width()), int(std::floor(face.height())));
        const QImage reference = print.copy(0, print_top, dots.width(), dots.height());
        const QImage copy = threshold_to_dots(page.copy(dots));
        const DotComparison comparison = compare_dots(reference, copy, edge_reach(dpi));
        qInfo("%d × %d dots: %lld differ, %lld away from the %lld edge dots", dots.width(), dots.height(), comparison.differing,
              comparison.off_edge, comparison.edge_dots);
        QCOMPARE(comparison.off_edge, qint64(0));
        // Edges move by a dot at most here and there, not throughout.
        QVERIFY2(comparison.differing * 4 < comparison.edge_dots,
                 qPrintable(QStringLiteral("%1 of %2 edge dots differ").arg(comparison.differing).arg(comparison.edge_dots)));
        print_top += dots.height();
    }
}

// Length in dots of the dark run through (x, y) along a row or a column.
int dark_run(const QImage &grey, int x, int y, bool across)
{
    const auto dark = [&grey](int px, int py) {
        return px >= 0 && py >= 0 && px < grey.width() && py < grey.height() && qGray(grey.pixel(px, py)) < 128;
    };
    if (!dark(x, y))
        return 0;
    int first = across ? x : y, last = first;
    while (across ? dark(first - 1, y) : dark(x, first - 1))
        --first;
    while (across ? dark(last + 1, y) : dark(x, last + 1))
        ++last;
    return last - first + 1;
}

Document duplex_label()
{
    Document document = complete_care_label("FABRICANTE LTDA CNPJ 11.222.333/0001-81");
    document.config.duplex_mode = true;
    // Two inches: 406 dots at 203 dpi, each face 203 dots high, the split on a whole dot.
    document.config.width_mm = 60;
    document.config.height_mm = 50.8;
    return document;
}

} // namespace

class TestProofSheet : public QObject {
    Q_OBJECT

private slots:
    // The store models name their symbols by another installation's paths:
    // they are found in the Assets folder beside the built programs.
    void initTestCase() { app_paths::set_application_dir_override(QStringLiteral(NORVIX_BUILD_TREE_DIR)); }
    void store_models_read_back_data();
    void store_models_read_back();
    void findings_and_missing_content_are_written();
    void duplex_faces_side_by_side();
    void copies_fit_the_page_data();
    void copies_fit_the_page();
    void dimension_lines_measure_the_label();
    void symbol_meanings_data();
    void symbol_meanings();
};

void TestProofSheet::store_models_read_back_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    for (const QFileInfo &file : QDir(MODELS_DIR).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        for (const PrintMode mode : {PrintMode::Zpl203, PrintMode::Zpl305})
            QTest::addRow("%s %d dpi", qPrintable(file.fileName()), print_mode_dpi(mode)) << file.absoluteFilePath() << int(mode);
}

void TestProofSheet::store_models_read_back()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    const PrintMode print_mode = PrintMode(mode);
    const int dpi = print_mode_dpi(print_mode);
    QTemporaryDir folder;
    const Document document = ProjectIO::load(path);
    const WrittenProof proof = write_proof(document, print_mode, folder.path(), QFileInfo(path).completeBaseName());

    const QString info = QString::fromUtf8(run_tool("pdfinfo", {proof.pdf}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));

    const QString words = pdf_words(proof.pdf);
    const std::vector<label_check::Finding> findings = label_measure::check_document(document, label_check::CheckSettings{dpi});
    const QList<proof_sheet::ProofSection> sections =
        proof_sheet::sections(document, proof_sheet::ProofDetails{QString(), QDateTime(), print_mode}, findings);
    QCOMPARE(sections.size(), 8);
    for (const proof_sheet::ProofSection &section : sections.mid(2)) {
        QVERIFY2(words.contains(section.heading + QLatin1Char(':')), qPrintable(section.heading));
        for (const QString &line : section.lines)
            QVERIFY2(words.contains(line.simplified()), qPrintable(line));
    }
    // The label's own texts are text in the PDF, not pictures of it.
    for (const Record &item : document.items)
        if (item.value("type", "") == "text")
            for (const QString &line : QString::fromStdString(item.value("text", "")).split(QLatin1Char('\n')))
                QVERIFY2(words.contains(line.simplified()), qPrintable(line));
    QVERIFY(words.contains(QFileInfo(path).completeBaseName()));
    QVERIFY(words.contains(QStringLiteral("07/03/2025 14:05")));
    QVERIFY(words.contains(QStringLiteral("ZPL %1 dpi").arg(dpi)));
    QVERIFY(words.contains(QStringLiteral("Aprovado por:")));
    QVERIFY(words.contains(QStringLiteral("Data:")));
    QVERIFY(words.contains(QStringLiteral("Tamanho real (1 : 1)")));
    // Enlarged where twice the label fits beside or below it (see copies_fit_the_page).
    QCOMPARE(words.contains(QStringLiteral("Ampliada 2 : 1")), proof.layout.enlargement == 2);
    // The seam band is named, over the enlarged copy or beside the real one.
    if (document.config.seam_margin_mm > 0)
        QVERIFY(words.contains(QStringLiteral("Margem de Costura (%1 mm)")
                                   .arg(QString::number(document.config.seam_margin_mm, 'f', 1).replace('.', ','))));

    verify_real_copy_matches_print(document, proof, dpi, folder.path());
}

void TestProofSheet::findings_and_missing_content_are_written()
{
    // A wrong check digit is an error of the check; no grade, no symbols.
    Document document = complete_care_label("FABRICANTE LTDA CNPJ 11.222.333/0001-82", false);
    document.items.pop_back();
    QTemporaryDir folder;
    const WrittenProof proof = write_proof(document, PrintMode::Driver, folder.path(), QStringLiteral("sem_grade"));
    const QString words = pdf_words(proof.pdf);
    const std::vector<label_check::Finding> findings = label_measure::check_document(document, label_check::CheckSettings{0});
    QVERIFY(label_check::has_error(findings));
    for (const label_check::Finding &finding : findings)
        QVERIFY2(words.contains(label_check::finding_line(finding).simplified()), qPrintable(finding.message));
    QVERIFY(!words.contains(QStringLiteral("Nenhum problema encontrado.")));
    QVERIFY(words.contains(QStringLiteral("Símbolos de cuidado: Nenhum símbolo de cuidado.")));
    QVERIFY(words.contains(QStringLiteral("Grade: Não informada.")));
    QVERIFY(words.contains(QStringLiteral("Composição: 100% ALGODÃO")));
    QVERIFY(words.contains(QStringLiteral("Impressão por driver")));
}

void TestProofSheet::duplex_faces_side_by_side()
{
    Document document = duplex_label();
    QCOMPARE(mm_to_dots(document.config.height_mm, 203) % 2, 0);
    // On the back face, which lies beside the front face on the sheet.
    const QList<QRectF> faces = label_check::face_rects(document.config);
    document.items.push_back(role_text_record("special_message", "LAVAR DO AVESSO", faces[1].left() + 20, faces[1].top() + 20));
    QTemporaryDir folder;
    const WrittenProof proof = write_proof(document, PrintMode::Zpl203, folder.path(), QStringLiteral("frente_verso"));
    QCOMPARE(proof.layout.real_faces.size(), 2);
    QCOMPARE(proof.layout.real_faces[0].top(), proof.layout.real_faces[1].top());
    QVERIFY(proof.layout.real_faces[1].left() > proof.layout.real_faces[0].right());
    const QString words = pdf_words(proof.pdf);
    QVERIFY(words.contains(QStringLiteral("Frente")));
    QVERIFY(words.contains(QStringLiteral("Verso")));
    QVERIFY(words.contains(QStringLiteral("LAVAR DO AVESSO")));
    QVERIFY(words.contains(QStringLiteral("cada face 60,0 × 25,4 mm")));
    verify_real_copy_matches_print(document, proof, 203, folder.path());
}

void TestProofSheet::copies_fit_the_page_data()
{
    QTest::addColumn<double>("width_mm");
    QTest::addColumn<double>("height_mm");
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<int>("enlargement");
    QTest::addColumn<bool>("real_size");
    QTest::newRow("small label, both copies") << 45.0 << 45.0 << false << 2 << true;
    QTest::newRow("wide label, copies stacked") << 80.0 << 30.0 << false << 2 << true;
    QTest::newRow("2 × too large, 1 : 1 only") << 120.0 << 80.0 << false << 0 << true;
    QTest::newRow("duplex, 2 × too wide") << 60.0 << 80.0 << true << 0 << true;
    QTest::newRow("narrow duplex enlarged") << 30.0 << 60.0 << true << 2 << true;
    QTest::newRow("wider than the page") << 300.0 << 50.0 << false << 0 << false;
    QTest::newRow("taller than the page") << 50.0 << 400.0 << false << 0 << false;
}

void TestProofSheet::copies_fit_the_page()
{
    QFETCH(double, width_mm);
    QFETCH(double, height_mm);
    QFETCH(bool, duplex);
    QFETCH(int, enlargement);
    QFETCH(bool, real_size);
    Document document = complete_care_label("FABRICANTE LTDA CNPJ 11.222.333/0001-81");
    document.config.width_mm = width_mm;
    document.config.height_mm = height_mm;
    document.config.duplex_mode = duplex;
    const int dpi = 203;
    const proof_sheet::ProofLayout placed = proof_sheet::layout(document.config, dpi);
    QCOMPARE(placed.enlargement, enlargement);
    QCOMPARE(placed.real_scale == 1.0, real_size);
    const QRectF page(0, 0, 210 / 25.4 * dpi, 297 / 25.4 * dpi);
    for (const QRectF &face : placed.real_faces + placed.enlarged_faces)
        QVERIFY2(page.contains(face),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(face.x()).arg(face.y()).arg(face.width()).arg(face.height())));
    for (int i = 0; i < placed.enlarged_faces.size(); ++i) {
        QCOMPARE(placed.enlarged_faces[i].width(), placed.real_faces[i].width() * enlargement);
        QCOMPARE(placed.enlarged_faces[i].height(), placed.real_faces[i].height() * enlargement);
    }
    if (!real_size) {
        QVERIFY(placed.real_scale < 1.0);
        QTemporaryDir folder;
        const WrittenProof proof = write_proof(document, PrintMode::Zpl203, folder.path(), QStringLiteral("grande"));
        const QString words = pdf_words(proof.pdf);
        QVERIFY(words.contains(QStringLiteral("Reduzida a %1 % do tamanho real").arg(qRound(placed.real_scale * 100))));
        QVERIFY(words.contains(QStringLiteral("não cabe na folha A4 em 1 : 1")));
        QVERIFY(!words.contains(QStringLiteral("Tamanho real (1 : 1)")));
    }
}

void TestProofSheet::dimension_lines_measure_the_label()
{
    // Rastered finely, the dimension lines run the label's width and face
    // height from arrow tip to arrow tip.
    Document document = complete_care_label("FABRICANTE LTDA CNPJ 11.222.333/0001-81");
    document.config.width_mm = 52.5;
    document.config.height_mm = 37.5;
    QTemporaryDir folder;
    const WrittenProof proof = write_proof(document, PrintMode::Zpl203, folder.path(), QStringLiteral("medidas"));
    const int raster_dpi = 400;
    const QImage page = raster_page(proof.pdf, raster_dpi, folder.path());
    QVERIFY(!page.isNull());
    const double to_raster = double(raster_dpi) / proof.layout.dpi;
    const double per_mm = raster_dpi / 25.4;
    for (const QList<QRectF> &faces : {proof.layout.real_faces, proof.layout.enlarged_faces}) {
        const double scale = faces.first().width() / proof.layout.real_faces.first().width();
        const QRectF front(faces.first().topLeft() * to_raster, faces.first().size() * to_raster);
        const int below = qRound(front.bottom() + 4 * per_mm);
        const int left_of = qRound(front.left() - 4 * per_mm);
        const int across = dark_run(page, qRound(front.left() + 5 * per_mm), below, true);
        const int down = dark_run(page, left_of, qRound(front.top() + 5 * per_mm), false);
        QVERIFY2(std::abs(across - 52.5 * scale * per_mm) <= 3, qPrintable(QString::number(across)));
        QVERIFY2(std::abs(down - 37.5 * scale * per_mm) <= 3, qPrintable(QString::number(down)));
    }
    const QString words = pdf_words(proof.pdf);
    QVERIFY(words.contains(QStringLiteral("52,5 mm")));
    QVERIFY(words.contains(QStringLiteral("37,5 mm")));
}

void TestProofSheet::symbol_meanings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("meaning");
    QTest::newRow("numbered svg") << "C:\\Norvix\\Assets\\1 Lavagem\\07 - Lavagem a 40 °C.svg"
                                  << "Lavagem a 40 °C";
    QTest::newRow("comma in the name") << "/a/3 Secagem/02 - Secadora, temperatura baixa.svg"
                                       << "Secadora, temperatura baixa";
    QTest::newRow("png without number") << "/a/4 Passadoria/Não passar.PNG"
                                        << "Não passar";
    QTest::newRow("number only") << "/a/b/12.svg"
                                 << "12";
}

void TestProofSheet::symbol_meanings()
{
    QFETCH(QString, path);
    QFETCH(QString, meaning);
    QCOMPARE(proof_sheet::symbol_meaning(path), meaning);
}

QTEST_MAIN(TestProofSheet)
#include "test_proof_sheet.moc"
