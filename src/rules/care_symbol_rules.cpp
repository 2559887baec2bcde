#include "rules/care_symbol_rules.h"

#include <algorithm>

namespace care_symbol_rules {

const QList<SymbolStep> GROUPS{
    {QStringLiteral("Lavagem"), QStringLiteral("1 Lavagem"), QStringLiteral("Ir para os Símbolos de Alvejamento")},
    {QStringLiteral("Alvejamento"), QStringLiteral("2 Alvejamento"), QStringLiteral("Ir para os Símbolos de Secagem")},
    {QStringLiteral("Secagem"), QStringLiteral("3 Secagem"), QStringLiteral("Ir para os Símbolos de Passadoria")},
    {QStringLiteral("Passadoria"), QStringLiteral("4 Passadoria"), QStringLiteral("Ir para os Símbolos de Limpeza Profissional")},
    {QStringLiteral("Limpeza Profissional"), QStringLiteral("5 Limpeza Profissional"), QString()},
};

const QStringList SYMBOL_EXTENSIONS{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                    QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("svg")};

QStringList ordered_symbol_folders()
{
    QStringList folders;
    for (const SymbolStep &step : GROUPS)
        folders << step.folder;
    return folders;
}

QStringList ordered_symbol_file_names(const QStringList &file_names)
{
    QStringList ordered;
    for (const QString &extension : SYMBOL_EXTENSIONS) {
        QStringList matching;
        for (const QString &name : file_names)
            if (name.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
                matching << name;
        std::stable_sort(matching.begin(), matching.end(),
                         [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        ordered << matching;
    }
    return ordered;
}

QString parent_folder_name(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = slashed.split(QLatin1Char('/'));
    return parts.size() >= 2 ? parts[parts.size() - 2] : QString();
}

QString file_name_of(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return slashed.section(QLatin1Char('/'), -1);
}

QList<RowLayoutOption> row_layout_options(int total)
{
    if (total < 6 || total > 10)
        return {};
    QList<RowLayoutOption> options;
    for (int first = (total + 1) / 2; first <= total - 1; ++first) {
        const int second = total - first;
        options.append({QStringLiteral("Duas linhas: %1 + %2").arg(first).arg(second), {first, second}});
    }
    options.append({QStringLiteral("Todos na mesma linha (%1)").arg(total), {total}});
    return options;
}

} // namespace care_symbol_rules
