// norvix-bench: how long the ZPL pipeline takes against the time the printer
// needs to print the same row, the bitmap encoder against memcpy, and opening
// and rendering large designs against loading and dumping the same file with
// a C JSON library, with the peak memory of each.
#include "editor/base_design_item.h"
#include "editor/canvas_view.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"
#include "model/document.h"
#include "model/json_text.h"
#include "model/project_io.h"
#include "output/zpl_encoding.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr double PRINT_SPEED_MM_PER_S = 152.4; // 6 inches per second

Record record(std::initializer_list<std::pair<const char *, Record>> members)
{
    Record r = Record::object();
    for (const auto &member : members)
        r[member.first] = member.second;
    return r;
}

// 100 × 60 mm with a frame, three texts, an EAN-13, a Code 128 and a QR code.
Document reference_label(int columns)
{
    Document document;
    document.config.columns = columns;
    document.config.column_spacing_mm = columns > 1 ? 3.0 : 0.0;
    document.items = {
        record({{"type", "frame"}, {"x", 6.0}, {"y", 6.0}, {"w", 366.0}, {"h", 214.0}}),
        record({{"type", "text"}, {"x", 20.0}, {"y", 14.0}, {"text", "INDÚSTRIA BRASILEIRA"}, {"font_size", 12}, {"bold", true}}),
        record({{"type", "text"}, {"x", 20.0}, {"y", 40.0}, {"text", "CNPJ 12.345.678/0001-90"}, {"font_size", 9}}),
        record({{"type", "text"}, {"x", 20.0}, {"y", 62.0}, {"text", "100% ALGODÃO\nLAVAR À MÃO"}, {"font_size", 10}}),
        record({{"type", "barcode"},
                {"x", 20.0},
                {"y", 110.0},
                {"w", 180.0},
                {"h", 80.0},
                {"barcode_kind", "EAN13"},
                {"value", "789123456789"}}),
        record({{"type", "barcode"},
                {"x", 20.0},
                {"y", 192.0},
                {"w", 180.0},
                {"h", 30.0},
                {"barcode_kind", "Code128Auto"},
                {"value", "NVX-2026-0042"}}),
        record({{"type", "qrcode"},
                {"x", 240.0},
                {"y", 80.0},
                {"w", 120.0},
                {"h", 120.0},
                {"value", "https://example.com/produto/42"}}),
    };
    return document;
}

// Median seconds of `runs` calls.
double median_seconds(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

enum class Kinds { Mixed, Texts, Frames, Barcodes, QRCodes };

// A design of `count` items on a 100 × 60 mm label: texts, frames, barcodes
// and QR codes in equal shares (or of one kind only), each with its own
// content, spread over the face.
QByteArray large_project(int count, Kinds kinds = Kinds::Mixed)
{
    Document document;
    for (int i = 0; i < count; ++i) {
        const double x = (i * 37) % 300;
        const double y = (i * 53) % 180;
        const QByteArray n = QByteArray::number(i);
        switch (kinds == Kinds::Mixed ? i % 4 : int(kinds) - 1) {
        case 0:
            document.items.push_back(
                record({{"type", "text"}, {"x", x}, {"y", y}, {"text", ("LOTE " + n).toStdString()}, {"font_size", 8}}));
            break;
        case 1:
            document.items.push_back(record({{"type", "frame"}, {"x", x}, {"y", y}, {"w", 60.0}, {"h", 40.0}}));
            break;
        case 2:
            document.items.push_back(record({{"type", "barcode"},
                                             {"x", x},
                                             {"y", y},
                                             {"w", 110.0},
                                             {"h", 45.0},
                                             {"barcode_kind", "Code128Auto"},
                                             {"value", ("NVX" + n).toStdString()}}));
            break;
        default:
            document.items.push_back(record({{"type", "qrcode"},
                                             {"x", x},
                                             {"y", y},
                                             {"w", 60.0},
                                             {"h", 60.0},
                                             {"value", ("https://example.com/p/" + n).toStdString()}}));
            break;
        }
    }
    return ProjectIO::file_text(document);
}

// Loading the text into cJSON's values and dumping them again, as indented text.
void c_json_round_trip(const QByteArray &text)
{
    cJSON *root = cJSON_ParseWithLength(text.constData(), size_t(text.size()));
    char *dumped = cJSON_Print(root);
    volatile char sink = dumped ? dumped[0] : 0;
    (void)sink;
    cJSON_free(dumped);
    cJSON_Delete(root);
}

// The process's peak resident memory so far, in MiB (Linux; 0 elsewhere).
double peak_rss_mib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0.0;
}

// Run as a child (--peak N): opens and renders the large design once and
// prints the process's peak memory, so that each size is measured alone.
int print_peak_for(int count)
{
    const QByteArray text = large_project(count);
    {
        LabelScene canvas;
        canvas.load_document(ProjectIO::parse(text));
        const QImage row = compose_full_label_row(canvas, 203);
        (void)row;
    }
    std::printf("%.1f\n", peak_rss_mib());
    return 0;
}

