#include "start_bench.h"

#include "bench_support.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace bench;

namespace {

constexpr int RUNS = 15;

// Seconds from starting `program` to its exit, or a negative number when it
// could not run or did not succeed.
double run_seconds(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

void process_start()
{
    const QString anchor = QStringLiteral(NORVIX_BENCH_ANCHOR);
    const QString cli = QStringLiteral(NORVIX_BENCH_CLI);
    const QString model = QStringLiteral(NORVIX_BENCH_MODELS_DIR "/aurora_camiseta_basica.nvx");
    QTemporaryDir folder;
    const QStringList anchor_arguments{folder.filePath(QStringLiteral("anchor.txt"))};
    const QStringList cli_arguments{model, QStringLiteral("-o"), folder.filePath(QStringLiteral("label.zpl"))};

    std::printf("\nInício do processo: norvix-zpl gravando %s contra o programa Qt mínimo (offscreen, uma fonte, um "
                "arquivo), mín/mediana/máx de %d execuções alternadas:\n",
                qPrintable(QFileInfo(model).fileName()), RUNS);
    // One run of each first, so that both start from files already read.
    if (run_seconds(anchor, anchor_arguments) < 0 || run_seconds(cli, cli_arguments) < 0) {
        std::printf("aviso: %s ou %s não rodou\n", qPrintable(anchor), qPrintable(cli));
        return;
    }
    std::vector<double> anchor_times, cli_times;
    for (int i = 0; i < RUNS; ++i) {
        anchor_times.push_back(run_seconds(anchor, anchor_arguments));
        cli_times.push_back(run_seconds(cli, cli_arguments));
    }
    const Spread bare = spread_of(anchor_times);
    const Spread zpl = spread_of(cli_times);
    std::printf("%-22s %24s\n", "programa", "ms");
    std::printf("%-22s %24s\n", "norvix-bench-anchor", spread_ms(bare).constData());
    std::printf("%-22s %24s\n", "norvix-zpl", spread_ms(zpl).constData());
    std::printf("norvix-zpl / mínimo: %.2fx (medianas), %.2fx (mínimos)\n", zpl.median / bare.median, zpl.min / bare.min);
    std::printf("Meta: norvix-zpl <= 1,2x o programa Qt mínimo.\n");
}
