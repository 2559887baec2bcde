// norvix-bench: how long the ZPL pipeline takes against the time the printer
// needs to print the same row, the bitmap encoder against memcpy, and opening
// and rendering large designs against loading and dumping the same file with
// a C JSON library, with the peak memory of each.
#include "base/nvx_error.h"
#include "bench_support.h"
#include "model/json_text.h"
#include "order_bench.h"
#include "output/grade_run.h"
#include "output/grade_run_output.h"
#include "output/row_bitmap.h"
#include "output/zpl_encoding.h"
#include "render/label_renderer.h"
#include "render/print_image.h"
#include "render/unreadable_files.h"
#include "start_bench.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QThreadPool>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace bench;

namespace {

constexpr double PRINT_SPEED_MM_PER_S = 152.4; // 6 inches per second
// A 305 dpi printer usually runs at 2 inches per second.
constexpr double SLOW_PRINT_SPEED_MM_PER_S = 50.8;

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

// A 1 m × 1 m label: a grid of 100 mm cells, each with its frame, three
// lines of text, an EAN-13, a Code 128, a QR code and six care symbols, the
// Code 128 and the QR code turned by quarter turns from cell to cell.
Document big_label()
{
    const QString symbols = QStringLiteral(NORVIX_BENCH_MODELS_DIR "/../../");
    Record paths = Record::array();
    for (const char *file :
         {"1 Lavagem/13 - Lavagem à mão.svg", "2 Alvejamento/03 - Não alvejar.svg", "3 Secagem/03 - Não usar secadora.svg",
          "4 Passadoria/04 - Não passar a ferro.svg", "5 Limpeza Profissional/05 - Não limpar a seco.svg",
          "3 Secagem/01 - Secadora, temperatura normal.svg"})
        paths.push_back(QDir::cleanPath(symbols + QString::fromUtf8(file)).toStdString());
    Document document;
    document.config.width_mm = 1000.0;
    document.config.height_mm = 1000.0;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            const double x = column * 378.0;
            const double y = row * 378.0;
            const int turn = 90 * ((row + column) % 4);
            const std::string n = std::to_string(row * 10 + column);
            document.items.push_back(record({{"type", "frame"}, {"x", x + 4}, {"y", y + 4}, {"w", 370.0}, {"h", 370.0}}));
            document.items.push_back(record({{"type", "text"},
                                             {"x", x + 20},
                                             {"y", y + 20},
                                             {"text", "INDÚSTRIA BRASILEIRA\nCNPJ 12.345.678/0001-90\nLOTE " + n},
                                             {"font_size", 10 + (row + column) % 5}}));
            document.items.push_back(record({{"type", "barcode"},
                                             {"x", x + 20},
                                             {"y", y + 120},
                                             {"w", 180.0},
                                             {"h", 80.0},
                                             {"barcode_kind", "EAN13"},
                                             {"value", "789123456789"}}));
            document.items.push_back(record({{"type", "barcode"},
                                             {"x", x + 230},
                                             {"y", y + 230},
                                             {"w", 120.0},
                                             {"h", 120.0},
                                             {"barcode_kind", "Code128Auto"},
                                             {"value", "NVX-" + n},
                                             {"rotation", turn}}));
            document.items.push_back(record({{"type", "qrcode"},
                                             {"x", x + 240},
                                             {"y", y + 30},
                                             {"w", 110.0},
                                             {"h", 110.0},
                                             {"value", "https://example.com/p/" + n},
                                             {"rotation", turn}}));
            Record group = record({{"type", "laundry_symbols"}, {"x", x + 20}, {"y", y + 240}});
            group["symbol_paths"] = paths;
            document.items.push_back(group);
        }
    }
    return document;
}

// The big label's program as norvix-zpl builds it: band by band, or (the
// way it was built before) from the whole row image.
QByteArray big_label_program(const LabelRenderer &label, int dpi, ZplBitmapEncoding encoding, bool whole)
{
    if (whole)
        return build_zpl_program(label.row_image(dpi), 1, encoding);
    return build_row_zpl_program(label, dpi, 1, encoding);
}

