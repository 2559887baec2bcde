#pragma once

// What the benchmark programs share: timing, the large generated designs,
// cJSON's round trip as the anchor for opening them, and the peak memory.
#include "model/document.h"
#include "model/project_io.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

inline Record record(std::initializer_list<std::pair<const char *, Record>> members)
{
    Record r = Record::object();
    for (const auto &member : members)
        r[member.first] = member.second;
    return r;
}

// The seconds each of `runs` calls took.
inline std::vector<double> timings(int runs, const std::function<void()> &work)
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

// The fastest, the median and the slowest of measured times, in seconds.
struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread_of(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back()};
}

inline Spread spread_seconds(int runs, const std::function<void()> &work) { return spread_of(timings(runs, work)); }

// Median seconds of `runs` calls.
inline double median_seconds(int runs, const std::function<void()> &work) { return spread_seconds(runs, work).median; }

// "min/median/max" in milliseconds.
inline QByteArray spread_ms(const Spread &s)
{
    return QByteArray::number(s.min * 1e3, 'f', 3) + '/' + QByteArray::number(s.median * 1e3, 'f', 3) + '/'
           + QByteArray::number(s.max * 1e3, 'f', 3);
}

// "min/median/max" of ratios, with a final "x".
inline QByteArray spread_x(const Spread &s)
{
    return QByteArray::number(s.min, 'f', 2) + '/' + QByteArray::number(s.median, 'f', 2) + '/' + QByteArray::number(s.max, 'f', 2)
           + 'x';
}

enum class Kinds { Mixed, Texts, Frames, Barcodes, QRCodes };

// A design of `count` items on a 100 × 60 mm label: texts, frames, barcodes
// and QR codes in equal shares (or of one kind only), each with its own
// content, spread over the face.
inline QByteArray large_project(int count, Kinds kinds = Kinds::Mixed)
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
inline void c_json_round_trip(const QByteArray &text)
{
    cJSON *root = cJSON_ParseWithLength(text.constData(), size_t(text.size()));
    char *dumped = cJSON_Print(root);
    volatile char sink = dumped ? dumped[0] : 0;
    (void)sink;
    cJSON_free(dumped);
    cJSON_Delete(root);
}

// The process's peak resident memory so far, in MiB (Linux; 0 elsewhere).
inline double peak_rss_mib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0.0;
}

// The child's side of a first opening (see first_openings): opens `text` as
// a program opens a file, with `open` making what draws the document
// (returned by pointer) and `render` rendering it, and prints the seconds
// of reading, building and the first render, then the peak memory in MiB.
template <typename Open, typename Render> int print_first_opening(const QByteArray &text, Open open, Render render)
{
    QElapsedTimer timer;
    timer.start();
    const Document document = ProjectIO::parse(text);
    const double parse = timer.nsecsElapsed() / 1e9;
    timer.restart();
    const auto opened = open(document);
    const double build = timer.nsecsElapsed() / 1e9;
    timer.restart();
    render(*opened);
    const double first = timer.nsecsElapsed() / 1e9;
    std::printf("%.9f %.9f %.9f %.1f\n", parse, build, first, peak_rss_mib());
    return 0;
}

struct FirstOpenings {
    double c_json = 0.0;           // load and dump with cJSON, median
    Spread parse, build, first;    // reading, building, the first render
    Spread ratio;                  // (reading + building + first render) / cJSON
    double peak = 0.0;             // the largest peak memory of the openings, MiB
    bool measured = false;
};

// Five first openings of `text`, each in a process of its own (this program
// run again with `child_arguments`, which calls print_first_opening): a
// process that has opened nothing before keeps no filled barcode text,
// encoded QR code or glyph from an earlier opening, as a user's opening of a
// file finds it. cJSON's round trip of the same text is the anchor.
inline FirstOpenings first_openings(const QByteArray &text, const QStringList &child_arguments)
{
    FirstOpenings result;
    result.c_json = median_seconds(5, [&] { c_json_round_trip(text); });
    std::vector<double> parses, builds, firsts, ratios, peaks;
    for (int run = 0; run < 5; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), child_arguments);
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 4)
            return result;
        parses.push_back(figures[0].toDouble());
        builds.push_back(figures[1].toDouble());
        firsts.push_back(figures[2].toDouble());
        peaks.push_back(figures[3].toDouble());
        ratios.push_back((parses.back() + builds.back() + firsts.back()) / result.c_json);
    }
    result.parse = spread_of(parses);
    result.build = spread_of(builds);
    result.first = spread_of(firsts);
    result.ratio = spread_of(ratios);
    result.peak = spread_of(peaks).max;
    result.measured = true;
    return result;
}

} // namespace bench
