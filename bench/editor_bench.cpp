// norvix-bench-editor: the window's side of large designs: opening one onto
// the canvas (building its items) with its first render, against loading and
// dumping the same file with a C JSON library; and editing 5,000 items: a
// press that changes nothing, the unsaved-changes check, one undo.
#include "bench_support.h"
#include "editor/base_design_item.h"
#include "editor/canvas_view.h"
#include "editor/design_records.h"
#include "editor/label_rasterizer.h"
#include "editor/label_scene.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainterPath>

#include <cstdio>

using namespace bench;

namespace {

// Run as a child (--first-open N): the first opening of the large design in
// this process, as the window opens a file onto the canvas (its items
// built), rendering the row at 203 dpi.
int print_first_opening_on_canvas(int count)
{
    return print_first_opening(
        large_project(count),
        [](const Document &document) {
            auto canvas = std::make_unique<LabelScene>();
            canvas->load_document(document);
            return canvas;
        },
        [](LabelScene &canvas) { (void)compose_full_label_row(canvas, 203); });
}

void large_designs_on_canvas()
{
    std::printf("Abrir no canvas (os itens montados), cada abertura num processo novo (medianas de 5; a razão "
                "mín/mediana/máx); a renderização seguinte no mesmo processo:\n%-6s %10s %8s %9s %14s %11s %22s\n",
                "itens", "json C ms", "ler ms", "montar ms", "1a render. ms", "render. ms", "(abrir+1a)/json");
    for (const int count : {1000, 5000}) {
        const QByteArray text = large_project(count);
        const FirstOpenings t = first_openings(text, {QStringLiteral("--first-open"), QString::number(count)});
        if (!t.measured)
            std::fprintf(stderr, "aviso: a abertura de %d itens não foi medida\n", count);
        LabelScene canvas;
        canvas.load_document(ProjectIO::parse(text));
        (void)compose_full_label_row(canvas, 203);
        const double warm = median_seconds(5, [&] { (void)compose_full_label_row(canvas, 203); });
        std::printf("%-6d %10.1f %8.1f %9.1f %14.1f %11.1f %22s\n", count, t.c_json * 1e3, t.parse.median * 1e3,
                    t.build.median * 1e3, t.first.median * 1e3, warm * 1e3, spread_x(t.ratio).constData());
    }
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
    const Spread press = spread_seconds(15, click);
    // As the window does it: the design against the one last saved.
    const DesignRecords saved = canvas.scene_obj->records();
    bool dirty = false;
    const Spread check = spread_seconds(15, [&] { dirty = !canvas.scene_obj->records().same_text(saved); });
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
    const Spread undo = spread_of(undos);
    std::printf("\nEdição com %d itens:        mín.  mediana     máx.\n", COUNT);
    const auto line = [](const char *what, const Spread &s, const char *goal) {
        // Padded by characters, not bytes: the names hold accented letters.
        const int pad = std::max(0, 20 - int(QString::fromUtf8(what).size()));
        std::printf("  %s%*s %8.2f %8.2f %8.2f ms (meta <= %s)\n", what, pad, "", s.min * 1e3, s.median * 1e3, s.max * 1e3, goal);
    };
    line("clique que nada muda", press, "2 ms");
    line("texto de alterações", check, "5 ms");
    line("um desfazer", undo, "100 ms");
}

// The canvas showing 1,000 items, painted as the window paints it: one
// frame of a drag (a pointer move and the repaint), an undo of the drag with
// its repaint, and selecting every item (as a rubber band over the sheet
// does) with its repaint.
void window_with_many_items()
{
    constexpr int COUNT = 1000;
    CanvasView canvas;
    canvas.resize(1100, 800);
    canvas.load_document(ProjectIO::parse(large_project(COUNT)));
    canvas.show();
    const auto repaint = [&] { (void)canvas.viewport()->grab(); };
    repaint();
    const auto send = [&](QEvent::Type type, const QPoint &where, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, where, canvas.viewport()->mapToGlobal(where), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas.viewport(), &event);
    };
    // Five drags of three frames each, every one undone with its repaint.
    std::vector<double> frames, undos;
    for (int drag = 0; drag < 5; ++drag) {
        // An undo may rebuild the items: the one dragged is looked up again.
        const BaseDesignItem *target = canvas.design_items().first();
        QPoint at = canvas.mapFromScene(target->sceneBoundingRect().center());
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        for (int step = 0; step < 3; ++step) {
            at += QPoint(3, 1);
            QElapsedTimer timer;
            timer.start();
            send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            repaint();
            frames.push_back(timer.nsecsElapsed() / 1e9);
        }
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        repaint();
        QElapsedTimer timer;
        timer.start();
        canvas.undo();
        repaint();
        undos.push_back(timer.nsecsElapsed() / 1e9);
    }
    const Spread drag = spread_of(frames);
    const Spread undo = spread_of(undos);
    const Spread select_all = spread_seconds(5, [&] {
        // As a rubber band over the whole sheet selects.
        canvas.scene_obj->clearSelection();
        QPainterPath everything;
        everything.addRect(canvas.scene_obj->sceneRect());
        canvas.scene_obj->setSelectionArea(everything);
        repaint();
    });
    std::printf("\nJanela com %d itens:            mín.  mediana     máx.\n", COUNT);
    std::printf("  quadro de arrastar     %8.2f %8.2f %8.2f ms (meta <= 33 ms)\n", drag.min * 1e3, drag.median * 1e3,
                drag.max * 1e3);
    std::printf("  desfazer e pintar      %8.2f %8.2f %8.2f ms (meta <= 50 ms)\n", undo.min * 1e3, undo.median * 1e3,
                undo.max * 1e3);
    std::printf("  selecionar tudo        %8.2f %8.2f %8.2f ms (meta <= 33 ms)\n", select_all.min * 1e3, select_all.median * 1e3,
                select_all.max * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--first-open")
        return print_first_opening_on_canvas(QByteArray(argv[2]).toInt());
    large_designs_on_canvas();
    editing_large_design();
    window_with_many_items();
    return 0;
}
