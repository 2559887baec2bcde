// The label check's rules, each as a table over small documents built here.
#include "base/units.h"
#include "rules/label_check.h"

#include <QtTest>

#include <cmath>

using namespace label_check;

namespace {

Record text_record(const QString &role, const QString &text, double x = 10, double y = 10)
{
    Record r;
    r["type"] = "text";
    r["x"] = x;
    r["y"] = y;
    r["text"] = text.toStdString();
    r["font_size"] = 8;
    r["custom_role"] = role.toStdString();
    return r;
}

QString symbol(const QString &folder, const QString &file)
{
    return QStringLiteral("/srv/norvix/Assets/") + folder + QLatin1Char('/') + file;
}

Record group_record(const QStringList &paths, double x = 10, double y = 100)
{
    Record r;
    r["type"] = "laundry_symbols";
    r["x"] = x;
    r["y"] = y;
    r["w"] = 100.477125;
    r["h"] = 18.583425;
    r["custom_role"] = "care_symbols";
    Record list = Record::array();
    for (const QString &p : paths)
        list.push_back(p.toStdString());
    r["symbol_paths"] = list;
    return r;
}

Record rect_record(const char *type, double x, double y, double w, double h, double rotation = 0)
{
    Record r;
    r["type"] = type;
    r["x"] = x;
    r["y"] = y;
    r["w"] = w;
    r["h"] = h;
    r["rotation"] = rotation;
    return r;
}

const QStringList FIVE_SYMBOLS{
    symbol("1 Lavagem", "07 - Lavagem a 40 °C.svg"),
    symbol("2 Alvejamento", "03 - Não alvejar.svg"),
    symbol("3 Secagem", "03 - Não usar secadora.svg"),
    symbol("4 Passadoria", "02 - Passar a ferro até 150 °C.svg"),
    symbol("5 Limpeza Profissional", "05 - Não limpar a seco.svg"),
};

// A label that passes every content rule: 100 × 60 mm, single face.
Document complete_label()
{
    Document d;
    d.config.width_mm = 100;
    d.config.height_mm = 60;
    d.items.push_back(text_record("manufacturer_cnpj", "CONFECÇÕES AURORA LTDA\nCNPJ 44.038.188/0001-32"));
    d.items.push_back(text_record("product_origin", "INDÚSTRIA BRASILEIRA"));
    d.items.push_back(text_record("composition", "COMPOSIÇÃO:\n70% ALGODÃO\n30% POLIÉSTER"));
    d.items.push_back(text_record("grade", "M"));
    d.items.push_back(group_record(FIVE_SYMBOLS));
    return d;
}

QStringList lines(const std::vector<Finding> &findings)
{
    QStringList out;
    for (const Finding &f : findings)
        out << finding_line(f);
    return out;
}

// Check digits computed straight from the definition: each character worth
// its ASCII code minus 48, weights 5,4,3,2,9,8,7,6,5,4,3,2 for the first
// digit and 6,5,4,3,2,9,8,7,6,5,4,3,2 for the second, rest below 2 gives 0.
QString reference_check_digits(const QString &base)
{
    static const int w1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (base[i].toLatin1() - '0') * w1[i];
    const int d1 = sum % 11 < 2 ? 0 : 11 - sum % 11;
    sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (base[i].toLatin1() - '0') * w2[i];
    sum += d1 * w2[12];
    const int d2 = sum % 11 < 2 ? 0 : 11 - sum % 11;
    return QString::number(d1) + QString::number(d2);
}

void append_all(std::vector<Finding> &to, const std::vector<Finding> &from) { to.insert(to.end(), from.begin(), from.end()); }

} // namespace

class TestLabelCheck : public QObject {
    Q_OBJECT

private slots:
    void complete_label_has_no_finding() { QCOMPARE(lines(check_label(complete_label(), CheckSettings{})), QStringList()); }

    void empty_design()
    {
        const std::vector<Finding> found = check_label(Document{}, CheckSettings{});
        QVERIFY(has_error(found)); // the mandatory blocks are missing too
        QCOMPARE(check_empty_design(Document{}).size(), size_t(1));
        QCOMPARE(check_empty_design(Document{}).front().severity, Severity::Aviso);
        QVERIFY(check_empty_design(complete_label()).empty());
    }

    void mandatory_content_data()
    {
        QTest::addColumn<QStringList>("drop_roles"); // roles (or "symbols") removed from the complete label
        QTest::addColumn<bool>("duplex_back");       // every block moved to the back face
        QTest::addColumn<QStringList>("expected");   // finding lines, in order
        QTest::newRow("complete") << QStringList{} << false << QStringList{};
        QTest::newRow("complete on the back face") << QStringList{} << true << QStringList{};
        QTest::newRow("no cnpj line") << QStringList{"manufacturer_cnpj"} << false
                                      << QStringList{
                                             "Erro: Falta a identificação do fabricante com o CNPJ. Insira a linha do fabricante "
                                             "pelo assistente de CNPJ."};
        QTest::newRow("no origin") << QStringList{"product_origin"} << false
                                   << QStringList{"Erro: Falta o país de origem. Insira a origem do produto pelo "
                                                  "assistente de origem."};
        QTest::newRow("no composition") << QStringList{"composition"} << true
                                        << QStringList{"Erro: Falta a composição. Insira a composição pelo "
                                                       "assistente de composição."};
        QTest::newRow("no symbols") << QStringList{"symbols"} << false
                                    << QStringList{"Erro: Faltam os símbolos de cuidados. Insira-os pelo "
                                                   "assistente de símbolos."};
        QTest::newRow("no grade is a warning")
            << QStringList{"grade"} << false
            << QStringList{"Aviso: Falta o tamanho. Insira o tamanho pelo assistente de tamanhos, se a peça "
                           "tiver um."};
        QTest::newRow("only free text")
            << QStringList{"manufacturer_cnpj", "product_origin", "composition", "grade", "symbols"} << false
            << QStringList{"Erro: Falta a identificação do fabricante com o CNPJ. Insira a linha do fabricante "
                           "pelo assistente de CNPJ.",
                           "Erro: Falta o país de origem. Insira a origem do produto pelo assistente de origem.",
                           "Erro: Falta a composição. Insira a composição pelo assistente de composição.",
                           "Erro: Faltam os símbolos de cuidados. Insira-os pelo assistente de símbolos.",
                           "Aviso: Falta o tamanho. Insira o tamanho pelo assistente de tamanhos, se a peça "
                           "tiver um."};
    }