// The bytes of the Z64 program of `row` as it was built before its bands
// were deflated in pieces: one zlib stream at level 9 over each band's
// packed bytes. Every line but the bitmap data is that of the hex program
// (`hex_program`), whose data are two digits a byte.
qsizetype one_level9_stream_per_band_bytes(const QImage &row, const QByteArray &hex_program)
{
    const QByteArray packed = qimage_to_gfa_bytes(row);
    const int bytes_per_row = (row.width() + 7) / 8;
    if (packed.isEmpty())
        return hex_program.size();
    const qsizetype band_bytes = qsizetype(GFA_MAX_FIELD_BYTES / bytes_per_row) * bytes_per_row;
    qsizetype size = hex_program.size() - 2 * packed.size();
    std::vector<Bytef> stream;
    for (qsizetype at = 0; at < packed.size(); at += band_bytes) {
        const uLong length = uLong(std::min(band_bytes, packed.size() - at));
        uLongf compressed = compressBound(length);
        stream.resize(compressed);
        if (compress2(stream.data(), &compressed, reinterpret_cast<const Bytef *>(packed.constData() + at), length, 9) != Z_OK)
            throw NvxError(QStringLiteral("zlib não compactou a faixa no nível 9."));
        // ":Z64:" + base64 + ":" + four digits of CRC.
        size += 5 + qsizetype((compressed + 2) / 3 * 4) + 5;
    }
    return size;
}

// Run as a child (--big-peak DPI z64|hex band|whole): builds the big label's
// program once and prints the process's peak memory, or "-" when the label
// is refused.
int print_big_peak(int dpi, bool z64, bool whole)
{
    const LabelRenderer label(big_label());
    try {
        (void)big_label_program(label, dpi, z64 ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex, whole);
    } catch (const NvxError &) {
        std::printf("-\n");
        return 0;
    }
    std::printf("%.1f\n", peak_rss_mib());
    return 0;
}

// Run as a child (--first-open N KIND): the first opening of the large
// design in this process, as norvix-zpl opens a file, rendering its row at
// 203 dpi.
int print_first_opening_of(int count, int kinds)
{
    return print_first_opening(
        large_project(count, Kinds(kinds)), [](const Document &document) { return std::make_unique<LabelRenderer>(document); },
        [](const LabelRenderer &label) { (void)label.row_image(203); });
}

// The first openings of the large design, and a render after them in this
// process, where everything is warm.
struct Opening {
    FirstOpenings first;
    double warm = 0.0;
};

Opening opening(int count, Kinds kinds)
{
    const QByteArray text = large_project(count, kinds);
    Opening result;
    result.first = first_openings(text, {QStringLiteral("--first-open"), QString::number(count), QString::number(int(kinds))});
    if (!result.first.measured)
        std::fprintf(stderr, "aviso: a abertura de %d itens não foi medida\n", count);
    const LabelRenderer label(ProjectIO::parse(text));
    (void)label.row_image(203);
    result.warm = median_seconds(5, [&] { (void)label.row_image(203); });
    return result;
}

void large_designs()
{
    std::printf("\nAbrir e renderizar pela primeira vez, cada abertura num processo novo (medianas de 5; a razão "
                "mín/mediana/máx); a renderização seguinte no mesmo processo:\n");
    std::printf("%-6s %10s %8s %9s %14s %11s %22s %9s\n", "itens", "json C ms", "ler ms", "montar ms", "1a render. ms",
                "render. ms", "(abrir+1a)/json", "pico MiB");
    for (const int count : {1000, 5000}) {
        const Opening o = opening(count, Kinds::Mixed);
        const FirstOpenings &t = o.first;
        std::printf("%-6d %10.1f %8.1f %9.1f %14.1f %11.1f %22s %9.1f\n", count, t.c_json * 1e3, t.parse.median * 1e3,
                    t.build.median * 1e3, t.first.median * 1e3, o.warm * 1e3, spread_x(t.ratio).constData(), t.peak);
    }
    std::printf("\nMetas: (abrir + 1a renderização) <= 5x json C; pico <= 150 MiB com 5.000 itens.\n");

    // The same measure for 1,250 items of one kind, the share of each kind in
    // the 5,000-item design: where the time of the mixed design goes.
    std::printf("\n%-9s %10s %8s %9s %14s %11s %22s\n", "1.250 de", "json C ms", "ler ms", "montar ms", "1a render. ms",
                "render. ms", "(abrir+1a)/json");
    const std::pair<Kinds, const char *> kinds[] = {
        {Kinds::Texts, "textos"}, {Kinds::Frames, "molduras"}, {Kinds::Barcodes, "barras"}, {Kinds::QRCodes, "QR"}};
    for (const auto &[kind, name] : kinds) {
        const Opening o = opening(1250, kind);
        const FirstOpenings &t = o.first;
        std::printf("%-9s %10.1f %8.1f %9.1f %14.1f %11.1f %22s\n", name, t.c_json * 1e3, t.parse.median * 1e3,
                    t.build.median * 1e3, t.first.median * 1e3, o.warm * 1e3, spread_x(t.ratio).constData());
    }
}

