#include "rules/care_instructions.h"

#include "rules/care_symbol_rules.h"
#include "rules/composition_text.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace care_instructions {

QString Instruction::text(Language language) const
{
    return content_languages::in_language(language, portuguese, spanish, english);
}

namespace {

using Entry = std::pair<QString, Instruction>;

const QList<Entry> &table()
{
    // The wording follows the meaning of each ISO 3758 symbol; the key is the
    // symbol's folder and file name, which never change.
    static const QList<Entry> entries{
        {QStringLiteral("1 Lavagem/01 - Lavagem a 95 °C"),
         {QStringLiteral("LAVAR A 95 °C"), QStringLiteral("LAVAR A 95 °C"), QStringLiteral("WASH AT 95 °C")}},
        {QStringLiteral("1 Lavagem/02 - Lavagem a 70 °C"),
         {QStringLiteral("LAVAR A 70 °C"), QStringLiteral("LAVAR A 70 °C"), QStringLiteral("WASH AT 70 °C")}},
        {QStringLiteral("1 Lavagem/03 - Lavagem a 60 °C"),
         {QStringLiteral("LAVAR A 60 °C"), QStringLiteral("LAVAR A 60 °C"), QStringLiteral("WASH AT 60 °C")}},
        {QStringLiteral("1 Lavagem/04 - Lavagem a 60 °C, processo suave"),
         {QStringLiteral("LAVAR A 60 °C, PROCESSO SUAVE"), QStringLiteral("LAVAR A 60 °C, PROCESO SUAVE"),
          QStringLiteral("WASH AT 60 °C, GENTLE CYCLE")}},
        {QStringLiteral("1 Lavagem/05 - Lavagem a 50 °C"),
         {QStringLiteral("LAVAR A 50 °C"), QStringLiteral("LAVAR A 50 °C"), QStringLiteral("WASH AT 50 °C")}},
        {QStringLiteral("1 Lavagem/06 - Lavagem a 50 °C, processo suave"),
         {QStringLiteral("LAVAR A 50 °C, PROCESSO SUAVE"), QStringLiteral("LAVAR A 50 °C, PROCESO SUAVE"),
          QStringLiteral("WASH AT 50 °C, GENTLE CYCLE")}},
        {QStringLiteral("1 Lavagem/07 - Lavagem a 40 °C"),
         {QStringLiteral("LAVAR A 40 °C"), QStringLiteral("LAVAR A 40 °C"), QStringLiteral("WASH AT 40 °C")}},
        {QStringLiteral("1 Lavagem/08 - Lavagem a 40 °C, processo suave"),
         {QStringLiteral("LAVAR A 40 °C, PROCESSO SUAVE"), QStringLiteral("LAVAR A 40 °C, PROCESO SUAVE"),
          QStringLiteral("WASH AT 40 °C, GENTLE CYCLE")}},
        {QStringLiteral("1 Lavagem/09 - Lavagem a 40 °C, processo muito suave"),
         {QStringLiteral("LAVAR A 40 °C, PROCESSO MUITO SUAVE"), QStringLiteral("LAVAR A 40 °C, PROCESO MUY SUAVE"),
          QStringLiteral("WASH AT 40 °C, VERY GENTLE CYCLE")}},
        {QStringLiteral("1 Lavagem/10 - Lavagem a 30 °C"),
         {QStringLiteral("LAVAR A 30 °C"), QStringLiteral("LAVAR A 30 °C"), QStringLiteral("WASH AT 30 °C")}},
        {QStringLiteral("1 Lavagem/11 - Lavagem a 30 °C, processo suave"),
         {QStringLiteral("LAVAR A 30 °C, PROCESSO SUAVE"), QStringLiteral("LAVAR A 30 °C, PROCESO SUAVE"),
          QStringLiteral("WASH AT 30 °C, GENTLE CYCLE")}},
        {QStringLiteral("1 Lavagem/12 - Lavagem a 30 °C, processo muito suave"),
         {QStringLiteral("LAVAR A 30 °C, PROCESSO MUITO SUAVE"), QStringLiteral("LAVAR A 30 °C, PROCESO MUY SUAVE"),
          QStringLiteral("WASH AT 30 °C, VERY GENTLE CYCLE")}},
        {QStringLiteral("1 Lavagem/13 - Lavagem à mão"),
         {QStringLiteral("LAVAR À MÃO"), QStringLiteral("LAVAR A MANO"), QStringLiteral("HAND WASH")}},
        {QStringLiteral("1 Lavagem/13a - Lavagem à mão em temperatura ambiente"),
         {QStringLiteral("LAVAR À MÃO EM TEMPERATURA AMBIENTE"), QStringLiteral("LAVAR A MANO A TEMPERATURA AMBIENTE"),
          QStringLiteral("HAND WASH AT ROOM TEMPERATURE")}},
        {QStringLiteral("1 Lavagem/14 - Não lavar"),
         {QStringLiteral("NÃO LAVAR"), QStringLiteral("NO LAVAR"), QStringLiteral("DO NOT WASH")}},
        {QStringLiteral("2 Alvejamento/01 - Qualquer alvejante"),
         {QStringLiteral("PERMITIDO QUALQUER ALVEJANTE"), QStringLiteral("PERMITIDO CUALQUIER BLANQUEADOR"),
          QStringLiteral("ANY BLEACH ALLOWED")}},
        {QStringLiteral("2 Alvejamento/02 - Somente alvejante à base de oxigênio, sem cloro"),
         {QStringLiteral("SOMENTE ALVEJANTE SEM CLORO"), QStringLiteral("SOLO BLANQUEADOR SIN CLORO"),
          QStringLiteral("NON-CHLORINE BLEACH ONLY")}},
        {QStringLiteral("2 Alvejamento/03 - Não alvejar"),
         {QStringLiteral("NÃO ALVEJAR"), QStringLiteral("NO BLANQUEAR"), QStringLiteral("DO NOT BLEACH")}},
        {QStringLiteral("3 Secagem/01 - Secadora, temperatura normal"),
         {QStringLiteral("SECAR EM SECADORA, TEMPERATURA NORMAL"), QStringLiteral("SECAR EN SECADORA, TEMPERATURA NORMAL"),
          QStringLiteral("TUMBLE DRY, NORMAL HEAT")}},
        {QStringLiteral("3 Secagem/02 - Secadora, temperatura baixa"),
         {QStringLiteral("SECAR EM SECADORA, TEMPERATURA BAIXA"), QStringLiteral("SECAR EN SECADORA, TEMPERATURA BAJA"),
          QStringLiteral("TUMBLE DRY, LOW HEAT")}},
        {QStringLiteral("3 Secagem/03 - Não usar secadora"),
         {QStringLiteral("NÃO USAR SECADORA"), QStringLiteral("NO USAR SECADORA"), QStringLiteral("DO NOT TUMBLE DRY")}},
        {QStringLiteral("3 Secagem/04 - Secagem em varal"),
         {QStringLiteral("SECAR NO VARAL"), QStringLiteral("SECAR COLGADO"), QStringLiteral("LINE DRY")}},
        {QStringLiteral("3 Secagem/05 - Secagem em varal por gotejamento"),
         {QStringLiteral("SECAR NO VARAL SEM TORCER"), QStringLiteral("SECAR COLGADO SIN ESCURRIR"), QStringLiteral("DRIP DRY")}},
        {QStringLiteral("3 Secagem/06 - Secagem na horizontal"),
         {QStringLiteral("SECAR NA HORIZONTAL"), QStringLiteral("SECAR EN HORIZONTAL"), QStringLiteral("DRY FLAT")}},
        {QStringLiteral("3 Secagem/07 - Secagem na horizontal por gotejamento"),
         {QStringLiteral("SECAR NA HORIZONTAL SEM TORCER"), QStringLiteral("SECAR EN HORIZONTAL SIN ESCURRIR"),
          QStringLiteral("DRIP DRY FLAT")}},
        {QStringLiteral("3 Secagem/08 - Secagem em varal à sombra"),
         {QStringLiteral("SECAR NO VARAL À SOMBRA"), QStringLiteral("SECAR COLGADO A LA SOMBRA"),
          QStringLiteral("LINE DRY IN THE SHADE")}},
        {QStringLiteral("3 Secagem/09 - Secagem em varal por gotejamento à sombra"),
         {QStringLiteral("SECAR NO VARAL SEM TORCER, À SOMBRA"), QStringLiteral("SECAR COLGADO SIN ESCURRIR, A LA SOMBRA"),
          QStringLiteral("DRIP DRY IN THE SHADE")}},
        {QStringLiteral("3 Secagem/10 - Secagem na horizontal à sombra"),
         {QStringLiteral("SECAR NA HORIZONTAL À SOMBRA"), QStringLiteral("SECAR EN HORIZONTAL A LA SOMBRA"),
          QStringLiteral("DRY FLAT IN THE SHADE")}},
        {QStringLiteral("3 Secagem/11 - Secagem na horizontal por gotejamento à sombra"),
         {QStringLiteral("SECAR NA HORIZONTAL SEM TORCER, À SOMBRA"),
          QStringLiteral("SECAR EN HORIZONTAL SIN ESCURRIR, A LA SOMBRA"), QStringLiteral("DRIP DRY FLAT IN THE SHADE")}},
        {QStringLiteral("4 Passadoria/01 - Passar a ferro até 200 °C"),
         {QStringLiteral("PASSAR A FERRO ATÉ 200 °C"), QStringLiteral("PLANCHAR HASTA 200 °C"),
          QStringLiteral("IRON AT UP TO 200 °C")}},
        {QStringLiteral("4 Passadoria/02 - Passar a ferro até 150 °C"),
         {QStringLiteral("PASSAR A FERRO ATÉ 150 °C"), QStringLiteral("PLANCHAR HASTA 150 °C"),
          QStringLiteral("IRON AT UP TO 150 °C")}},
        {QStringLiteral("4 Passadoria/03 - Passar a ferro até 110 °C, sem vapor"),
         {QStringLiteral("PASSAR A FERRO ATÉ 110 °C, SEM VAPOR"), QStringLiteral("PLANCHAR HASTA 110 °C, SIN VAPOR"),
          QStringLiteral("IRON AT UP TO 110 °C, NO STEAM")}},
        {QStringLiteral("4 Passadoria/03a - Passar a ferro sem vapor"),
         {QStringLiteral("PASSAR A FERRO SEM VAPOR"), QStringLiteral("PLANCHAR SIN VAPOR"),
          QStringLiteral("IRON WITHOUT STEAM")}},
        {QStringLiteral("4 Passadoria/04 - Não passar a ferro"),
         {QStringLiteral("NÃO PASSAR A FERRO"), QStringLiteral("NO PLANCHAR"), QStringLiteral("DO NOT IRON")}},
        {QStringLiteral("5 Limpeza Profissional/01 - Limpeza a seco profissional P"),
         {QStringLiteral("LIMPEZA A SECO PROFISSIONAL (P)"), QStringLiteral("LIMPIEZA EN SECO PROFESIONAL (P)"),
          QStringLiteral("PROFESSIONAL DRY CLEAN (P)")}},
        {QStringLiteral("5 Limpeza Profissional/02 - Limpeza a seco profissional P, processo suave"),
         {QStringLiteral("LIMPEZA A SECO PROFISSIONAL (P), PROCESSO SUAVE"),
          QStringLiteral("LIMPIEZA EN SECO PROFESIONAL (P), PROCESO SUAVE"),
          QStringLiteral("PROFESSIONAL DRY CLEAN (P), GENTLE CYCLE")}},
        {QStringLiteral("5 Limpeza Profissional/03 - Limpeza a seco profissional F"),
         {QStringLiteral("LIMPEZA A SECO PROFISSIONAL (F)"), QStringLiteral("LIMPIEZA EN SECO PROFESIONAL (F)"),
          QStringLiteral("PROFESSIONAL DRY CLEAN (F)")}},
        {QStringLiteral("5 Limpeza Profissional/04 - Limpeza a seco profissional F, processo suave"),
         {QStringLiteral("LIMPEZA A SECO PROFISSIONAL (F), PROCESSO SUAVE"),
          QStringLiteral("LIMPIEZA EN SECO PROFESIONAL (F), PROCESO SUAVE"),
          QStringLiteral("PROFESSIONAL DRY CLEAN (F), GENTLE CYCLE")}},
        {QStringLiteral("5 Limpeza Profissional/05 - Não limpar a seco"),
         {QStringLiteral("NÃO LIMPAR A SECO"), QStringLiteral("NO LIMPIAR EN SECO"), QStringLiteral("DO NOT DRY CLEAN")}},
        {QStringLiteral("5 Limpeza Profissional/06 - Limpeza úmida profissional W"),
         {QStringLiteral("LIMPEZA ÚMIDA PROFISSIONAL (W)"), QStringLiteral("LIMPIEZA EN HÚMEDO PROFESIONAL (W)"),
          QStringLiteral("PROFESSIONAL WET CLEAN (W)")}},
        {QStringLiteral("5 Limpeza Profissional/07 - Limpeza úmida profissional W, processo suave"),
         {QStringLiteral("LIMPEZA ÚMIDA PROFISSIONAL (W), PROCESSO SUAVE"),
          QStringLiteral("LIMPIEZA EN HÚMEDO PROFESIONAL (W), PROCESO SUAVE"),
          QStringLiteral("PROFESSIONAL WET CLEAN (W), GENTLE CYCLE")}},
        {QStringLiteral("5 Limpeza Profissional/08 - Limpeza úmida profissional W, processo muito suave"),
         {QStringLiteral("LIMPEZA ÚMIDA PROFISSIONAL (W), PROCESSO MUITO SUAVE"),
          QStringLiteral("LIMPIEZA EN HÚMEDO PROFESIONAL (W), PROCESO MUY SUAVE"),
          QStringLiteral("PROFESSIONAL WET CLEAN (W), VERY GENTLE CYCLE")}},
        {QStringLiteral("5 Limpeza Profissional/09 - Não fazer limpeza úmida profissional"),
         {QStringLiteral("NÃO FAZER LIMPEZA ÚMIDA PROFISSIONAL"), QStringLiteral("NO LIMPIAR EN HÚMEDO PROFESIONAL"),
          QStringLiteral("DO NOT WET CLEAN")}},
    };
    return entries;
}

// "1 Lavagem/07 - Lavagem a 40 °C" of a path, its letters composed as the table writes them.
QString key_of(const QString &path)
{
    const QString file = care_symbol_rules::file_name_of(path);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? file.left(dot) : file;
    return (care_symbol_rules::parent_folder_name(path) + QLatin1Char('/') + stem).normalized(QString::NormalizationForm_C);
}

int process_of(const QString &path)
{
    const qsizetype index = care_symbol_rules::ordered_symbol_folders().indexOf(care_symbol_rules::parent_folder_name(path));
    return index < 0 ? int(care_symbol_rules::ordered_symbol_folders().size()) : int(index);
}

} // namespace