    void mandatory_content()
    {
        QFETCH(QStringList, drop_roles);
        QFETCH(bool, duplex_back);
        QFETCH(QStringList, expected);
        Document d = complete_label();
        std::vector<Record> kept;
        for (const Record &r : d.items) {
            const QString role = QString::fromStdString(r["custom_role"].get<std::string>());
            const bool is_group = r["type"] == "laundry_symbols";
            if (drop_roles.contains(is_group ? QStringLiteral("symbols") : role))
                continue;
            kept.push_back(r);
        }
        // A free text does not stand in for a block.
        kept.push_back(text_record("", "CNPJ 44.038.188/0001-32 INDÚSTRIA BRASILEIRA"));
        d.items = kept;
        if (duplex_back) {
            d.config.duplex_mode = true;
            for (Record &r : d.items)
                r["x"] = r["x"].get<double>() + (100 + FACE_GAP_MM) * MM_TO_PX;
        }
        QCOMPARE(lines(check_mandatory_content(d)), expected);
    }

    void mandatory_blank_block_counts_as_missing()
    {
        Document d = complete_label();
        d.items[1]["text"] = "  \n ";
        QCOMPARE(check_mandatory_content(d).size(), size_t(1));
        Document empty_group = complete_label();
        empty_group.items[4]["symbol_paths"] = Record::array();
        const std::vector<Finding> found = check_mandatory_content(empty_group);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().items, QList<int>{4});
        QVERIFY(found.front().message.contains("vazio"));
    }

    void cnpj_digits_match_the_definition_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("numeric") << "440381880001";
        QTest::newRow("numeric zeros") << "000000000001";
        QTest::newRow("alphanumeric") << "12ABC34501DE";
        QTest::newRow("all letters") << "ZZZZZZZZZZZZ";
        QTest::newRow("mixed") << "A1B2C3D4E5F6";
        QTest::newRow("first digit rest 0") << "112223330001";
        for (int seed = 1; seed <= 20; ++seed) {
            QString base;
            quint32 v = quint32(seed) * 2654435761u;
            for (int i = 0; i < 12; ++i) {
                v = v * 1103515245u + 12345u;
                const int k = int((v >> 16) % 36);
                base += k < 10 ? QChar('0' + k) : QChar('A' + k - 10);
            }
            QTest::newRow(qPrintable(QStringLiteral("generated %1").arg(seed))) << base;
        }
    }

    void cnpj_digits_match_the_definition()
    {
        QFETCH(QString, base);
        const QString digits = reference_check_digits(base);
        QCOMPARE(cnpj_check_digits(base), digits);
        QVERIFY(cnpj_is_valid(base + digits));
        // Any other pair of digits is refused.
        const QString wrong = QString::number((digits.toInt() + 1) % 100).rightJustified(2, '0');
        QVERIFY(!cnpj_is_valid(base + wrong));
    }

    void cnpj_line_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "ok" or the severity; a line without a CNPJ is an error
        // Published examples of both forms.
        QTest::newRow("published numeric") << "CNPJ: 44.038.188/0001-32"
                                           << "ok";
        QTest::newRow("published alphanumeric") << "CNPJ 12.ABC.345/01DE-35"
                                                << "ok";
        QTest::newRow("alphanumeric without punctuation") << "CNPJ 12ABC34501DE35"
                                                          << "ok";
        QTest::newRow("numeric without punctuation") << "FAB. AURORA 44038188000132"
                                                     << "ok";
        QTest::newRow("second line of the block") << "CONFECÇÕES AURORA LTDA\nCNPJ 11.222.333/0001-81"
                                                  << "ok";
        QTest::newRow("wrong first digit") << "CNPJ 44.038.188/0001-42"
                                           << "Erro";
        QTest::newRow("wrong second digit") << "CNPJ 12.ABC.345/01DE-36"
                                            << "Erro";
        QTest::newRow("digit swapped in the base") << "CNPJ 44.038.188/0002-32"
                                                   << "Erro";
        QTest::newRow("letter in the check digits") << "CNPJ 12.ABC.345/01DE-3A"
                                                    << "Erro";
        QTest::newRow("no cnpj at all") << "CONFECÇÕES AURORA LTDA"
                                        << "Erro";
        QTest::newRow("too short") << "CNPJ 44.038.188/0001-3"
                                   << "Erro";
        QTest::newRow("some separators left out") << "CNPJ 44038188/0001-32"
                                                  << "ok";
        QTest::newRow("lower-case letters") << "cnpj 12.abc.345/01de-35"
                                            << "ok";
        QTest::newRow("part of a longer number") << "CÓDIGO 9944.038.188/0001-32"
                                                 << "Erro";
        QTest::newRow("a word of fourteen letters is no cnpj") << "INDUSTRIALIZAD"
                                                               << "Erro";
    }

    void cnpj_line()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Document d;
        d.items.push_back(text_record("manufacturer_cnpj", text));
        const std::vector<Finding> found = check_cnpj(d);
        if (expected == "ok") {
            QCOMPARE(lines(found), QStringList());
        } else {
            QCOMPARE(found.size(), size_t(1));
            QCOMPARE(severity_text(found.front().severity), expected);
            QCOMPARE(found.front().items, QList<int>{0});
        }
    }

    void cnpj_error_names_the_right_digits()
    {
        Document d;
        d.items.push_back(text_record("manufacturer_cnpj", "CNPJ 12.ABC.345/01DE-99"));
        const std::vector<Finding> found = check_cnpj(d);
        QCOMPARE(found.size(), size_t(1));
        QVERIFY2(found.front().message.contains("12.ABC.345/01DE-99") && found.front().message.contains("seriam 35"),
                 qPrintable(found.front().message));
    }

    void composition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // key words of each finding, in order
        QTest::newRow("assistant's own text") << "COMPOSIÇÃO:\n60% ALGODÃO\n40% POLIÉSTER" << QStringList{};
        QTest::newRow("decimals with comma") << "33,34% ALGODÃO\n33,33% LINHO\n33,33% VISCOSE" << QStringList{};
        QTest::newRow("no legend, one fibre") << "100% ALGODÃO" << QStringList{};
        QTest::newRow("equal shares") << "50% ALGODÃO\n50% POLIÉSTER" << QStringList{};
        QTest::newRow("totals 98") << "COMPOSIÇÃO:\n60% ALGODÃO\n38% POLIÉSTER" << QStringList{"totaliza 98%"};
        QTest::newRow("totals 99,99") << "33,33% ALGODÃO\n33,33% LINHO\n33,33% VISCOSE" << QStringList{"totaliza 99,99%"};
        QTest::newRow("totals 110") << "60% ALGODÃO\n50% POLIÉSTER" << QStringList{"totaliza 110%"};
        QTest::newRow("out of order") << "40% POLIÉSTER\n60% ALGODÃO" << QStringList{"ordem decrescente"};
        QTest::newRow("percentage without material") << "60% ALGODÃO\n40%" << QStringList{"sem material", "totaliza 60%"};
        QTest::newRow("material without percentage after the rest") << "95% ALGODÃO\n5% ELASTANO\nFIO TINTO" << QStringList{};
        QTest::newRow("two parts each 100") << "TECIDO PRINCIPAL:\n100% ALGODÃO\nFORRO:\n80% POLIÉSTER\n20% ELASTANO"
                                            << QStringList{};
        QTest::newRow("second part short") << "TECIDO PRINCIPAL:\n100% ALGODÃO\nFORRO:\n80% POLIÉSTER\n10% ELASTANO"
                                           << QStringList{"FORRO totaliza 90%"};
        QTest::newRow("part without materials") << "TECIDO:\n100% ALGODÃO\nFORRO:" << QStringList{"FORRO não tem"};
        QTest::newRow("percentages after the materials")
            << "ALGODÃO 60%\nPOLIÉSTER 40%" << QStringList{"não tem percentuais legíveis"};
        // Several shares on one line are read one by one.
        QTest::newRow("two shares on one line") << "70% ALGODÃO 30% POLIÉSTER" << QStringList{};
        QTest::newRow("shares with commas and decimals")
            << "COMPOSIÇÃO:\n33,34% ALGODÃO, 33,33% LINHO / 33,33% VISCOSE" << QStringList{};
        QTest::newRow("three shares, one missing") << "60% ALGODÃO - 30% POLIÉSTER" << QStringList{"A composição totaliza 90%"};
        QTest::newRow("shares on one line out of order") << "30% POLIÉSTER 70% ALGODÃO" << QStringList{"ordem decrescente"};
        QTest::newRow("a share without material at the end") << "70% ALGODÃO 30%" << QStringList{"sem material", "totaliza 70%"};
        QTest::newRow("legend and shares on one line") << "COMPOSIÇÃO: 70% ALGODÃO 30% POLIÉSTER" << QStringList{};
        QTest::newRow("part and shares on one line")
            << "TECIDO: 100% ALGODÃO\nFORRO: 80% POLIÉSTER 10% ELASTANO" << QStringList{"FORRO totaliza 90%"};
        QTest::newRow("a material with a number is one share") << "100% ALGODÃO FIO 30" << QStringList{};
    }

    void composition()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Document d;
        d.items.push_back(text_record("", "40% ISTO NÃO É COMPOSIÇÃO"));
        d.items.push_back(text_record("composition", text));
        const std::vector<Finding> found = check_composition(d);
        QCOMPARE(int(found.size()), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(found[size_t(i)].message.contains(expected[i]), qPrintable(found[size_t(i)].message));
            QCOMPARE(found[size_t(i)].severity, Severity::Erro);
            QCOMPARE(found[size_t(i)].items, QList<int>{1});
        }
    }

    // The content in several languages: each block checked on its own, the
    // Portuguese text first, generic fibre names instead of trade names.
    void content_languages_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // "Erro: key words" of each finding, in order
        QTest::newRow("three languages sharing lines")
            << "composition"
            << "COMPOSIÇÃO / COMPOSICIÓN / COMPOSITION:\n95% ALGODÃO / ALGODÓN / COTTON\n5% ELASTANO / ELASTANE" << QStringList{};
        QTest::newRow("a block per language")
            << "composition"
            << "COMPOSIÇÃO:\n60% ALGODÃO\n40% POLIÉSTER\nCOMPOSICIÓN:\n60% ALGODÓN\n40% POLIÉSTER" << QStringList{};
        QTest::newRow("blocks apart by a blank line") << "composition"
                                                      << "100% SEDA\n\n100% SILK" << QStringList{};
        QTest::newRow("the Spanish block short")
            << "composition"
            << "COMPOSIÇÃO:\n100% ALGODÃO\nCOMPOSICIÓN:\n90% ALGODÓN" << QStringList{"Erro: em espanhol totaliza 90%"};
        QTest::newRow("the English block out of order")
            << "composition"
            << "COMPOSIÇÃO:\n60% ALGODÃO\n40% POLIÉSTER\nCOMPOSITION:\n40% POLYESTER\n60% COTTON"
            << QStringList{"Erro: em inglês não está em ordem"};
        QTest::newRow("no Portuguese part") << "composition"
                                            << "100% COTTON" << QStringList{"Erro: parte em português"};
        QTest::newRow("English and Spanish blocks only")
            << "composition"
            << "COMPOSITION:\n100% COTTON\nCOMPOSICIÓN:\n100% ALGODÓN" << QStringList{"Erro: parte em português"};
        QTest::newRow("Spanish names first") << "composition"
                                             << "100% ALGODÓN / ALGODÃO" << QStringList{"Aviso: outra língua"};
        QTest::newRow("a name spelt alike is Portuguese") << "composition"
                                                          << "100% POLIÉSTER" << QStringList{};
        QTest::newRow("materials outside the table") << "composition"
                                                     << "100% FIBRA DE BANANEIRA" << QStringList{};
        QTest::newRow("elastane by its brand")
            << "composition"
            << "95% ALGODÃO\n5% LYCRA" << QStringList{"Aviso: LYCRA, nome comercial de uma fibra de elastano"};
        QTest::newRow("lyocell and polyamide by their brands")
            << "composition"
            << "60% TENCEL\n40% SUPPLEX" << QStringList{"Aviso: escreva LIOCEL", "Aviso: escreva POLIAMIDA"};
        QTest::newRow("a brand beside its generic name") << "composition"
                                                         << "95% ALGODÃO\n5% ELASTANO LYCRA" << QStringList{};
        QTest::newRow("origin in English alone") << "product_origin"
                                                 << "MADE IN BRAZIL" << QStringList{"Aviso: Escreva primeiro FEITO NO BRASIL"};
        QTest::newRow("origin with Portuguese first") << "product_origin"
                                                      << "FEITO NO BRASIL / HECHO EN BRASIL / MADE IN BRAZIL" << QStringList{};
        QTest::newRow("origin of the operator's own") << "product_origin"
                                                      << "MADE BY HAND" << QStringList{};
        QTest::newRow("instructions in English first")
            << "care_instructions"
            << "DO NOT BLEACH\nNÃO ALVEJAR" << QStringList{"Aviso: começam por outra língua"};
        QTest::newRow("instructions with Portuguese first") << "care_instructions"
                                                            << "NÃO ALVEJAR / NO BLANQUEAR / DO NOT BLEACH" << QStringList{};
    }

    void content_languages()
    {
        QFETCH(QString, role);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Document d;
        d.items.push_back(text_record("", "MADE IN CHINA"));
        d.items.push_back(text_record(role, text));
        std::vector<Finding> found = check_composition(d);
        append_all(found, check_content_languages(d));
        append_all(found, check_trade_names(d));
        QCOMPARE(int(found.size()), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QString line = finding_line(found[size_t(i)]);
            const QString severity = expected[i].section(QStringLiteral(": "), 0, 0);
            const QString words = expected[i].section(QStringLiteral(": "), 1);
            QVERIFY2(line.startsWith(severity) && line.contains(words), qPrintable(line));
            QCOMPARE(found[size_t(i)].items, QList<int>{1});
        }
    }

    void care_symbols_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expected"); // start of each finding line, in order
        const QString wash = symbol("1 Lavagem", "07 - Lavagem a 40 °C.svg");
        const QString wash2 = symbol("1 Lavagem", "13 - Lavagem à mão.svg");
        const QString bleach = symbol("2 Alvejamento", "03 - Não alvejar.svg");
        const QString tumble = symbol("3 Secagem", "02 - Secadora, temperatura baixa.svg");
        const QString tumble2 = symbol("3 Secagem", "03 - Não usar secadora.svg");
        const QString line = symbol("3 Secagem", "04 - Secagem em varal.svg");
        const QString flat = symbol("3 Secagem", "06 - Secagem na horizontal.svg");
        const QString iron = symbol("4 Passadoria", "02 - Passar a ferro até 150 °C.svg");
        const QString iron2 = symbol("4 Passadoria", "03 - Passar a ferro até 110 °C, sem vapor.svg");
        const QString nosteam = symbol("4 Passadoria", "03a - Passar a ferro sem vapor.svg");
        const QString dry = symbol("5 Limpeza Profissional", "01 - Limpeza a seco profissional P.svg");
        const QString dry2 = symbol("5 Limpeza Profissional", "05 - Não limpar a seco.svg");
        const QString wet = symbol("5 Limpeza Profissional", "06 - Limpeza úmida profissional W.svg");
        const QString nowet = symbol("5 Limpeza Profissional", "09 - Não fazer limpeza úmida profissional.svg");
        const QString order = "Aviso: Os símbolos de cuidados estão fora de ordem";
        QTest::newRow("five in order") << QStringList{wash, bleach, tumble, iron, dry} << QStringList{};
        QTest::newRow("tumble and natural drying") << QStringList{wash, bleach, tumble, line, iron, dry} << QStringList{};
        QTest::newRow("natural before tumble drying") << QStringList{wash, bleach, line, tumble, iron, dry} << QStringList{};
        QTest::newRow("dry and wet cleaning") << QStringList{wash, bleach, tumble, iron, dry, wet} << QStringList{};
        QTest::newRow("windows paths") << QStringList{"C:\\Norvix\\Assets\\1 Lavagem\\07.svg",
                                                      "C:\\Norvix\\Assets\\2 Alvejamento\\03.svg",
                                                      "C:\\Norvix\\Assets\\3 Secagem\\01.svg",
                                                      "C:\\Norvix\\Assets\\4 Passadoria\\01.svg",
                                                      "C:\\Norvix\\Assets\\5 Limpeza Profissional\\05.svg"}
                                       << QStringList{};
        QTest::newRow("ironing before drying") << QStringList{wash, bleach, iron, tumble, dry} << QStringList{order};
        QTest::newRow("professional cleaning first") << QStringList{dry, wash, bleach, tumble, iron} << QStringList{order};
        QTest::newRow("two washing symbols") << QStringList{wash, wash2, bleach, tumble, iron, dry}
                                             << QStringList{"Erro: Há 2 símbolos do mesmo tipo de lavagem. Deixe apenas um."};
        QTest::newRow("two ironing symbols") << QStringList{wash, bleach, tumble, iron, iron2, dry}
                                             << QStringList{"Erro: Há 2 símbolos do mesmo tipo de passadoria"};
        QTest::newRow("an ironing temperature and no steam")
            << QStringList{wash, bleach, tumble, iron, nosteam, dry} << QStringList{};
        QTest::newRow("a temperature without steam and no steam")
            << QStringList{wash, bleach, tumble, iron2, nosteam, dry} << QStringList{};
        QTest::newRow("two ironing temperatures beside no steam")
            << QStringList{wash, bleach, tumble, iron, iron2, nosteam, dry}
            << QStringList{"Erro: Há 2 símbolos do mesmo tipo de passadoria (um de temperatura e um sem vapor"};
        QTest::newRow("no steam twice")
            << QStringList{wash, bleach, tumble, iron, nosteam, nosteam, dry}
            << QStringList{"Erro: Há 2 símbolos do mesmo tipo de passadoria (um de temperatura e um sem vapor"};
        QTest::newRow("two tumble drying symbols")
            << QStringList{wash, bleach, tumble, tumble2, iron, dry}
            << QStringList{"Erro: Há 2 símbolos do mesmo tipo de secagem (um de secadora e um de secagem natural"};
        QTest::newRow("two natural drying symbols")
            << QStringList{wash, bleach, line, flat, iron, dry}
            << QStringList{"Erro: Há 2 símbolos do mesmo tipo de secagem (um de secagem natural e um de secadora"};
        QTest::newRow("two dry cleaning symbols") << QStringList{wash, bleach, tumble, iron, dry, dry2, wet}
                                                  << QStringList{"Erro: Há 2 símbolos do mesmo tipo de limpeza profissional"};
        QTest::newRow("two wet cleaning symbols") << QStringList{wash, bleach, tumble, iron, wet, nowet}
                                                  << QStringList{"Erro: Há 2 símbolos do mesmo tipo de limpeza profissional"};
        QTest::newRow("washing twice, the second out of order")
            << QStringList{wash, bleach, wash2, tumble, iron, dry}
            << QStringList{order, "Erro: Há 2 símbolos do mesmo tipo de lavagem"};
        QTest::newRow("no bleaching symbol")
            << QStringList{wash, tumble, iron, dry} << QStringList{"Aviso: Falta o símbolo de alvejamento"};
        QTest::newRow("a file of another folder is ignored")
            << QStringList{wash, bleach, "/tmp/logo.png", tumble, iron, dry} << QStringList{};
    }

    void care_symbols()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, expected);
        Document d;
        d.items.push_back(group_record(paths));
        const QStringList got = lines(check_care_symbols(d));
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(got[i].startsWith(expected[i]), qPrintable(got[i]));
    }

    void symbol_process_by_folder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("process");
        QTest::newRow("washing") << "/a/Assets/1 Lavagem/x.svg" << 0;
        QTest::newRow("professional, backslashes") << "D:\\x\\5 Limpeza Profissional\\y.png" << 4;
        QTest::newRow("folder case") << "/a/3 SECAGEM/x.svg" << 2;
        QTest::newRow("other folder") << "/a/Lavagem/x.svg" << -1;
        QTest::newRow("no folder") << "x.svg" << -1;
    }

    void symbol_process_by_folder()
    {
        QFETCH(QString, path);
        QFETCH(int, process);
        QCOMPARE(symbol_process(path).value_or(-1), process);
    }

    void symbol_files()
    {
        Document d;
        d.items.push_back(group_record({symbol("1 Lavagem", "a.svg"), symbol("2 Alvejamento", "b.svg")}));
        Measurements m(1);
        QVERIFY(check_symbol_files(d, m).empty());
        m[0].missing_symbols = {1};
        const std::vector<Finding> found = check_symbol_files(d, m);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().severity, Severity::Erro);
        QVERIFY(found.front().message.contains("b.svg"));
        QVERIFY(!found.front().message.contains("a.svg"));
    }

    void placement_data()
    {
        QTest::addColumn<bool>("duplex");
        QTest::addColumn<double>("seam_mm");
        QTest::addColumn<QRectF>("rect"); // scene units; the front face is 378 × 226.8 (113.4 in duplex)
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside") << false << 0.0 << QRectF(10, 10, 100, 50) << "";
        QTest::newRow("touching the edges") << false << 0.0 << QRectF(0, 0, 378, 226.8) << "";
        QTest::newRow("rounding at the edge") << false << 0.0 << QRectF(-0.3, 0, 100, 50) << "";
        QTest::newRow("half outside") << false << 0.0 << QRectF(328, 10, 100, 50) << "Erro: O item sai da borda";
        QTest::newRow("above the label") << false << 0.0 << QRectF(10, -40, 100, 50) << "Erro: O item sai da borda";
        QTest::newRow("wholly outside") << false << 0.0 << QRectF(400, 10, 50, 50) << "Erro: O item está fora";
        QTest::newRow("back face") << true << 0.0 << QRectF(378 + 45.36 + 10, 10, 100, 50) << "";
        QTest::newRow("lower half in duplex") << true << 0.0 << QRectF(10, 80, 100, 50) << "Erro: O item sai da borda";
        QTest::newRow("in the gap") << true << 0.0 << QRectF(380, 10, 40, 50) << "Erro: O item está fora";
        QTest::newRow("across the gap") << true << 0.0 << QRectF(350, 10, 100, 50) << "Erro: O item atravessa";
        QTest::newRow("in the seam band") << false << 5.0 << QRectF(10, 10, 100, 50) << "Aviso: O item invade";
        QTest::newRow("below the seam band") << false << 5.0 << QRectF(10, 19, 100, 50) << "";
        QTest::newRow("back seam band at the bottom")
            << true << 5.0 << QRectF(378 + 45.36 + 10, 60, 100, 50) << "Aviso: O item invade";
        QTest::newRow("front face bottom free in duplex") << true << 5.0 << QRectF(10, 60, 100, 50) << "";
    }

    void placement()
    {
        QFETCH(bool, duplex);
        QFETCH(double, seam_mm);
        QFETCH(QRectF, rect);
        QFETCH(QString, expected);
        Document d;
        d.config.duplex_mode = duplex;
        d.config.seam_margin_mm = seam_mm;
        d.items.push_back(text_record("", "X"));
        Measurements m(1);
        m[0].scene_rect = rect;
        const QStringList got = lines(check_placement(d, m));
        if (expected.isEmpty()) {
            QCOMPARE(got, QStringList());
        } else {
            QCOMPARE(got.size(), 1);
            QVERIFY2(got[0].startsWith(expected.replace("O item", "O texto \"X\"")), qPrintable(got[0]));
        }
    }

    void placement_from_records()
    {
        // Kinds that store their size are placed without a rendered scene;
        // a rotated frame turns about its origin.
        Document d;
        d.items.push_back(rect_record("frame", 300, 10, 150, 50));
        d.items.push_back(rect_record("barcode", 10, 10, 150, 50));
        d.items.push_back(rect_record("qrcode", 100, 100, 50, 50, 180));
        d.items.push_back(rect_record("qrcode", 10, 10, 50, 50, 180));
        const std::vector<Finding> found = check_placement(d, Measurements{});
        QCOMPARE(found.size(), size_t(2));
        QCOMPARE(found[0].items, QList<int>{0});
        QVERIFY(found[0].message.startsWith("A moldura"));
        QCOMPARE(found[1].items, QList<int>{3});
    }

    void legibility_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<double>("cap_mm");
        QTest::addColumn<QString>("expected");
        QTest::newRow("composition tall enough") << "composition" << 2.02 << "";
        QTest::newRow("exactly 2") << "grade" << 2.0 << "";
        QTest::newRow("composition too small")
            << "composition" << 1.77
            << "Aviso: As letras da composição medem 1,77 mm de altura impressas; o mínimo é 2 mm. Aumente a fonte para 10 pt.";
        QTest::newRow("grade too small") << "grade" << 1.9 << "Aviso: As letras do tamanho medem 1,90 mm";
        QTest::newRow("cnpj too small") << "manufacturer_cnpj" << 1.5 << "Aviso: As letras da linha do fabricante (CNPJ) medem";
        QTest::newRow("origin too small") << "product_origin" << 1.5 << "Aviso: As letras da origem do produto medem";
        // Other texts have no legal minimum, but below 2 mm they cannot be read.
        QTest::newRow("free text too small")
            << "" << 1.5
            << "Aviso: As letras do texto \"X\" medem 1,50 mm de altura impressas: texto ilegível abaixo de 2 mm. "
               "Aumente a fonte para 11 pt.";
        QTest::newRow("special message too small") << "special_message" << 1.0 << "Aviso: As letras do texto \"X\"";
        QTest::newRow("free text tall enough") << "" << 2.0 << "";
    }

    void legibility()
    {
        QFETCH(QString, role);
        QFETCH(double, cap_mm);
        QFETCH(QString, expected);
        Document d;
        d.items.push_back(text_record(role, "X"));
        Measurements m(1);
        m[0].cap_height_mm = cap_mm;
        const QStringList got = lines(check_legibility(d, m));
        if (expected.isEmpty())
            QCOMPARE(got, QStringList());
        else
            QVERIFY2(got.size() == 1 && got[0].startsWith(expected), qPrintable(got.join('|')));
    }

    void dots_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("bar_module");
        QTest::addColumn<double>("qr_module");
        QTest::addColumn<QStringList>("expected"); // starts of the finding lines
        QTest::newRow("whole modules") << 203 << "" << 3.0 << 4.0 << QStringList{};
        QTest::newRow("nearly whole") << 203 << "" << 2.03 << 3.0 << QStringList{};
        QTest::newRow("narrow bar 1.5 dots")
            << 203 << "" << 1.5 << -1.0 << QStringList{"Aviso: A barra estreita do código de barras mede 1,5 pontos a 203"};
        QTest::newRow("module not whole") << 305 << "" << 2.25 << -1.0
                                          << QStringList{"Aviso: O módulo do código de barras mede 2,25 pontos a 305"};
        QTest::newRow("cannot be drawn") << 203 << "UPC-E ainda não foi suportado pelo mecanismo atual." << -1.0 << -1.0
                                         << QStringList{"Erro: O código de barras não pode ser desenhado: UPC-E"};
        QTest::newRow("driver mode skips dots") << 0 << "" << 1.0 << 1.0 << QStringList{};
        QTest::newRow("qr below 2") << 203 << "" << -1.0 << 1.8
                                    << QStringList{"Aviso: O módulo do QR code mede 1,8 pontos a 203 dpi; o mínimo é 2"};
        QTest::newRow("qr below 3") << 203 << "" << -1.0 << 2.5
                                    << QStringList{"Aviso: O módulo do QR code mede 2,5 pontos a 203 dpi; recomenda-se"};
    }

    void printed_bars_data()
    {
        QTest::addColumn<double>("module");
        QTest::addColumn<int>("spread");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("whole, even bars") << 2.0 << 0 << false << QStringList{};
        QTest::newRow("fractional, bars within a dot")
            << 2.45 << 1 << false << QStringList{"Aviso: O módulo do código de barras mede 2,45"};
        QTest::newRow("fractional, bars two dots apart")
            << 2.45 << 2 << false
            << QStringList{"Aviso: Barras iguais do código de barras saem com larguras que variam 2 pontos"};
        QTest::newRow("whole but uneven") << 3.0 << 2 << false << QStringList{"Aviso: Barras iguais"};
        QTest::newRow("bars merged") << 2.45 << 0 << true << QStringList{"Aviso: Barras do código de barras se juntam ou somem"};
        QTest::newRow("narrow and merged") << 1.2 << 0 << true
                                           << QStringList{"Aviso: A barra estreita",
                                                          "Aviso: Barras do código de barras se juntam"};
    }

    void printed_bars()
    {
        QFETCH(double, module);
        QFETCH(int, spread);
        QFETCH(bool, lost);
        QFETCH(QStringList, expected);
        Document d;
        d.items.push_back(rect_record("barcode", 10, 10, 100, 50));
        Measurements m(1);
        m[0].barcode_module_dots = module;
        m[0].barcode_bar_spread_dots = spread;
        m[0].barcode_bars_lost = lost;
        const QStringList got = lines(check_barcodes(d, CheckSettings{203}, m));
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(got[i].startsWith(expected[i]), qPrintable(got[i]));
    }

    void dots()
    {
        QFETCH(int, dpi);
        QFETCH(QString, error);
        QFETCH(double, bar_module);
        QFETCH(double, qr_module);
        QFETCH(QStringList, expected);
        Document d;
        d.items.push_back(rect_record("barcode", 10, 10, 100, 50));
        Measurements m(1);
        if (!error.isEmpty())
            m[0].barcode_error = error;
        if (bar_module > 0)
            m[0].barcode_module_dots = bar_module;
        if (qr_module > 0)
            m[0].qr_module_dots = qr_module;
        const QStringList got = lines(check_barcodes(d, CheckSettings{dpi}, m));
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(got[i].startsWith(expected[i]), qPrintable(got[i]));
    }

    void strokes()
    {
        Document d;
        d.items.push_back(rect_record("frame", 10, 10, 100, 50));
        d.items.push_back(group_record({symbol("1 Lavagem", "a.svg"), symbol("2 Alvejamento", "b.svg")}));
        Measurements m(2);
        m[0].frame_line_dots = 0.5;
        m[1].vanishing_symbols = {0};
        m[1].merging_symbols = {1};
        const QStringList got = lines(check_strokes(d, CheckSettings{203}, m));
        QCOMPARE(got.size(), 3);
        QVERIFY(got[0].startsWith("Aviso: A linha da moldura mede 0,5 ponto"));
        QVERIFY(got[1].contains("somem") && got[1].contains("a.svg"));
        QVERIFY(got[2].contains("manchas") && got[2].contains("b.svg"));
        QVERIFY(check_strokes(d, CheckSettings{0}, m).empty());
        m[0].frame_line_dots = 1.0;
        m[1] = ItemMeasurement{};
        QVERIFY(check_strokes(d, CheckSettings{203}, m).empty());
    }

    void missing_glyphs_data()
    {
        QTest::addColumn<QList<char32_t>>("missing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every character drawn") << QList<char32_t>{} << "";
        QTest::newRow("an emoji")
            << QList<char32_t>{0x1F600}
            << QStringLiteral("Aviso: O texto \"X\" tem o caractere \"\U0001F600\" (U+1F600), que a fonte da etiqueta "
                              "não desenha: sai como um quadrado vazio. Apague o caractere ou troque a fonte do texto.");
        QTest::newRow("two characters, short code point")
            << QList<char32_t>{0x2713, 0x6C49}
            << QStringLiteral("Aviso: O texto \"X\" tem os caracteres \"\u2713\" (U+2713), \"\u6C49\" (U+6C49), que a "
                              "fonte da etiqueta não desenha: saem como um quadrado vazio. Apague esses caracteres");
    }

    void missing_glyphs()
    {
        QFETCH(QList<char32_t>, missing);
        QFETCH(QString, expected);
        Document d;
        d.items.push_back(text_record("", "X"));
        Measurements m(1);
        m[0].missing_glyphs = missing;
        const std::vector<Finding> found = check_glyphs(d, m);
        if (expected.isEmpty()) {
            QVERIFY(found.empty());
            return;
        }
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().items, QList<int>{0});
        QVERIFY2(finding_line(found.front()).startsWith(expected), qPrintable(finding_line(found.front())));
    }

    void line_contact_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QList<int>>("touching");
        QTest::addColumn<QString>("expected");
        QTest::newRow("apart") << "composition" << QList<int>{} << "";
        QTest::newRow("first two lines")
            << "composition" << QList<int>{0}
            << "Aviso: No texto \"COMPOSIÇÃO:\", as letras de uma linha encostam nas da linha de baixo (linhas 1 e "
               "2, espaçamento entre linhas 0,80) e se juntam na impressão. Aumente o espaçamento entre linhas nas "
               "propriedades do texto.";
        QTest::newRow("two pairs of a free text") << "" << QList<int>{0, 2} << "(linhas 1 e 2; 3 e 4,";
    }

    void line_contact()
    {
        QFETCH(QString, role);
        QFETCH(QList<int>, touching);
        QFETCH(QString, expected);
        Document d;
        d.items.push_back(text_record(role, "COMPOSIÇÃO:\n70% ALGODÃO\n30% POLIÉSTER\nFIO TINTO"));
        d.items.back()["line_spacing"] = 0.8;
        Measurements m(1);
        m[0].touching_lines = touching;
        const std::vector<Finding> found = check_line_contact(d, m);
        if (expected.isEmpty()) {
            QVERIFY(found.empty());
            return;
        }
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().severity, Severity::Aviso);
        QCOMPARE(found.front().items, QList<int>{0});
        QVERIFY2(finding_line(found.front()).contains(expected), qPrintable(finding_line(found.front())));
    }

    void picture_files()
    {
        Document d;
        d.items.push_back(rect_record("image", 10, 10, 50, 50));
        d.items.back()["path"] = "C:\\Logos\\marca.png";
        d.items.push_back(rect_record("image", 80, 10, 50, 50));
        Measurements m(2);
        QVERIFY(check_picture_files(d, m).empty());
        m[0].picture_unreadable = true;
        const QStringList got = lines(check_picture_files(d, m));
        QCOMPARE(got.size(), 1);
        QVERIFY2(got[0].startsWith("Erro: O arquivo da imagem não pode ser lido") && got[0].contains("marca.png")
                     && !got[0].contains("Logos"),
                 qPrintable(got[0]));
        QVERIFY(has_error(check_label(d, CheckSettings{}, &m)));
    }

    void gs1_minimum_bar_height_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("module_mm");
        QTest::addColumn<double>("minimum_mm"); // -1: not a GS1 retail symbol
        QTest::newRow("EAN-13 nominal") << "EAN13" << 0.330 << 22.85;
        QTest::newRow("EAN-13 at 150 %") << "EAN13" << 0.495 << 34.275;
        QTest::newRow("EAN-13 at 80 %") << "EAN13" << 0.264 << 18.28;
        QTest::newRow("EAN-13 below 80 % keeps the 80 % height") << "EAN13" << 0.25 << 18.28;
        QTest::newRow("UPC-A like EAN-13") << "UPCA" << 0.330 << 22.85;
        QTest::newRow("UPC-E like UPC-A") << "UPCE" << 0.660 << 45.70;
        QTest::newRow("EAN-8 nominal") << "EAN8" << 0.330 << 18.23;
        QTest::newRow("EAN-8 at 200 %") << "EAN8" << 0.660 << 36.46;
        QTest::newRow("Code 128 has none") << "Code128Auto" << 0.330 << -1.0;
    }

    void gs1_minimum_bar_height()
    {
        QFETCH(QString, kind);
        QFETCH(double, module_mm);
        QFETCH(double, minimum_mm);
        const std::optional<double> nominal = gs1_nominal_bar_height_mm(kind);
        QCOMPARE(nominal.has_value(), minimum_mm > 0);
        if (!nominal)
            return;
        QVERIFY2(std::abs(gs1_min_bar_height_mm(*nominal, module_mm) - minimum_mm) < 0.01,
                 qPrintable(QString::number(gs1_min_bar_height_mm(*nominal, module_mm))));
    }

    void retail_bar_height_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("height_mm");
        QTest::addColumn<double>("module_mm");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tall enough") << "EAN13" << 26.0 << 0.375 << 203 << "";
        QTest::newRow("short EAN-13")
            << "EAN13" << 12.0 << 0.375 << 203
            << "Aviso: As barras do código EAN-13 medem 12,00 mm de altura; com o módulo de 0,375 mm (ampliação de "
               "114%), o mínimo do GS1 é 25,97 mm.";
        QTest::newRow("short EAN-8 through the driver") << "EAN8" << 10.0 << 0.33 << 0 << "Aviso: As barras do código EAN-8";
        QTest::newRow("short Code 128 is not sized by GS1") << "Code128Auto" << 5.0 << 0.375 << 203 << "";
    }

    void retail_bar_height()
    {
        QFETCH(QString, kind);
        QFETCH(double, height_mm);
        QFETCH(double, module_mm);
        QFETCH(int, dpi);
        QFETCH(QString, expected);
        Document d;
        d.items.push_back(rect_record("barcode", 10, 10, 100, 50));
        d.items.back()["barcode_kind"] = kind.toStdString();
        Measurements m(1);
        m[0].barcode_bar_height_mm = height_mm;
        m[0].barcode_module_mm = module_mm;
        const QStringList got = lines(check_barcodes(d, CheckSettings{dpi}, m));
        if (expected.isEmpty())
            QCOMPARE(got, QStringList());
        else
            QVERIFY2(got.size() == 1 && got[0].startsWith(expected), qPrintable(got.join('|')));
    }

    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("barcode_value");
        QTest::addColumn<QString>("qr_value");
        QTest::addColumn<QString>("expected"); // empty: no finding
        QTest::addColumn<QList<int>>("items");
        const QList<int> none;
        QTest::newRow("no fields") << "LOTE 12"
                                   << "789123456789"
                                   << "https://exemplo.com.br" << QString() << none;
        QTest::newRow("a brace that does not close") << "LOTE {{LOTE"
                                                     << "{{EAN }}"
                                                     << "{{}}" << QString() << none;
        QTest::newRow("one field") << "LOTE {{LOTE}}"
                                   << "789123456789"
                                   << "https://exemplo.com.br"
                                   << "Aviso: A etiqueta tem o campo {{LOTE}}, que só é preenchido em \"Imprimir "
                                      "lote…\"; em \"Imprimir\" ele sai como está escrito."
                                   << QList<int>{5};
        // Listed once each, as first written, in item order.
        QTest::newRow("fields of a text, a barcode and a QR code")
            << "LOTE {{LOTE}}"
            << "789{{REF}}"
            << "https://exemplo.com.br/{{ref}}?l={{Lote}}"
            << "Aviso: A etiqueta tem campos ({{LOTE}}, {{REF}}) que só são preenchidos em \"Imprimir lote…\"; em "
               "\"Imprimir\" eles saem como estão escritos."
            << QList<int>{5, 6, 7};
    }

    // A design with fields printed as it is tells that they print as written,
    // unless the fields were filled from a row of data first.
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QString, barcode_value);
        QFETCH(QString, qr_value);
        QFETCH(QString, expected);
        QFETCH(QList<int>, items);
        Document d = complete_label();
        d.items.push_back(text_record(QString(), text));
        d.items.push_back(rect_record("barcode", 10, 40, 100, 50));
        d.items.back()["value"] = barcode_value.toStdString();
        d.items.push_back(rect_record("qrcode", 120, 40, 60, 60));
        d.items.back()["value"] = qr_value.toStdString();

        const std::vector<Finding> found = check_fields(d, CheckSettings{});
        QCOMPARE(lines(found), expected.isEmpty() ? QStringList() : QStringList{expected});
        if (!found.empty())
            QCOMPARE(found.front().items, items);
        QCOMPARE(lines(check_label(d, CheckSettings{})).filter(QStringLiteral("campo")).size(), expected.isEmpty() ? 0 : 1);

        CheckSettings filled;
        filled.fields_filled = true;
        QVERIFY(check_fields(d, filled).empty());
        QCOMPARE(lines(check_label(d, filled)).filter(QStringLiteral("campo")), QStringList());
    }

    // A value filled row by row is not known yet: what its placeholder
    // measures says nothing about the symbols that print.
    void barcode_rules_skip_values_with_fields()
    {
        Document d;
        d.items.push_back(rect_record("barcode", 10, 10, 100, 50));
        d.items.back()["value"] = "{{EAN}}";
        d.items.push_back(rect_record("qrcode", 120, 10, 60, 60));
        d.items.back()["value"] = "https://exemplo.com.br/{{REF}}";
        d.items.push_back(rect_record("barcode", 10, 80, 100, 50));
        d.items.back()["value"] = "{{EAN";
        Measurements m(3);
        m[0].barcode_error = QStringLiteral("EAN13 requer 12 dígitos para calcular o dígito verificador.");
        m[0].barcode_module_dots = 1.0;
        m[1].qr_module_dots = 1.0;
        m[2].barcode_error = QStringLiteral("EAN13 requer 12 dígitos para calcular o dígito verificador.");
        const std::vector<Finding> found = check_barcodes(d, CheckSettings{203}, m);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().items, QList<int>{2});
        QCOMPARE(found.front().severity, Severity::Erro);
    }

    void errors_are_listed_first()
    {
        Document d = complete_label();
        d.items.erase(d.items.begin() + 3); // no grade: a warning
        d.items[0]["text"] = "CNPJ 44.038.188/0001-33";
        const std::vector<Finding> found = check_label(d, CheckSettings{});
        QCOMPARE(found.size(), size_t(2));
        QCOMPARE(found[0].severity, Severity::Erro);
        QCOMPARE(found[1].severity, Severity::Aviso);
        QVERIFY(has_error(found));
    }

    void odd_records_do_not_throw()
    {
        Document d;
        Record bad;
        bad["type"] = "text";
        bad["text"] = Record::array();
        bad["custom_role"] = 5;
        d.items.push_back(bad);
        Record group;
        group["type"] = "laundry_symbols";
        group["symbol_paths"] = "not a list";
        d.items.push_back(group);
        d.items.push_back(Record::array());
        d.items.push_back(rect_record("frame", 0, 0, 10, 10));
        d.items.back()["w"] = "wide";
        const std::vector<Finding> found = check_label(d, CheckSettings{});
        QVERIFY(has_error(found));
    }
};

QTEST_GUILESS_MAIN(TestLabelCheck)
#include "test_label_check.moc"