// Whether every picture and care symbol of a label was read: a label drawn
// with placeholders would time other work than a workshop's.
bool all_files_read(const LabelRenderer &label, const QString &name)
{
    const std::vector<unreadable_files::UnreadableFile> missing = unreadable_files::of_shapes(label.shapes());
    if (missing.empty())
        return true;
    std::fprintf(stderr, "aviso: %s não foi medido: %s\n", qPrintable(name),
                 qPrintable(unreadable_files::describe(missing.front())));
    return false;
}

// The big label at both resolutions, hex and Z64: the time and the peak
// memory of the program built band by band against those of the whole row
// image (refused beyond MAX_PRINT_IMAGE_DOTS).
void big_label_programs()
{
    const LabelRenderer label(big_label());
    if (!all_files_read(label, QStringLiteral("etiqueta de 1 m")))
        return;
    std::printf("\nEtiqueta de 1 m × 1 m (%d itens), mín/mediana/máx de 5 execuções:\n%4s %4s %22s %9s %22s %9s\n",
                int(label.shapes().size()), "dpi", "bits", "faixas ms", "pico MiB", "imagem inteira ms", "pico MiB");
    for (const int dpi : {203, 305}) {
        for (const bool z64 : {false, true}) {
            const ZplBitmapEncoding encoding = z64 ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex;
            QByteArray peaks[2];
            QByteArray times[2];
            for (const bool whole : {false, true}) {
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--big-peak"), QString::number(dpi),
                                                                      z64 ? QStringLiteral("z64") : QStringLiteral("hex"),
                                                                      whole ? QStringLiteral("whole") : QStringLiteral("band")});
                child.waitForFinished(-1);
                peaks[whole] = child.readAllStandardOutput().trimmed();
                if (peaks[whole] == "-") {
                    times[whole] = "recusada";
                    continue;
                }
                times[whole] = spread_ms(spread_seconds(5, [&] { (void)big_label_program(label, dpi, encoding, whole); }));
            }
            std::printf("%4d %4s %22s %9s %22s %9s\n", dpi, z64 ? "Z64" : "hex", times[0].constData(), peaks[0].constData(),
                        times[1].constData(), peaks[1].constData());
        }
    }
    std::printf("Meta: pico <= 200 MiB a 305 dpi.\n");
}

