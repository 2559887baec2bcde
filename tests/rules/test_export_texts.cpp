// The content in Portuguese, Spanish and English: the fibre table, the
// composition written and read back in every choice of languages, the
// origin texts, the care instructions of every symbol file and the trade
// names of fibres.
#include "rules/care_instructions.h"
#include "rules/composition_text.h"
#include "rules/content_languages.h"
#include "rules/fibre_names.h"
#include "rules/origin_texts.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

using composition_text::CompositionRow;
using content_languages::Choice;
using content_languages::Language;

Q_DECLARE_METATYPE(Choice)

namespace {

const Language PT = Language::Portuguese;
const Language ES = Language::Spanish;
const Language EN = Language::English;

// The choices of languages an operator can make, each with both layouts.
QList<std::pair<QString, Choice>> every_choice()
{
    QList<std::pair<QString, Choice>> choices;
    const QList<std::pair<QString, QList<Language>>> languages{
        {"pt", {PT}}, {"pt+es", {PT, ES}}, {"pt+en", {PT, EN}}, {"pt+es+en", {PT, ES, EN}}};
    for (const auto &[name, list] : languages)
        for (bool per_line : {false, true})
            choices.append({name + (per_line ? " per line" : " shared"), Choice{list, per_line}});
    return choices;
}

QStringList encoded(const std::vector<CompositionRow> &rows)
{
    QStringList result;
    for (const CompositionRow &row : rows)
        result.append(QString::number(row.percent) + QLatin1Char('|') + row.material);
    return result;
}

std::vector<CompositionRow> rows_from(const QStringList &encoded_rows)
{
    std::vector<CompositionRow> rows;
    for (const QString &entry : encoded_rows) {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        rows.push_back({entry.left(bar).toDouble(), entry.mid(bar + 1)});
    }
    return rows;
}

} // namespace

class TestExportTexts : public QObject {
    Q_OBJECT

private slots:
    void fibre_table_names_every_fibre_once()
    {
        QCOMPARE(composition_text::FIBRE_NAMES, fibre_names::portuguese_names());
        for (const fibre_names::Fibre &fibre : fibre_names::fibres()) {
            for (Language language : content_languages::ALL_LANGUAGES) {
                const QString name = fibre.name(language);
                QVERIFY2(!name.isEmpty(), qPrintable(fibre.portuguese));
                QCOMPARE(composition_text::_normalize_material(name), name);
                // No name of one fibre is the name of another.
                QCOMPARE(fibre_names::find(name), &fibre);
                QVERIFY(fibre_names::languages_of(fibre, name).contains(language));
            }
        }
        QCOMPARE(fibre_names::find(QStringLiteral("  algodon ")), fibre_names::find(QStringLiteral("ALGODÃO")));
        QCOMPARE(fibre_names::find(QStringLiteral("ALGODÃO PENTEADO")), nullptr);
    }

