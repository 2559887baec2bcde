#include "order_bench.h"

#include "bench_support.h"
#include "model/data_fields.h"
#include "output/order_table.h"
#include "output/production_order.h"
#include "render/label_renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>

using namespace bench;
using namespace production_order;

namespace {

constexpr int DPI = 203;

// A store model with its lot and reference written as fields, beside its content.
Document order_design()
{
    Document design = ProjectIO::load(QStringLiteral(NORVIX_BENCH_MODELS_DIR "/aurora_camiseta_basica.nvx"));
    design.items.insert(
        design.items.begin(),
        record({{"type", "text"}, {"x", 12.0}, {"y", 6.0}, {"text", "REF {{REF}} LOTE {{LOTE}}"}, {"font_size", 7}}));
    return design;
}

// `rows` rows that differ in their reference and lot number, one label each.
OrderTable order_table(int rows)
{
    QByteArray csv = "REF;LOTE\n";
    for (int i = 0; i < rows; ++i)
        csv += "CAM-" + QByteArray::number(1000 + i % 97) + ";L" + QByteArray::number(230000 + i) + "\n";
    return *parse_order_table(csv);
}

qsizetype program_bytes(const Document &design, const OrderTable &table, const OrderPlan &plan, const OrderJob &job)
{
    qsizetype bytes = 0;
    write_order_zpl(design, table, plan, job, [&bytes](const QByteArray &piece) {
        bytes += piece.size();
        return true;
    });
    return bytes;
}

} // namespace

int print_order_peak(int rows)
{
    const Document design = order_design();
    const OrderTable table = order_table(rows);
    OrderJob job;
    job.dpi = DPI;
    (void)program_bytes(design, table, plan_order(design.config, table), job);
    std::printf("%.1f\n", peak_rss_mib());
    return 0;
}

void production_orders()
{
    const Document design = order_design();
    const int rows = 1000;
    const OrderTable table = order_table(rows);
    const OrderPlan plan = plan_order(design.config, table);
    std::printf("\nLote de %d linhas (referência e lote diferentes, %d dpi), aurora_camiseta_basica.nvx:\n", rows, DPI);
    std::printf("%-6s %14s %14s %9s\n", "dados", "gráfico bytes", "inteiras bytes", "gráf/int");
    for (const ZplBitmapEncoding encoding : {ZplBitmapEncoding::Hex, ZplBitmapEncoding::Z64}) {
        OrderJob job;
        job.dpi = DPI;
        job.encoding = encoding;
        const qsizetype stored = program_bytes(design, table, plan, job);
        job.full_formats = true;
        const qsizetype full = program_bytes(design, table, plan, job);
        std::printf("%-6s %14lld %14lld %8.1f%%\n", encoding == ZplBitmapEncoding::Hex ? "hex" : "z64",
                    static_cast<long long>(stored), static_cast<long long>(full), 100.0 * double(stored) / double(full));
    }
    std::printf("Meta: o programa com o gráfico guardado <= 5%% dos bytes de %d formatos inteiros.\n", rows);

    // Building the job against rendering each row's label from its filled design.
    OrderJob job;
    job.dpi = DPI;
    const Spread build = spread_seconds(5, [&] { (void)program_bytes(design, table, plan, job); });
    const Spread render = spread_seconds(5, [&] {
        for (const OrderEntry &entry : plan.entries)
            (void)LabelRenderer(fill_design(design, table, table.rows[std::size_t(entry.row)])).label_image(DPI);
    });
    std::printf("\n%-34s %22s\n%-34s %22s\n%-34s %21.2fx\n", "montar o programa ms", spread_ms(build).constData(),
                "renderizar uma etiqueta por linha ms", spread_ms(render).constData(), "montar/renderizar",
                build.median / render.median);
    std::printf("Meta: montar <= 2x renderizar uma etiqueta por linha.\n");

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--order-peak"), QStringLiteral("10000")});
    child.waitForFinished(-1);
    std::printf("\nPico de memória, lote de 10.000 linhas: %s MiB (meta <= 200 MiB)\n",
                child.readAllStandardOutput().trimmed().constData());
}