// A grade run of 16 sizes against printing one of its sizes, on each store
// model (each holds a grade block and a care-symbol group), in one process.
void grade_runs()
{
    QList<grade_run::GradeQuantity> sizes;
    for (int i = 0; i < 16; ++i)
        sizes.append({QString::number(2 * i + 2), 1});
    const QDir models(QStringLiteral(NORVIX_BENCH_MODELS_DIR));
    std::printf("\nGrade de 16 tamanhos (203 dpi), mín/mediana/máx de 5 execuções:\n%-32s %22s %22s %8s\n", "modelo",
                "um tamanho ms", "16 tamanhos ms", "16/um");
    for (const QFileInfo &model :
         models.entryInfoList({QStringLiteral("*.nvx"), QStringLiteral("*.NVX")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const LabelRenderer label(ProjectIO::load(model.filePath()));
        if (!all_files_read(label, model.fileName()))
            continue;
        const Document design = label.document();
        const grade_run::GradeRunPlan one = grade_run::plan_grade_run(design.config, sizes.mid(0, 1), false);
        const grade_run::GradeRunPlan all = grade_run::plan_grade_run(design.config, sizes, false);
        const Spread single = spread_seconds(5, [&] { (void)build_grade_run_zpl(grade_run_steps(design, one), 203); });
        const Spread run = spread_seconds(5, [&] { (void)build_grade_run_zpl(grade_run_steps(design, all), 203); });
        std::printf("%-32s %22s %22s %7.1fx\n", qPrintable(model.fileName()), spread_ms(single).constData(),
                    spread_ms(run).constData(), run.median / single.median);
    }
    std::printf("Meta: 16 tamanhos <= 1,5x um tamanho.\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--first-open")
        return print_first_opening_of(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    if (argc == 3 && QByteArray(argv[1]) == "--order-peak")
        return print_order_peak(QByteArray(argv[2]).toInt());
    if (argc == 5 && QByteArray(argv[1]) == "--big-peak")
        return print_big_peak(QByteArray(argv[2]).toInt(), QByteArray(argv[3]) == "z64", QByteArray(argv[4]) == "whole");
    // Only the grade runs, or only the large designs, for comparing two
    // builds of them side by side.
    if (argc == 2 && QByteArray(argv[1]) == "--grade") {
        grade_runs();
        return 0;
    }
    if (argc == 2 && QByteArray(argv[1]) == "--large") {
        large_designs();
        return 0;
    }
    const int runs = 15;

    std::printf("%-10s %4s %22s %12s %9s %9s %12s %12s %8s\n", "colunas", "dpi", "pipeline ms", "impressora ms", "a 6 ips",
                "a 2 ips", "gfa ms", "memcpy ms", "gfa/mem");
    for (const int columns : {1, 4}) {
        const LabelRenderer scene(reference_label(columns));
        const int items = int(scene.shapes().size());
        if (items != 7)
            std::fprintf(stderr, "aviso: a etiqueta de referência tem %d de 7 itens\n", items);
        for (const int dpi : {203, 305}) {
            QByteArray zpl;
            const Spread times = spread_seconds(runs, [&] { zpl = build_zpl_program(scene.row_image(dpi), 1); });
            const double pipeline = times.median;
            const double printer = scene.config().height_mm / PRINT_SPEED_MM_PER_S;

            const QImage row = scene.row_image(dpi);
            GfaData gfa;
            const double encode = median_seconds(runs, [&] { gfa = qimage_to_gfa_hex(row); });
            std::vector<uchar> copy(static_cast<std::size_t>(row.sizeInBytes()));
            const double copying = median_seconds(runs, [&] {
                std::memcpy(copy.data(), row.constBits(), copy.size());
                // Keep the copy observable so it is not optimised away.
                volatile uchar sink = copy[copy.size() / 2];
                (void)sink;
            });
            const double slow_printer = scene.config().height_mm / SLOW_PRINT_SPEED_MM_PER_S;
            std::printf("%-10d %4d %22s %12.1f %8.2f%% %8.2f%% %12.3f %12.3f %7.1fx\n", columns, dpi,
                        spread_ms(times).constData(), printer * 1e3, 100.0 * pipeline / printer, 100.0 * pipeline / slow_printer,
                        encode * 1e3, copying * 1e3, encode / copying);
        }
    }
    std::printf("\nMetas: pipeline <= 5%% do tempo de impressão a 305 dpi; codificador <= 4x memcpy.\n");

    // Z64 against hex: bytes on the wire, the time the compression adds, and
    // how long each program takes over a 9600-baud serial line (10 bits a
    // byte); the bytes also against one zlib stream at level 9 over each
    // band, the way the program encoded them before its pieces.
    // Hex is packed on one core; Z64 packs and compresses its pieces on up
    // to as many cores as the pool has (a small label's band is one piece,
    // on the calling thread), and is timed on one core as well.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int pool_threads = pool->maxThreadCount();
    std::printf("\nZ64 (zlib nível %d) contra hex, tempos mín/mediana/máx de %d execuções (hex em 1 núcleo, "
                "z64 em até %d; \"z64 1 núcleo\" com um só):\n",
                Z64_ZLIB_LEVEL, runs, pool_threads);
    std::printf("%-10s %4s %10s %10s %8s %22s %22s %8s %22s %8s %9s %9s %9s\n", "colunas", "dpi", "hex bytes", "z64 bytes",
                "z64/hex", "hex ms", "z64 ms", "tempo", "z64 1 núcleo ms", "tempo", "/nível 9", "hex 9600", "z64 9600");
    struct LevelRow {
        int columns, dpi, level;
        qsizetype bytes, level9_bytes;
        Spread time;
        double hex_median;
    };
    std::vector<LevelRow> level_rows;
    for (const int columns : {1, 4}) {
        const LabelRenderer scene(reference_label(columns));
        for (const int dpi : {203, 305}) {
            const QImage row = scene.row_image(dpi);
            QByteArray hex, z64;
            const Spread hex_time = spread_seconds(runs, [&] { hex = build_zpl_program(row, 1); });
            const Spread z64_time = spread_seconds(runs, [&] { z64 = build_zpl_program(row, 1, ZplBitmapEncoding::Z64); });
            pool->setMaxThreadCount(1);
            const Spread one_core = spread_seconds(runs, [&] { z64 = build_zpl_program(row, 1, ZplBitmapEncoding::Z64); });
            pool->setMaxThreadCount(pool_threads);
            const qsizetype level9 = one_level9_stream_per_band_bytes(row, hex);
            std::printf("%-10d %4d %10lld %10lld %7.1f%% %22s %22s %7.1fx %22s %7.1fx %8.1f%% %8.1fs %8.1fs\n", columns, dpi,
                        static_cast<long long>(hex.size()), static_cast<long long>(z64.size()),
                        100.0 * double(z64.size()) / double(hex.size()), spread_ms(hex_time).constData(),
                        spread_ms(z64_time).constData(), z64_time.median / hex_time.median, spread_ms(one_core).constData(),
                        one_core.median / hex_time.median, 100.0 * double(z64.size()) / double(level9),
                        double(hex.size()) * 10 / 9600, double(z64.size()) * 10 / 9600);
            for (const int level : {1, 3, 6, 9}) {
                QByteArray program;
                const Spread time =
                    spread_seconds(runs, [&] { program = build_zpl_program(row, 1, ZplBitmapEncoding::Z64, level); });
                level_rows.push_back({columns, dpi, level, program.size(), level9, time, hex_time.median});
            }
        }
    }
    std::printf("Metas: Z64 <= 3x o tempo do hex (medianas); bytes <= 103%% dos de um fluxo zlib nível 9 por faixa.\n");
    // The levels side by side, each against hex and level 9.
    std::printf("\n%-10s %4s %5s %10s %9s %22s %8s\n", "colunas", "dpi", "nível", "z64 bytes", "/nível 9", "z64 ms", "tempo");
    for (const LevelRow &r : level_rows)
        std::printf("%-10d %4d %5d %10lld %8.1f%% %22s %7.1fx\n", r.columns, r.dpi, r.level, static_cast<long long>(r.bytes),
                    100.0 * double(r.bytes) / double(r.level9_bytes), spread_ms(r.time).constData(),
                    r.time.median / r.hex_median);
    // The same for the store models, the labels a workshop starts from.
    const QDir models(QStringLiteral(NORVIX_BENCH_MODELS_DIR));
    std::printf("\n%-32s %4s %10s %10s %8s %9s\n", "modelo", "dpi", "hex bytes", "z64 bytes", "z64/hex", "/nível 9");
    for (const QFileInfo &model :
         models.entryInfoList({QStringLiteral("*.nvx"), QStringLiteral("*.NVX")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const LabelRenderer scene(ProjectIO::load(model.filePath()));
        if (!all_files_read(scene, model.fileName()))
            continue;
        for (const int dpi : {203, 305}) {
            const QImage row = scene.row_image(dpi);
            const QByteArray hex = build_zpl_program(row, 1);
            const QByteArray z64 = build_zpl_program(row, 1, ZplBitmapEncoding::Z64);
            const qsizetype level9 = one_level9_stream_per_band_bytes(row, hex);
            std::printf("%-32s %4d %10lld %10lld %7.1f%% %8.1f%%\n", qPrintable(model.fileName()), dpi,
                        static_cast<long long>(hex.size()), static_cast<long long>(z64.size()),
                        100.0 * double(z64.size()) / double(hex.size()), 100.0 * double(z64.size()) / double(level9));
        }
    }
    large_designs();
    big_label_programs();
    grade_runs();
    production_orders();
    process_start();
    return 0;
}
