#include "support/care_label_fixture.h"

#include <QDir>

QString care_symbol_asset(const QString &folder, const QString &file)
{
    return QDir::cleanPath(QStringLiteral(NORVIX_TEST_ASSETS_DIR "/") + folder + QLatin1Char('/') + file);
}

QStringList five_care_symbols()
{
    return {care_symbol_asset(QStringLiteral("1 Lavagem"), QStringLiteral("07 - Lavagem a 40 °C.svg")),
            care_symbol_asset(QStringLiteral("2 Alvejamento"), QStringLiteral("03 - Não alvejar.svg")),
            care_symbol_asset(QStringLiteral("3 Secagem"), QStringLiteral("04 - Secagem em varal.svg")),
            care_symbol_asset(QStringLiteral("4 Passadoria"), QStringLiteral("02 - Passar a ferro até 150 °C.svg")),
            care_symbol_asset(QStringLiteral("5 Limpeza Profissional"), QStringLiteral("05 - Não limpar a seco.svg"))};
}

Record role_text_record(const char *role, const char *text, double x, double y)
{
    Record r;
    r["type"] = "text";
    r["x"] = x;
    r["y"] = y;
    r["text"] = text;
    r["font_family"] = "Arial";
    r["font_size"] = 9;
    r["custom_role"] = role;
    return r;
}

Document complete_care_label(const char *cnpj_line, bool with_grade)
{
    Document d;
    d.config.width_mm = 60;
    d.config.height_mm = 50;
    d.items.push_back(role_text_record("manufacturer_cnpj", cnpj_line, 10, 10));
    d.items.push_back(role_text_record("product_origin", "INDÚSTRIA BRASILEIRA", 10, 40));
    d.items.push_back(role_text_record("composition", "100% ALGODÃO", 10, 60));
    if (with_grade)
        d.items.push_back(role_text_record("grade", "M", 10, 80));
    Record group;
    group["type"] = "laundry_symbols";
    group["x"] = 10;
    group["y"] = 120;
    group["custom_role"] = "care_symbols";
    Record paths = Record::array();
    for (const QString &path : five_care_symbols())
        paths.push_back(path.toStdString());
    group["symbol_paths"] = paths;
    d.items.push_back(group);
    return d;
}