struct OpenTimes {
    double c_json = 0.0; // load and dump with cJSON
    double parse = 0.0;  // reading the file into records
    double build = 0.0;  // building the items from the records
    double first = 0.0;  // the first render after opening
    double warm = 0.0;   // a render after that
};

// Medians of three openings of `text`, each followed by its first render.
OpenTimes time_opening(const QByteArray &text)
{
    OpenTimes times;
    times.c_json = median_seconds(5, [&] { c_json_round_trip(text); });
    std::vector<double> parses, builds, firsts;
    for (int run = 0; run < 3; ++run) {
        LabelScene canvas;
        QElapsedTimer timer;
        timer.start();
        const Document document = ProjectIO::parse(text);
        parses.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        canvas.load_document(document);
        builds.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        (void)compose_full_label_row(canvas, 203);
        firsts.push_back(timer.nsecsElapsed() / 1e9);
        if (run == 0)
            times.warm = median_seconds(5, [&] { (void)compose_full_label_row(canvas, 203); });
    }
    for (std::vector<double> *list : {&parses, &builds, &firsts})
        std::sort(list->begin(), list->end());
    times.parse = parses[1];
    times.build = builds[1];
    times.first = firsts[1];
    return times;
}

void large_designs()
{
    std::printf("\n%-6s %10s %8s %9s %14s %11s %16s %9s\n", "itens", "json C ms", "ler ms", "montar ms", "1a render. ms",
                "render. ms", "(abrir+1a)/json", "pico MiB");
    for (const int count : {1000, 5000}) {
        const OpenTimes t = time_opening(large_project(count));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), QString::number(count)});
        child.waitForFinished(-1);
        const double peak = child.readAllStandardOutput().trimmed().toDouble();
        std::printf("%-6d %10.1f %8.1f %9.1f %14.1f %11.1f %15.2fx %9.1f\n", count, t.c_json * 1e3, t.parse * 1e3, t.build * 1e3,
                    t.first * 1e3, t.warm * 1e3, (t.parse + t.build + t.first) / t.c_json, peak);
    }
    std::printf("\nMetas: (abrir + 1a renderização) <= 3x json C; pico <= 150 MiB com 5.000 itens.\n");

    // The same measure for 1,250 items of one kind, the share of each kind in
    // the 5,000-item design: where the time of the mixed design goes.
    std::printf("\n%-9s %10s %8s %9s %14s %16s\n", "1.250 de", "json C ms", "ler ms", "montar ms", "1a render. ms",
                "(abrir+1a)/json");
    const std::pair<Kinds, const char *> kinds[] = {
        {Kinds::Texts, "textos"}, {Kinds::Frames, "molduras"}, {Kinds::Barcodes, "barras"}, {Kinds::QRCodes, "QR"}};
    for (const auto &[kind, name] : kinds) {
        const OpenTimes t = time_opening(large_project(1250, kind));
        std::printf("%-9s %10.1f %8.1f %9.1f %14.1f %15.2fx\n", name, t.c_json * 1e3, t.parse * 1e3, t.build * 1e3, t.first * 1e3,
                    (t.parse + t.build + t.first) / t.c_json);
    }
}

// Shortest, median and longest of `times` (seconds), in milliseconds.
struct Spread {
    double min, median, max;
};

Spread spread_ms(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front() * 1e3, times[times.size() / 2] * 1e3, times.back() * 1e3};
}

std::vector<double> timings(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    return times;
}

