// norvix-bench: how long the ZPL pipeline takes against the time the printer
// needs to print the same row, and the bitmap encoder against memcpy.
#include "core/document.h"
#include "core/zpl_encoding.h"
#include "ui/items/label_scene.h"
#include "ui/canvas/label_rasterizer.h"

#include <QApplication>
#include <QElapsedTimer>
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
        record({{"type", "barcode"}, {"x", 20.0}, {"y", 110.0}, {"w", 180.0}, {"h", 80.0}, {"barcode_kind", "EAN13"}, {"value", "789123456789"}}),
        record({{"type", "barcode"}, {"x", 20.0}, {"y", 192.0}, {"w", 180.0}, {"h", 30.0}, {"barcode_kind", "Code128Auto"}, {"value", "NVX-2026-0042"}}),
        record({{"type", "qrcode"}, {"x", 240.0}, {"y", 80.0}, {"w", 120.0}, {"h", 120.0}, {"value", "https://example.com/produto/42"}}),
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = 15;

    std::printf("%-10s %4s %12s %12s %9s %12s %12s %8s\n", "colunas", "dpi", "pipeline ms", "impressora ms",
                "pipeline%", "gfa ms", "memcpy ms", "gfa/mem");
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
            std::printf("%-10d %4d %12.2f %12.1f %8.2f%% %12.3f %12.3f %7.1fx\n", columns, dpi, pipeline * 1e3,
                        printer * 1e3, 100.0 * pipeline / printer, encode * 1e3, copying * 1e3, encode / copying);
        }
    }
    std::printf("\nMetas: pipeline <= 5%% do tempo de impressão a 305 dpi; codificador <= 4x memcpy.\n");

    // Z64 against hex: bytes on the wire, the time the compression adds, and
    // how long each program takes over a 9600-baud serial line (10 bits a byte).
    std::printf("\n%-10s %4s %10s %10s %8s %10s %10s %9s %9s\n", "colunas", "dpi", "hex bytes", "z64 bytes",
                "z64/hex", "hex ms", "z64 ms", "hex 9600", "z64 9600");
    for (const int columns : {1, 4}) {
        LabelScene scene;
        scene.load_document(reference_label(columns));
        for (const int dpi : {203, 305}) {
            const QImage row = compose_full_label_row(scene, dpi);
            QByteArray hex, z64;
            const double hex_time = median_seconds(runs, [&] { hex = build_zpl_program(row, 1); });
            const double z64_time =
                median_seconds(runs, [&] { z64 = build_zpl_program(row, 1, ZplBitmapEncoding::Z64); });
            std::printf("%-10d %4d %10lld %10lld %7.1f%% %10.3f %10.3f %8.1fs %8.1fs\n", columns, dpi,
                        static_cast<long long>(hex.size()), static_cast<long long>(z64.size()),
                        100.0 * double(z64.size()) / double(hex.size()), hex_time * 1e3, z64_time * 1e3,
                        double(hex.size()) * 10 / 9600, double(z64.size()) * 10 / 9600);
        }
    }
    return 0;
}
