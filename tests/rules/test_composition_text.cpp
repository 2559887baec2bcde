// The text rules of the composition and grade assistants, as tables.
#include "rules/composition_text.h"
#include "rules/grade_text.h"

#include <QtTest>

using composition_text::CompositionRow;

namespace {

// Rows written as "percent|material", in display order.
std::vector<CompositionRow> rows_from(const QStringList &encoded)
{
    std::vector<CompositionRow> rows;
    for (const QString &entry : encoded) {
        const int bar = entry.indexOf(QLatin1Char('|'));
        rows.push_back({entry.left(bar).toDouble(), entry.mid(bar + 1)});
    }
    return rows;
}

QStringList encoded(const std::vector<CompositionRow> &rows)
{
    QStringList result;
    for (const CompositionRow &row : rows)
        result.append(QString::number(row.percent) + QLatin1Char('|') + row.material);
    return result;
}

} // namespace

class TestCompositionText : public QObject {
    Q_OBJECT

private slots:
    void format_percent_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole hundred") << 100.0 << "100";
        QTest::newRow("whole number") << 45.0 << "45";
        QTest::newRow("nearly whole") << 45.0004 << "45";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("one decimal") << 12.5 << "12,5";
        QTest::newRow("two decimals") << 33.33 << "33,33";
        QTest::newRow("trailing zero dropped") << 12.50 << "12,5";
        QTest::newRow("smallest step") << 0.01 << "0,01";
        QTest::newRow("just under a hundred") << 99.99 << "99,99";
    }

    void format_percent()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(composition_text::_format_percent(value), text);
    }

    void normalize_material_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("lower case with accent") << "algodão"
                                                << "ALGODÃO";
        QTest::newRow("inner run of spaces") << "  algodão  penteado "
                                             << "ALGODÃO PENTEADO";
        QTest::newRow("tabs and line breaks") << "\tpoli\t\téster\n"
                                              << "POLI ÉSTER";
        QTest::newRow("cedilla") << "fibra de açaí"
                                 << "FIBRA DE AÇAÍ";
        QTest::newRow("sharp s becomes two letters") << "straße"
                                                     << "STRASSE";
        QTest::newRow("blank") << "   "
                               << "";
    }

    void normalize_material()
    {
        QFETCH(QString, material);
        QFETCH(QString, normalised);
        QCOMPARE(composition_text::_normalize_material(material), normalised);
    }

    void composed_text_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("legend");
        QTest::addColumn<QString>("text");
        QTest::newRow("default row with legend") << QStringList{"100|ALGODÃO"} << true << "COMPOSIÇÃO:\n100% ALGODÃO";
        QTest::newRow("largest first, materials normalised")
            << QStringList{"30|poliéster", "70|algodão  penteado"} << true << "COMPOSIÇÃO:\n70% ALGODÃO PENTEADO\n30% POLIÉSTER";
        QTest::newRow("equal shares keep display order") << QStringList{"50|seda", "50|linho"} << false << "50% SEDA\n50% LINHO";
        QTest::newRow("equal shares, other order") << QStringList{"50|linho", "50|seda"} << false << "50% LINHO\n50% SEDA";
        QTest::newRow("thirds with one larger share") << QStringList{"33.33|viscose", "33.33|modal", "33.34|liocel"} << false
                                                      << "33,34% LIOCEL\n33,33% VISCOSE\n33,33% MODAL";
        QTest::newRow("zero percent: material alone, last")
            << QStringList{"0|elastano", "95|algodão", "5|poliéster"} << false << "95% ALGODÃO\n5% POLIÉSTER\nELASTANO";
        QTest::newRow("empty material left out") << QStringList{"60|  ", "40|seda"} << true << "COMPOSIÇÃO:\n40% SEDA";
        QTest::newRow("decimal share") << QStringList{"54.5|viscose", "45.5|algodão"} << false << "54,5% VISCOSE\n45,5% ALGODÃO";
        QTest::newRow("a share that rounds to zero") << QStringList{"0.004|lã", "100|seda"} << false << "100% SEDA\nLÃ";
        QTest::newRow("no material, no legend") << QStringList{"100|", "0| "} << false << "";
        QTest::newRow("no material, legend only") << QStringList{"100|"} << true << "COMPOSIÇÃO:";
    }

    void composed_text()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, legend);
        QFETCH(QString, text);
        QCOMPARE(composition_text::composed_text(rows_from(rows), legend), text);
    }

    void acceptance_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("row");
        QTest::newRow("one full row") << QStringList{"100|algodão"} << "" << -1;
        QTest::newRow("thirds short by one hundredth")
            << QStringList{"33.33|a", "33.33|b", "33.33|c"}
            << "A composição precisa totalizar 100%. Total atual: 99,99%.\nFaltam 0,01% para completar 100%." << -1;
        QTest::newRow("thirds completed") << QStringList{"33.33|a", "33.33|b", "33.34|c"} << "" << -1;
        QTest::newRow("over by ten") << QStringList{"60|a", "50|b"}
                                     << "A composição precisa totalizar 100%. Total atual: 110%.\nO total passou 10% de 100%."
                                     << -1;
        QTest::newRow("short with a decimal")
            << QStringList{"40|seda", "47.5|linho"}
            << "A composição precisa totalizar 100%. Total atual: 87,5%.\nFaltam 12,5% para completar 100%." << -1;
        QTest::newRow("a share without material is refused, naming its row")
            << QStringList{"60|algodão", "40|  "} << "A linha 2 tem 40% e nenhum material. Informe o material ou remova a linha."
            << 1;
        QTest::newRow("the first such row is named, before the total")
            << QStringList{"60|", "33.5|", "100|seda"}
            << "A linha 1 tem 60% e nenhum material. Informe o material ou remova a linha." << 0;
        QTest::newRow("an empty row at 0 % is harmless") << QStringList{"100|seda", "0|"} << "" << -1;
        QTest::newRow("a share that rounds to 0 is an empty row") << QStringList{"100|seda", "0.004|"} << "" << -1;
        QTest::newRow("the same fibre twice, spelt differently")
            << QStringList{"50|algodão", "30|seda", "20| Algodao "}
            << "O material ALGODÃO aparece nas linhas 1 e 3. Junte os percentuais em uma só linha." << 2;
        QTest::newRow("the same material at 0 % twice")
            << QStringList{"100|seda", "0|elastano", "0|ELASTANO"}
            << "O material ELASTANO aparece nas linhas 2 e 3. Junte os percentuais em uma só linha." << 2;
        QTest::newRow("inner spacing does not make another material")
            << QStringList{"50|algodão  penteado", "50|ALGODÃO\tPENTEADO"}
            << "O material ALGODÃO PENTEADO aparece nas linhas 1 e 2. Junte os percentuais em uma só linha." << 1;
        QTest::newRow("no material at all") << QStringList{"100|", "0|  "}
                                            << "Informe ao menos um material para inserir a composição." << -1;
        QTest::newRow("no rows") << QStringList{} << "Informe ao menos um material para inserir a composição." << -1;
        QTest::newRow("longer than a label's text")
            << QStringList{"60|" + QString(5000, QLatin1Char('a')), "40|" + QString(5000, QLatin1Char('b'))}
            << "A composição tem 10.021 caracteres, e o texto de uma etiqueta pode ter no máximo 10.000. "
               "Encurte os materiais."
            << -1;
        // 9,983 characters of material, "100% " and the legend line make exactly 10,000.
        QTest::newRow("exactly a label's text") << QStringList{"100|" + QString(9983, QLatin1Char('a'))} << "" << -1;
        QTest::newRow("upper-casing lengthens the text")
            << QStringList{"100|" + QString(5000, QChar(0x00DF))}
            << "A composição tem 10.017 caracteres, e o texto de uma etiqueta pode ter no máximo 10.000. "
               "Encurte os materiais."
            << -1;
    }

    void acceptance()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, problem);
        QFETCH(int, row);
        const auto found = composition_text::acceptance_problem(rows_from(rows), true);
        QCOMPARE(found ? found->message : QString(), problem);
        QCOMPARE(found ? found->row.value_or(-1) : -1, row);
    }

    void remaining_percent_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("remaining");
        QTest::newRow("no rows") << QStringList{} << 100.0;
        QTest::newRow("one row") << QStringList{"60|a"} << 40.0;
        QTest::newRow("rows without material count") << QStringList{"60|a", "15|"} << 25.0;
        QTest::newRow("two thirds") << QStringList{"33.33|a", "33.33|b"} << 33.34;
        QTest::newRow("never below zero") << QStringList{"60|a", "50|b"} << 0.0;
    }

    void remaining_percent()
    {
        QFETCH(QStringList, rows);
        QFETCH(double, remaining);
        QCOMPARE(composition_text::remaining_percent(rows_from(rows)), remaining);
    }

    void parse_initial_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("legend");
        QTest::newRow("both decimal marks") << "Composição:\n45,5 % Algodão\n54.5% Viscose"
                                            << QStringList{"45.5|ALGODÃO", "54.5|VISCOSE"} << true;
        QTest::newRow("percent alone is a material") << "50%" << QStringList{"0|50%"} << false;
        QTest::newRow("legend and row on one line")
            << "COMPOSIÇÃO: 100% ALGODÃO" << QStringList{"0|COMPOSIÇÃO: 100% ALGODÃO"} << false;
        QTest::newRow("legend without accent, CR LF, no space before material")
            << "composicao\r\n100%algodão" << QStringList{"100|ALGODÃO"} << true;
        QTest::newRow("odd spacing and tabs") << "\n\n  composição  \n 70 %  algodão   penteado  \n\t30%\tpoliéster\t"
                                              << QStringList{"70|ALGODÃO PENTEADO", "30|POLIÉSTER"} << true;
        QTest::newRow("legend in the middle is skipped")
            << "60% seda\nCOMPOSIÇÃO:\n40% linho" << QStringList{"60|SEDA", "40|LINHO"} << false;
        QTest::newRow("above a hundred kept for the field to limit") << "120% ALGODÃO" << QStringList{"120|ALGODÃO"} << false;
        QTest::newRow("more than two decimals kept for the field to round")
            << "33,333% SEDA" << QStringList{"33.333|SEDA"} << false;
        QTest::newRow("material without percentage") << "elastano" << QStringList{"0|ELASTANO"} << false;
        QTest::newRow("material before percentage") << "ALGODÃO 100%" << QStringList{"0|ALGODÃO 100%"} << false;
        QTest::newRow("two decimal marks") << "1.5.3% X" << QStringList{"0|1.5.3% X"} << false;
        QTest::newRow("negative sign is not a number") << "-5% X" << QStringList{"0|-5% X"} << false;
        QTest::newRow("empty") << "" << QStringList{} << false;
        QTest::newRow("blank lines only") << "  \n\t\n" << QStringList{} << false;
        QTest::newRow("legends only") << "COMPOSIÇÃO:\nComposicao" << QStringList{} << true;
        QTest::newRow("legend with a space before the colon is text")
            << "COMPOSIÇÃO :\n100% SEDA" << QStringList{"0|COMPOSIÇÃO :", "100|SEDA"} << false;
    }

    void parse_initial_text()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(bool, legend);
        QCOMPARE(encoded(composition_text::_parse_initial_text(text)), rows);
        QCOMPARE(composition_text::_text_has_composition_legend(text), legend);
    }

    void read_back_and_composed_again_puts_the_largest_first()
    {
        const QString typed = QStringLiteral("Composição:\n45,5 % Algodão\n54.5% Viscose");
        const auto rows = composition_text::_parse_initial_text(typed);
        QCOMPARE(composition_text::composed_text(rows, composition_text::_text_has_composition_legend(typed)),
                 QStringLiteral("COMPOSIÇÃO:\n54,5% VISCOSE\n45,5% ALGODÃO"));
    }

    void hundreds_of_lines_are_read_in_order()
    {
        QStringList lines;
        for (int i = 0; i < 600; ++i)
            lines.append(i % 3 == 0 ? QStringLiteral("  %1,25 %\tfibra %1 ").arg(i % 150) : QStringLiteral("linha %1").arg(i));
        const auto rows = composition_text::_parse_initial_text(lines.join(QLatin1Char('\n')));
        QCOMPARE(rows.size(), std::size_t(600));
        QCOMPARE(rows[3].percent, 3.25);
        QCOMPARE(rows[3].material, QStringLiteral("FIBRA 3"));
        QCOMPARE(rows[599].material, QStringLiteral("LINHA 599"));
    }

    void fibre_names_are_written_as_they_compose()
    {
        QVERIFY(composition_text::FIBRE_NAMES.contains(QStringLiteral("ALGODÃO")));
        for (const QString &name : composition_text::FIBRE_NAMES)
            QCOMPARE(composition_text::_normalize_material(name), name);
        QCOMPARE(QSet<QString>(composition_text::FIBRE_NAMES.begin(), composition_text::FIBRE_NAMES.end()).size(),
                 composition_text::FIBRE_NAMES.size());
    }

    void folding_for_matching_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("no accent, lower case") << "algodao"
                                               << "ALGODÃO";
        QTest::newRow("acute accent") << "Poliester"
                                      << "POLIÉSTER";
        QTest::newRow("tilde on a short word") << "la"
                                               << "LÃ";
        QTest::newRow("circumflex") << "canhamo"
                                    << "CÂNHAMO";
    }

    void folding_for_matching()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(composition_text::folded_for_matching(typed), composition_text::folded_for_matching(name));
    }

    void normalize_grade_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("grade");
        QTest::newRow("blanks around and inside") << " p p "
                                                  << "PP";
        QTest::newRow("spaced slash") << "10 / 12"
                                      << "10/12";
        QTest::newRow("tabs and line break around") << "\txg g \n"
                                                    << "XGG";
        QTest::newRow("letters and digits") << "eu 38"
                                            << "EU38";
        QTest::newRow("sharp s") << "ß"
                                 << "SS";
        QTest::newRow("tab inside") << "X\tG"
                                    << "XG";
        QTest::newRow("no-break and thin spaces inside") << QString::fromUtf8("P\u00a0P\u2009P") << "PPP";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << " \t "
                               << "";
    }

    void normalize_grade()
    {
        QFETCH(QString, value);
        QFETCH(QString, grade);
        QCOMPARE(grade_text::_normalize_grade(value), grade);
    }

    void saved_grades_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("standard, repeat and empty dropped") << QStringList{"PP", "36", "36", ""} << QStringList{"36"};
        QTest::newRow("repeats after normalising")
            << QStringList{" 36", "eu 38", "EU38", "m", "xg g"} << QStringList{"36", "EU38"};
        QTest::newRow("a tab makes no other size") << QStringList{"XG", "x\tg", "X\u00a0G"} << QStringList{"XG"};
        QTest::newRow("saved order kept") << QStringList{"50", "40", "44"} << QStringList{"50", "40", "44"};
        QTest::newRow("nothing stored") << QStringList{} << QStringList{};
    }

    void saved_grades()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, saved);
        QCOMPARE(grade_text::saved_grades_from(stored), saved);
    }
};

QTEST_APPLESS_MAIN(TestCompositionText)
#include "test_composition_text.moc"