// Editing a design of 5,000 items: a click on an item that changes nothing
// (press and release, with the undo snapshot and the change notification),
// the unsaved-changes check, and one undo of a move.
void editing_large_design()
{
    constexpr int COUNT = 5000;
    CanvasView canvas;
    canvas.resize(900, 700);
    canvas.load_document(ProjectIO::parse(large_project(COUNT)));
    BaseDesignItem *target = canvas.design_items().first();
    const QPoint at = canvas.mapFromScene(target->sceneBoundingRect().center());
    const auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, at, canvas.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(canvas.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, canvas.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(canvas.viewport(), &release);
    };
    click(); // the first click selects; the ones measured change nothing
    const Spread press = spread_ms(timings(15, click));
    // As the window does it: the design against the one last saved.
    const DesignRecords saved = canvas.scene_obj->records();
    bool dirty = false;
    const Spread check = spread_ms(timings(15, [&] { dirty = !canvas.scene_obj->records().same_text(saved); }));
    if (dirty)
        std::fprintf(stderr, "aviso: o desenho aparece alterado sem ter mudado\n");
    // Only the undo itself is timed: the move before it is set up outside.
    std::vector<double> undos;
    for (int run = 0; run < 9; ++run) {
        canvas.push_undo_state();
        canvas.design_items().first()->moveBy(5, 0);
        canvas.notify_document_changed();
        QElapsedTimer timer;
        timer.start();
        canvas.undo();
        undos.push_back(timer.nsecsElapsed() / 1e9);
    }
    const Spread undo = spread_ms(undos);
    std::printf("\nEdição com %d itens:        mín.  mediana     máx.\n", COUNT);
    const auto line = [](const char *what, const Spread &s, const char *goal) {
        // Padded by characters, not bytes: the names hold accented letters.
        const int pad = std::max(0, 20 - int(QString::fromUtf8(what).size()));
        std::printf("  %s%*s %8.2f %8.2f %8.2f ms (meta <= %s)\n", what, pad, "", s.min, s.median, s.max, goal);
    };
    line("clique que nada muda", press, "2 ms");
    line("texto de alterações", check, "5 ms");
    line("um desfazer", undo, "100 ms");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--peak")
        return print_peak_for(QByteArray(argv[2]).toInt());
    const int runs = 15;

    std::printf("%-10s %4s %12s %12s %9s %12s %12s %8s\n", "colunas", "dpi", "pipeline ms", "impressora ms", "pipeline%",
                "gfa ms", "memcpy ms", "gfa/mem");
    for (const int columns : {1, 4}) {
        LabelScene scene;
        scene.load_document(reference_label(columns));
        const int items = scene.design_items().size();
        if (items != 7)
            std::fprintf(stderr, "aviso: a etiqueta de referência tem %d de 7 itens\n", items);
        for (const int dpi : {203, 305}) {
            QByteArray zpl;
            const double pipeline = median_seconds(runs, [&] { zpl = build_zpl_from_canvas(scene, dpi, 1); });
            const double printer = scene.config().height_mm / PRINT_SPEED_MM_PER_S;

            const QImage row = compose_full_label_row(scene, dpi);
            GfaData gfa;
            const double encode = median_seconds(runs, [&] { gfa = qimage_to_gfa_hex(row); });
            std::vector<uchar> copy(static_cast<std::size_t>(row.sizeInBytes()));
            const double copying = median_seconds(runs, [&] {
                std::memcpy(copy.data(), row.constBits(), copy.size());
                // Keep the copy observable so it is not optimised away.
                volatile uchar sink = copy[copy.size() / 2];
                (void)sink;
            });
            std::printf("%-10d %4d %12.2f %12.1f %8.2f%% %12.3f %12.3f %7.1fx\n", columns, dpi, pipeline * 1e3, printer * 1e3,
                        100.0 * pipeline / printer, encode * 1e3, copying * 1e3, encode / copying);
        }
    }
    std::printf("\nMetas: pipeline <= 5%% do tempo de impressão a 305 dpi; codificador <= 4x memcpy.\n");

    // Z64 against hex: bytes on the wire, the time the compression adds, and
    // how long each program takes over a 9600-baud serial line (10 bits a byte).
    std::printf("\n%-10s %4s %10s %10s %8s %10s %10s %9s %9s\n", "colunas", "dpi", "hex bytes", "z64 bytes", "z64/hex", "hex ms",
                "z64 ms", "hex 9600", "z64 9600");
    for (const int columns : {1, 4}) {
        LabelScene scene;
        scene.load_document(reference_label(columns));
        for (const int dpi : {203, 305}) {
            const QImage row = compose_full_label_row(scene, dpi);
            QByteArray hex, z64;
            const double hex_time = median_seconds(runs, [&] { hex = build_zpl_program(row, 1); });
            const double z64_time = median_seconds(runs, [&] { z64 = build_zpl_program(row, 1, ZplBitmapEncoding::Z64); });
            std::printf("%-10d %4d %10lld %10lld %7.1f%% %10.3f %10.3f %8.1fs %8.1fs\n", columns, dpi,
                        static_cast<long long>(hex.size()), static_cast<long long>(z64.size()),
                        100.0 * double(z64.size()) / double(hex.size()), hex_time * 1e3, z64_time * 1e3,
                        double(hex.size()) * 10 / 9600, double(z64.size()) * 10 / 9600);
        }
    }
    // The same for the store models, the labels a workshop starts from.
    const QDir models(QStringLiteral(NORVIX_BENCH_MODELS_DIR));
    std::printf("\n%-32s %4s %10s %10s %8s\n", "modelo", "dpi", "hex bytes", "z64 bytes", "z64/hex");
    for (const QFileInfo &model :
         models.entryInfoList({QStringLiteral("*.nvx"), QStringLiteral("*.NVX")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        LabelScene scene;
        scene.load_document(ProjectIO::load(model.filePath()));
        for (const int dpi : {203, 305}) {
            const QImage row = compose_full_label_row(scene, dpi);
            const QByteArray hex = build_zpl_program(row, 1);
            const QByteArray z64 = build_zpl_program(row, 1, ZplBitmapEncoding::Z64);
            std::printf("%-32s %4d %10lld %10lld %7.1f%%\n", qPrintable(model.fileName()), dpi,
                        static_cast<long long>(hex.size()), static_cast<long long>(z64.size()),
                        100.0 * double(z64.size()) / double(hex.size()));
        }
    }
    large_designs();
    editing_large_design();
    return 0;
}