const Instruction *for_symbol(const QString &path)
{
    const QString key = key_of(path);
    for (const Entry &entry : table())
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return &entry.second;
    return nullptr;
}

QStringList symbol_keys()
{
    QStringList keys;
    for (const Entry &entry : table())
        keys << entry.first;
    return keys;
}

QString instructions_text(const QStringList &symbol_paths, const Choice &choice)
{
    QStringList paths = symbol_paths;
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString &a, const QString &b) { return process_of(a) < process_of(b); });
    QList<const Instruction *> instructions;
    for (const QString &path : paths)
        if (const Instruction *instruction = for_symbol(path); instruction && !instructions.contains(instruction))
            instructions << instruction;

    const QList<Language> languages = content_languages::ordered(choice.languages);
    QStringList lines;
    if (!choice.one_per_line) {
        for (const Instruction *instruction : instructions) {
            QStringList texts;
            for (Language language : languages)
                texts << instruction->text(language);
            lines << content_languages::joined(texts);
        }
    } else {
        for (Language language : languages)
            for (const Instruction *instruction : instructions)
                lines << instruction->text(language);
    }
    return lines.join(QLatin1Char('\n'));
}

QList<Language> languages_of(const QString &line)
{
    const QString key = composition_text::folded_for_matching(line.simplified());
    QList<Language> languages;
    for (Language language : content_languages::ALL_LANGUAGES)
        for (const Entry &entry : table())
            if (!languages.contains(language) && composition_text::folded_for_matching(entry.second.text(language)) == key)
                languages << language;
    return languages;
}

} // namespace care_instructions