    // Every fibre, beside another one, written in every choice and read back.
    void every_fibre_written_and_read_back_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("legend");
        QTest::addColumn<Choice>("choice");
        const QList<fibre_names::Fibre> &fibres = fibre_names::fibres();
        for (qsizetype i = 0; i < fibres.size(); ++i) {
            const QStringList rows{"70|" + fibres[i].portuguese, "30|" + fibres[(i + 7) % fibres.size()].portuguese};
            for (const auto &[name, choice] : every_choice())
                for (bool legend : {true, false})
                    QTest::addRow("%s, %s%s", qPrintable(fibres[i].portuguese), qPrintable(name), legend ? ", legend" : "")
                        << rows << legend << choice;
        }
    }

    void every_fibre_written_and_read_back()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, legend);
        QFETCH(Choice, choice);
        const QString text = composition_text::composed_text(rows_from(rows), legend, choice);
        // Read with the operator's languages, and with Portuguese alone in the settings.
        for (const Choice &preferred : {choice, Choice{}}) {
            const composition_text::ReadComposition read = composition_text::read_composition(text, preferred);
            QCOMPARE(encoded(read.rows), rows);
            QCOMPARE(read.legend, legend);
            QCOMPARE(composition_text::composed_text(read.rows, read.legend, read.choice), text);
            if (legend)
                QCOMPARE(read.choice.languages, choice.languages);
        }
        QCOMPARE(composition_text::read_composition(text, choice).choice.languages, choice.languages);
    }

    void composed_in_languages_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("legend");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("text");
        QTest::newRow("three languages sharing lines")
            << QStringList{"100|algodão"} << true << Choice{{PT, ES, EN}, false}
            << "COMPOSIÇÃO / COMPOSICIÓN / COMPOSITION:\n100% ALGODÃO / ALGODÓN / COTTON";
        QTest::newRow("a name spelt alike is written once")
            << QStringList{"30|poliéster", "70|algodão"} << true << Choice{{PT, ES}, false}
            << "COMPOSIÇÃO / COMPOSICIÓN:\n70% ALGODÃO / ALGODÓN\n30% POLIÉSTER";
        QTest::newRow("a fibre typed in Spanish is written in Portuguese first")
            << QStringList{"100|Algodón"} << false << Choice{{PT, EN}, false} << "100% ALGODÃO / COTTON";
        QTest::newRow("a material outside the table as typed")
            << QStringList{"95|algodão penteado", "5|elastano"} << false << Choice{{PT, ES, EN}, false}
            << "95% ALGODÃO PENTEADO\n5% ELASTANO / ELASTANE";
        QTest::newRow("one block per language with legends")
            << QStringList{"92|poliamida", "8|elastano"} << true << Choice{{PT, EN}, true}
            << "COMPOSIÇÃO:\n92% POLIAMIDA\n8% ELASTANO\nCOMPOSITION:\n92% POLYAMIDE\n8% ELASTANE";
        QTest::newRow("blocks without legend apart by a blank line")
            << QStringList{"100|lã"} << false << Choice{{PT, ES, EN}, true} << "100% LÃ\n\n100% LANA\n\n100% WOOL";
        QTest::newRow("a material typed in each language keeps its part per block")
            << QStringList{"100|algodão penteado / algodón peinado / combed cotton"} << false << Choice{{PT, ES, EN}, true}
            << "100% ALGODÃO PENTEADO\n\n100% ALGODÓN PEINADO\n\n100% COMBED COTTON";
        QTest::newRow("Portuguese alone as always")
            << QStringList{"100|algodón"} << true << Choice{{PT}, true} << "COMPOSIÇÃO:\n100% ALGODÓN";
        QTest::newRow("a material alone at 0 % in every language")
            << QStringList{"100|seda", "0|linho"} << false << Choice{{PT, ES, EN}, false}
            << "100% SEDA / SILK\nLINHO / LINO / LINEN";
    }

    void composed_in_languages()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, legend);
        QFETCH(Choice, choice);
        QFETCH(QString, text);
        QCOMPARE(composition_text::composed_text(rows_from(rows), legend, choice), text);
    }

    // Texts typed by hand, or written before the languages existed.
    void read_in_languages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<Language>>("languages");
        QTest::addColumn<bool>("per_line");
        QTest::newRow("Spanish legend by hand") << "Composição:\n100% algodão\nComposición:\n100% algodón"
                                                << QStringList{"100|ALGODÃO"} << QList<Language>{PT, ES} << true;
        QTest::newRow("English block before the Spanish one")
            << "COMPOSIÇÃO:\n100% SEDA\nCOMPOSITION:\n100% SILK\nCOMPOSICIÓN:\n100% SEDA" << QStringList{"100|SEDA"}
            << QList<Language>{PT, ES, EN} << true;
        QTest::newRow("shared lines without legend")
            << "60% algodão / cotton\n40% viscose" << QStringList{"60|ALGODÃO", "40|VISCOSE"} << QList<Language>{PT, EN} << false;
        QTest::newRow("blocks of other shares are one composition")
            << "60% ALGODÃO\n40% POLIÉSTER\n\n50% LINHO\n50% SEDA"
            << QStringList{"60|ALGODÃO", "40|POLIÉSTER", "50|LINHO", "50|SEDA"} << QList<Language>{PT} << false;
        QTest::newRow("names of two fibres on one line stay as typed")
            << "100% ALGODÃO / POLIÉSTER" << QStringList{"100|ALGODÃO / POLIÉSTER"} << QList<Language>{PT} << false;
        QTest::newRow("a Spanish block alone")
            << "COMPOSICIÓN:\n100% ALGODÓN" << QStringList{"100|ALGODÓN"} << QList<Language>{PT} << false;
    }

    void read_in_languages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(QList<Language>, languages);
        QFETCH(bool, per_line);
        const composition_text::ReadComposition read = composition_text::read_composition(text);
        QCOMPARE(encoded(read.rows), rows);
        QCOMPARE(read.choice.languages, languages);
        QCOMPARE(read.choice.one_per_line, per_line);
    }

    void language_blocks_name_their_language()
    {
        const auto blocks = composition_text::language_blocks(
            QStringLiteral("92% POLIAMIDA\n8% ELASTANO\n\n92% POLIAMIDA\n8% ELASTANO\n\n92% POLYAMIDE\n8% ELASTANE"));
        QCOMPARE(blocks.size(), std::size_t(3));
        QCOMPARE(blocks[0].language, std::optional<Language>(PT));
        QCOMPARE(blocks[2].language, std::optional<Language>(EN));
        QCOMPARE(blocks[2].lines, (QStringList{"92% POLYAMIDE", "8% ELASTANE"}));
    }

    void settings_codes_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QList<Language>>("languages");
        QTest::newRow("nothing stored") << QStringList{} << QList<Language>{PT};
        QTest::newRow("Portuguese is always first") << QStringList{"en", "es"} << QList<Language>{PT, ES, EN};
        QTest::newRow("unknown and repeated codes") << QStringList{"fr", "EN", "en", " pt "} << QList<Language>{PT, EN};
    }

    void settings_codes()
    {
        QFETCH(QStringList, codes);
        QFETCH(QList<Language>, languages);
        QCOMPARE(content_languages::from_codes(codes), languages);
        QCOMPARE(content_languages::from_codes(content_languages::codes_of(languages)), languages);
    }

    void origin_texts_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("text");
        QTest::newRow("made in Brazil, shared line")
            << "FEITO NO BRASIL" << Choice{{PT, ES, EN}, false} << "FEITO NO BRASIL / HECHO EN BRASIL / MADE IN BRAZIL";
        QTest::newRow("Brazilian industry, a line each") << "INDÚSTRIA BRASILEIRA" << Choice{{PT, ES, EN}, true}
                                                         << "INDÚSTRIA BRASILEIRA\nINDUSTRIA BRASILEÑA\nBRAZILIAN INDUSTRY";
        QTest::newRow("the operator's line break is kept")
            << "FABRICADO\nNO BRASIL" << Choice{{PT, EN}, false} << "FABRICADO\nNO BRASIL\nMADE IN BRAZIL";
        QTest::newRow("another country") << "FABRICADO NA CHINA" << Choice{{PT, ES}, false}
                                         << "FABRICADO NA CHINA / FABRICADO EN CHINA";
        QTest::newRow("chosen in English, written in Portuguese first")
            << "MADE IN PARAGUAY" << Choice{{PT, ES}, true} << "FEITO NO PARAGUAI\nHECHO EN PARAGUAY";
        QTest::newRow("Portuguese alone as it is") << "FEITO NO\nBRASIL" << Choice{} << "FEITO NO\nBRASIL";
        QTest::newRow("a text of the operator as it is")
            << "CONFECCIONADO EM SANTA CATARINA" << Choice{{PT, ES, EN}, false} << "CONFECCIONADO EM SANTA CATARINA";
    }

    void origin_texts()
    {
        QFETCH(QString, chosen);
        QFETCH(Choice, choice);
        QFETCH(QString, text);
        QCOMPARE(origin_texts::translated(chosen, choice), text);
    }

    // Every origin text, in every choice, reads back as its Portuguese text and its languages.
    void every_origin_text_read_back()
    {
        for (const origin_texts::OriginText &origin : origin_texts::origin_texts()) {
            for (const auto &[name, choice] : every_choice()) {
                const QString text = origin_texts::translated(origin.portuguese, choice);
                const origin_texts::ReadOrigin read = origin_texts::read_origin(text);
                QCOMPARE(read.portuguese, origin.portuguese);
                if (choice.only_portuguese()) {
                    QVERIFY(!read.choice);
                    continue;
                }
                QVERIFY2(read.choice, qPrintable(text));
                QCOMPARE(origin_texts::translated(read.portuguese, *read.choice), text);
                QCOMPARE(read.choice->languages, choice.languages);
            }
        }
    }

    // The instruction table covers the symbol set: every file of the five
    // folders has its three texts, and every entry names a file that exists.
    void every_symbol_file_has_its_instructions()
    {
        const QDir assets(QStringLiteral(NORVIX_SOURCE_ASSETS_DIR));
        int files = 0;
        QStringList found_keys;
        for (const QString &folder : {QStringLiteral("1 Lavagem"), QStringLiteral("2 Alvejamento"), QStringLiteral("3 Secagem"),
                                      QStringLiteral("4 Passadoria"), QStringLiteral("5 Limpeza Profissional")}) {
            QDirIterator it(assets.filePath(folder), QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                ++files;
                const care_instructions::Instruction *instruction = care_instructions::for_symbol(path);
                QVERIFY2(instruction, qPrintable(path));
                for (Language language : content_languages::ALL_LANGUAGES) {
                    QVERIFY2(!instruction->text(language).isEmpty(), qPrintable(path));
                    QCOMPARE(instruction->text(language), instruction->text(language).toUpper());
                }
                found_keys << folder + '/' + QFileInfo(path).completeBaseName().normalized(QString::NormalizationForm_C);
            }
        }
        QVERIFY(files > 0);
        for (const QString &key : care_instructions::symbol_keys())
            QVERIFY2(found_keys.contains(key), qPrintable(key));
    }

    void instructions_text_data()
    {
        const QString wash = QStringLiteral("/x/1 Lavagem/07 - Lavagem a 40 °C.svg");
        const QString bleach = QStringLiteral("C:\\Norvix\\Assets\\2 Alvejamento\\03 - Não alvejar.png");
        const QString iron = QStringLiteral("/x/4 Passadoria/04 - Não passar a ferro.svg");
        const QString own = QStringLiteral("/x/meus/símbolo.svg");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("text");
        QTest::newRow("Portuguese, in process order")
            << QStringList{iron, wash, bleach} << Choice{} << "LAVAR A 40 °C\nNÃO ALVEJAR\nNÃO PASSAR A FERRO";
        QTest::newRow("three languages sharing lines")
            << QStringList{wash, bleach} << Choice{{PT, ES, EN}, false}
            << "LAVAR A 40 °C / WASH AT 40 °C\nNÃO ALVEJAR / NO BLANQUEAR / DO NOT BLEACH";
        QTest::newRow("a line per language") << QStringList{wash, iron} << Choice{{PT, EN}, true}
                                             << "LAVAR A 40 °C\nNÃO PASSAR A FERRO\nWASH AT 40 °C\nDO NOT IRON";
        QTest::newRow("a file of no known symbol is left out") << QStringList{own, bleach} << Choice{} << "NÃO ALVEJAR";
        QTest::newRow("no known symbol") << QStringList{own} << Choice{{PT, ES}, false} << "";
    }

    void instructions_text()
    {
        QFETCH(QStringList, paths);
        QFETCH(Choice, choice);
        QFETCH(QString, text);
        QCOMPARE(care_instructions::instructions_text(paths, choice), text);
    }

    void trade_names_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("generic");
        QTest::newRow("elastane by its brand") << "LYCRA"
                                               << "ELASTANO";
        QTest::newRow("brand with its mark") << "Lycra®"
                                             << "ELASTANO";
        QTest::newRow("lyocell by its brand") << "TENCEL"
                                              << "LIOCEL";
        QTest::newRow("polyamide in a phrase") << "POLIAMIDA? NÃO: SUPPLEX"
                                               << "";
        QTest::newRow("polyester brand") << "TERGAL"
                                         << "POLIÉSTER";
        QTest::newRow("generic name beside the brand") << "ELASTANO LYCRA"
                                                       << "";
        QTest::newRow("generic name in English beside the brand") << "ELASTANE (LYCRA)"
                                                                  << "";
        QTest::newRow("a word that only contains a brand") << "AMNIOTICO"
                                                           << "";
        QTest::newRow("generic name alone") << "POLIÉSTER"
                                            << "";
    }

    void trade_names()
    {
        QFETCH(QString, material);
        QFETCH(QString, generic);
        const std::optional<fibre_names::TradeName> trade = fibre_names::trade_name_in(material);
        QCOMPARE(trade ? trade->generic : QString(), generic);
    }
};

QTEST_APPLESS_MAIN(TestExportTexts)
#include "test_export_texts.moc"
