#include "base/units.h"
#include "rules/content_arrangement.h"
#include "rules/label_check.h"

#include <QtTest>

using content_arrangement::Block;

Q_DECLARE_METATYPE(QList<Block>)
Q_DECLARE_METATYPE(LabelConfig)

namespace {

LabelConfig label(double width_mm, double height_mm, double seam_mm = 0.0, bool duplex = false)
{
    LabelConfig config;
    config.width_mm = width_mm;
    config.height_mm = height_mm;
    config.seam_margin_mm = seam_mm;
    config.duplex_mode = duplex;
    return config;
}

} // namespace

class TestContentArrangement : public QObject {
    Q_OBJECT

private slots:
    // Blocks end one below the other in their number's order, centred across
    // the face, with equal gaps above, between and below them, under the seam band.
    void blocks_are_stacked_evenly_data()
    {
        QTest::addColumn<LabelConfig>("config");
        QTest::addColumn<QList<Block>>("blocks");
        const double u = MM_TO_PX;
        QTest::newRow("no seam") << label(40, 60) << QList<Block>{{QRectF(0, 150, 80, 20), 2}, {QRectF(30, 10, 60, 30), 1}};
        QTest::newRow("seam band") << label(
            40, 60, 8) << QList<Block>{{QRectF(5, 5, 100, 12), 3}, {QRectF(5, 40, 50, 12), 1}, {QRectF(5, 90, 70, 40), 2}};
        QTest::newRow("same number keeps its order")
            << label(40, 60) << QList<Block>{{QRectF(0, 120, 40, 10), 1}, {QRectF(0, 20, 40, 10), 1}};
        QTest::newRow("duplex back face") << label(40, 80, 5, true)
                                          << QList<Block>{{QRectF(40 * u + 12 * u + 10, 20, 40, 10), 2},
                                                          {QRectF(40 * u + 12 * u + 10, 60, 40, 10), 1}};
    }

    void blocks_are_stacked_evenly()
    {
        QFETCH(LabelConfig, config);
        QFETCH(QList<Block>, blocks);
        const content_arrangement::Arrangement result = content_arrangement::arrange(config, blocks);
        QVERIFY(result.problem.isEmpty());
        QCOMPARE(result.moves.size(), blocks.size());
        QList<int> order;
        for (int i = 0; i < blocks.size(); ++i)
            order << i;
        QList<QRectF> placed;
        for (int i = 0; i < blocks.size(); ++i)
            placed << blocks[i].rect.translated(result.moves[i]);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return blocks[a].sequence != blocks[b].sequence ? blocks[a].sequence < blocks[b].sequence
                                                            : blocks[a].rect.top() < blocks[b].rect.top();
        });
        const QList<QRectF> faces = label_check::face_rects(config);
        const QRectF face = faces.last().contains(placed[0].center()) ? faces.last() : faces.first();
        double top = face.top();
        double bottom = face.bottom();
        for (const QRectF &band : label_check::seam_bands(config)) {
            if (!face.intersects(band))
                continue;
            if (band.top() <= face.top())
                top = band.bottom();
            else
                bottom = band.top();
        }
        QList<double> gaps;
        double edge = top;
        for (int i : order) {
            QVERIFY(qAbs(placed[i].center().x() - face.center().x()) < 1e-9);
            gaps << placed[i].top() - edge;
            edge = placed[i].bottom();
        }
        gaps << bottom - edge;
        for (double gap : gaps) {
            QVERIFY(gap > 0);
            QVERIFY2(qAbs(gap - gaps.first()) < 1e-9, qPrintable(QString::number(gap)));
        }
    }

    // What does not fit is said and nothing moves; blocks already in place move no more.
    void nothing_moves_when_a_block_does_not_fit()
    {
        const LabelConfig config = label(30, 20, 5);
        const auto tall = content_arrangement::arrange(config, {{QRectF(0, 30, 60, 40), 1}, {QRectF(0, 0, 60, 40), 2}});
        QVERIFY(tall.moves.isEmpty());
        QVERIFY(tall.problem.contains(QStringLiteral("não cabem")));
        const auto wide = content_arrangement::arrange(config, {{QRectF(0, 30, 30 * MM_TO_PX + 1, 10), 1}});
        QVERIFY(wide.moves.isEmpty());
        QVERIFY(wide.problem.contains(QStringLiteral("mais largo")));

        const auto first = content_arrangement::arrange(label(40, 60), {{QRectF(3, 50, 80, 20), 1}});
        QCOMPARE(first.moves.size(), 1);
        const auto again = content_arrangement::arrange(label(40, 60), {{QRectF(3, 50, 80, 20).translated(first.moves[0]), 1}});
        QVERIFY(again.moves.isEmpty());
        QVERIFY(again.problem.isEmpty());
    }
};

QTEST_MAIN(TestContentArrangement)
#include "test_content_arrangement.moc"
