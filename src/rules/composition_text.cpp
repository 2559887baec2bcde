#include "rules/composition_text.h"

#include "model/record_values.h"
#include "rules/fibre_names.h"

#include <QChar>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace composition_text {

const QStringList FIBRE_NAMES = fibre_names::portuguese_names();

namespace {

bool is_legend_line(const QString &trimmed_line) { return legend_languages(trimmed_line).has_value(); }

} // namespace

QString _normalize_material(const QString &material)
{
    // simplified() trims and turns every run of white space into one space.
    return material.simplified().toUpper();
}

double round_percent(double value) { return std::round(value * 100.0) / 100.0; }

QString _format_percent(double value)
{
    const double whole = std::round(value);
    if (std::abs(value - whole) < 0.001)
        return QString::number(static_cast<long long>(whole));
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

std::vector<NormalizedRow> _normalized_rows(const std::vector<CompositionRow> &rows)
{
    std::vector<NormalizedRow> result;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString material = _normalize_material(rows[i].material);
        if (material.isEmpty())
            continue;
        result.push_back({round_percent(rows[i].percent), material, static_cast<int>(i)});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const NormalizedRow &a, const NormalizedRow &b) { return a.percent > b.percent; });
    return result;
}

QString composed_text(const std::vector<CompositionRow> &rows, bool with_legend)
{
    QStringList lines;
    if (with_legend)
        lines.append(LEGEND_LINE);
    for (const NormalizedRow &row : _normalized_rows(rows)) {
        if (row.percent > 0.0)
            lines.append(_format_percent(row.percent) + QStringLiteral("% ") + row.material);
        else
            lines.append(row.material);
    }
    return lines.join(QLatin1Char('\n')).trimmed().toUpper();
}

double current_total(const std::vector<CompositionRow> &rows)
{
    double total = 0.0;
    for (const CompositionRow &row : rows)
        total += row.percent;
    return round_percent(total);
}

double remaining_percent(const std::vector<CompositionRow> &rows)
{
    return std::max(0.0, round_percent(100.0 - current_total(rows)));
}

std::optional<AcceptanceProblem> acceptance_problem(const std::vector<CompositionRow> &rows, bool with_legend,
                                                    const Choice &choice)
{
    const std::vector<NormalizedRow> normalized = _normalized_rows(rows);
    if (normalized.empty())
        return AcceptanceProblem{QStringLiteral("Informe ao menos um material para inserir a composição."), {}};

    // A share without a material would count in the total and be missing from the label.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double percent = round_percent(rows[i].percent);
        if (percent > 0.0 && _normalize_material(rows[i].material).isEmpty())
            return AcceptanceProblem{QStringLiteral("A linha %1 tem %2% e nenhum material. Informe o material ou "
                                                    "remova a linha.")
                                         .arg(i + 1)
                                         .arg(_format_percent(percent)),
                                     static_cast<int>(i)};
    }

    // A fibre belongs on one line with its whole share.
    QHash<QString, int> first_row_of;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString material = _normalize_material(rows[i].material);
        if (material.isEmpty())
            continue;
        const QString key = folded_for_matching(material);
        const auto found = first_row_of.constFind(key);
        if (found == first_row_of.cend()) {
            first_row_of.insert(key, static_cast<int>(i));
            continue;
        }
        return AcceptanceProblem{QStringLiteral("O material %1 aparece nas linhas %2 e %3. Junte os percentuais "
                                                "em uma só linha.")
                                     .arg(_normalize_material(rows[*found].material))
                                     .arg(*found + 1)
                                     .arg(i + 1),
                                 static_cast<int>(i)};
    }

    const double total = current_total(rows);
    if (std::abs(total - 100.0) > 0.009) {
        const double difference = round_percent(100.0 - total);
        const QString detail = difference > 0.0
                                   ? QStringLiteral("Faltam %1% para completar 100%.").arg(_format_percent(difference))
                                   : QStringLiteral("O total passou %1% de 100%.").arg(_format_percent(std::abs(difference)));
        return AcceptanceProblem{
            QStringLiteral("A composição precisa totalizar 100%. Total atual: %1%.").arg(_format_percent(total))
                + QLatin1Char('\n') + detail,
            {}};
    }

    if (std::optional<QString> too_long = length_problem(composed_text(rows, with_legend, choice)))
        return AcceptanceProblem{*too_long + QStringLiteral(" Encurte os materiais."), {}};
    return std::nullopt;
}

std::optional<QString> length_problem(const QString &composed)
{
    if (composed.size() <= record_values::MAX_TEXT_CHARS)
        return std::nullopt;
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("A composição tem %1 caracteres, e o texto de uma etiqueta pode ter no máximo %2.")
        .arg(brazil.toString(composed.size()), brazil.toString(record_values::MAX_TEXT_CHARS));
}

std::vector<CompositionRow> _parse_initial_text(const QString &text) { return read_composition(text).rows; }

bool _text_has_composition_legend(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : normalised.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return is_legend_line(trimmed);
    }
    return false;
}

QString folded_for_matching(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (ch.category() != QChar::Mark_NonSpacing)
            folded.append(ch);
    }
    return folded.toCaseFolded();
}

QString legend_word(Language language)
{
    switch (language) {
    case Language::Spanish:
        return QStringLiteral("COMPOSICIÓN");
    case Language::English:
        return QStringLiteral("COMPOSITION");
    case Language::Portuguese:
        break;
    }
    return QStringLiteral("COMPOSIÇÃO");
}

QString legend_line(const QList<Language> &languages)
{
    QStringList words;
    for (Language language : languages)
        words << legend_word(language);
    return content_languages::joined(words) + QLatin1Char(':');
}

std::optional<QList<Language>> legend_languages(const QString &line)
{
    // The words as they stand: "COMPOSIÇÃO :" (a space before the colon) is text, not a legend.
    const QStringList words = line.toUpper().remove(QLatin1Char(':')).split(QStringLiteral(" / "));
    QList<Language> languages;
    for (const QString &word : words) {
        const QString key = folded_for_matching(word);
        bool known = false;
        for (Language language : content_languages::ALL_LANGUAGES) {
            if (key == folded_for_matching(legend_word(language))) {
                languages << language;
                known = true;
                break;
            }
        }
        if (!known)
            return std::nullopt;
    }
    return languages;
}

QString material_in(const QString &material, Language language, const QList<Language> &languages)
{
    if (const fibre_names::Fibre *fibre = fibre_names::find(material))
        return fibre->name(language);
    const QStringList parts = material.split(QStringLiteral(" / "));
    const qsizetype index = languages.indexOf(language);
    if (parts.size() > 1 && index >= 0)
        return parts.at(std::min(index, parts.size() - 1)).trimmed();
    return material;
}

namespace {

QString row_line(double percent, const QString &material)
{
    return percent > 0.0 ? _format_percent(percent) + QStringLiteral("% ") + material : material;
}

// The names of one fibre sharing a line; any other material as it is.
QString shared_line_material(const QString &material, const QList<Language> &languages)
{
    const fibre_names::Fibre *fibre = fibre_names::find(material);
    if (!fibre)
        return material;
    QStringList names;
    for (Language language : languages)
        names << fibre->name(language);
    return content_languages::joined(names);
}

} // namespace

QString composed_text(const std::vector<CompositionRow> &rows, bool with_legend, const Choice &choice)
{
    const QList<Language> languages = content_languages::ordered(choice.languages);
    if (languages.size() == 1)
        return composed_text(rows, with_legend);
    const std::vector<NormalizedRow> normalized = _normalized_rows(rows);
    QStringList lines;
    if (!choice.one_per_line) {
        if (with_legend)
            lines.append(legend_line(languages));
        for (const NormalizedRow &row : normalized)
            lines.append(row_line(row.percent, shared_line_material(row.material, languages)));
    } else {
        for (qsizetype i = 0; i < languages.size(); ++i) {
            if (with_legend)
                lines.append(legend_line({languages[i]}));
            else if (i > 0)
                lines.append(QString());
            for (const NormalizedRow &row : normalized)
                lines.append(row_line(row.percent, material_in(row.material, languages[i], languages)));
        }
    }
    return lines.join(QLatin1Char('\n')).trimmed().toUpper();
}

namespace {

// One line of a composition read into a row: "45,5 % Algodão" as percentage
// and material, any other line as a material at 0 %.
CompositionRow read_row(const QString &line)
{
    static const QRegularExpression line_pattern(QStringLiteral("^\\s*([0-9]+(?:[.,][0-9]+)?)\\s*%\\s*(.+)$"));
    CompositionRow row;
    const QRegularExpressionMatch match = line_pattern.match(line);
    if (match.hasMatch()) {
        row.percent = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        row.material = _normalize_material(match.captured(2));
    } else {
        row.material = _normalize_material(line);
    }
    return row;
}

// The one fibre that every name of a "A / B / C" material names; nothing
// when the parts name different fibres or none.
const fibre_names::Fibre *fibre_of_all_parts(const QString &material)
{
    const QStringList parts = material.split(QStringLiteral(" / "));
    const fibre_names::Fibre *fibre = fibre_names::find(parts.first());
    for (const QString &part : parts)
        if (!fibre || fibre_names::find(part) != fibre)
            return nullptr;
    return fibre;
}

// A row as the dialog holds it: a line of names of one fibre becomes its first name.
CompositionRow held_row(CompositionRow row)
{
    if (row.material.contains(QStringLiteral(" / ")) && fibre_of_all_parts(row.material))
        row.material = row.material.section(QStringLiteral(" / "), 0, 0).trimmed();
    return row;
}

struct Block {
    std::optional<QList<Language>> legend;
    QStringList lines;
    std::vector<CompositionRow> rows;
};

// A later block repeats the first in another language: its legend names
// another language than the first block's, or it has the same percentages,
// row by row, and the same fibres where the rows name fibres of the table
// (without a legend of its own, at least one row must name a fibre).
bool is_translation(const Block &first, const Block &later)
{
    if (first.rows.empty())
        return false;
    if (later.legend && later.legend->size() == 1 && first.legend && !first.legend->contains(later.legend->first()))
        return true;
    if (first.rows.size() != later.rows.size())
        return false;
    int same_fibres = 0;
    for (std::size_t i = 0; i < first.rows.size(); ++i) {
        if (round_percent(first.rows[i].percent) != round_percent(later.rows[i].percent))
            return false;
        const fibre_names::Fibre *a = fibre_names::find(first.rows[i].material);
        const fibre_names::Fibre *b = fibre_names::find(later.rows[i].material);
        if (a != b)
            return false;
        if (a)
            ++same_fibres;
    }
    return same_fibres > 0 || later.legend.has_value();
}

// The blocks of a text: a legend after rows, or a blank line after rows,
// opens a new block; a block that is no translation of the first belongs to
// the first (its rows are read as rows of the composition, as they always were).
std::vector<Block> split_blocks(const QString &text)
{
    std::vector<Block> found(1);
    bool after_blank = false;
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            after_blank = !found.back().rows.empty();
            continue;
        }
        if (const std::optional<QList<Language>> legend = legend_languages(line)) {
            if (!found.back().rows.empty())
                found.push_back(Block{legend, {}, {}});
            else if (!found.back().legend)
                found.back().legend = legend;
            after_blank = false;
            continue;
        }
        if (after_blank)
            found.push_back(Block{});
        after_blank = false;
        found.back().lines << line;
        CompositionRow row = held_row(read_row(line));
        if (!row.material.isEmpty())
            found.back().rows.push_back(row);
    }
    std::vector<Block> blocks{found.front()};
    for (std::size_t i = 1; i < found.size(); ++i) {
        if (is_translation(blocks.front(), found[i])) {
            blocks.push_back(found[i]);
            continue;
        }
        Block &first = blocks.front();
        first.lines << found[i].lines;
        first.rows.insert(first.rows.end(), found[i].rows.begin(), found[i].rows.end());
    }
    return blocks;
}

// The languages in which every fibre of the block is named; every language
// when the block names no fibre of the table, or a single language its legend names.
QList<Language> languages_of_block(const Block &block)
{
    if (block.legend && block.legend->size() == 1)
        return *block.legend;
    QList<Language> languages = content_languages::ALL_LANGUAGES;
    bool any = false;
    for (const CompositionRow &row : block.rows) {
        const fibre_names::Fibre *fibre = fibre_names::find(row.material);
        if (!fibre)
            continue;
        any = true;
        const QList<Language> named = fibre_names::languages_of(*fibre, row.material);
        languages.removeIf([&](Language language) { return !named.contains(language); });
    }
    return any && !languages.isEmpty() ? languages : content_languages::ALL_LANGUAGES;
}

std::optional<Language> language_of_block(const Block &block)
{
    const QList<Language> languages = languages_of_block(block);
    if (languages.size() == content_languages::ALL_LANGUAGES.size() && !(block.legend && block.legend->size() == 1))
        return std::nullopt;
    return languages.first();
}

// The choices in which the rows' shared lines read as they are written:
// every choice whose names, joined, give each row that names a fibre. None
// when no row holds names of one fibre in several languages.
QList<QList<Language>> shared_line_candidates(const Block &block)
{
    const QList<QList<Language>> all{{Language::Portuguese, Language::Spanish, Language::English},
                                     {Language::Portuguese, Language::Spanish},
                                     {Language::Portuguese, Language::English}};
    bool shared = false;
    for (const QString &line : block.lines) {
        const CompositionRow row = read_row(line);
        shared = shared || (row.material.contains(QStringLiteral(" / ")) && fibre_of_all_parts(row.material));
    }
    if (!shared)
        return {};
    // Spelt as the table spells the names first, then without regard to accents.
    for (const bool folded : {false, true}) {
        QList<QList<Language>> candidates = all;
        for (const QString &line : block.lines) {
            const CompositionRow row = read_row(line);
            const fibre_names::Fibre *fibre = fibre_of_all_parts(row.material);
            if (!fibre)
                continue;
            const QString written = folded ? folded_for_matching(row.material) : row.material;
            candidates.removeIf([&](const QList<Language> &languages) {
                const QString composed = shared_line_material(fibre->portuguese, languages);
                return (folded ? folded_for_matching(composed) : composed) != written;
            });
        }
        if (!candidates.isEmpty())
            return candidates;
    }
    return {};
}

} // namespace

ReadComposition read_composition(const QString &text, const Choice &preferred)
{
    const std::vector<Block> blocks = split_blocks(text);
    ReadComposition result;
    result.legend = _text_has_composition_legend(text);
    result.rows = blocks.front().rows;
    result.choice = preferred;
    result.choice.languages = content_languages::ordered(preferred.languages);

    if (blocks.size() > 1) {
        // Materials outside the table keep the names of every block: "A / B / C".
        for (std::size_t i = 0; i < result.rows.size(); ++i) {
            if (fibre_names::find(result.rows[i].material))
                continue;
            QStringList names;
            for (const Block &block : blocks)
                if (block.rows.size() == result.rows.size())
                    names << block.rows[i].material;
            result.rows[i].material = content_languages::joined(names);
        }
        // Each block in the first language it can be that no block before took,
        // the operator's languages first where its names read in several.
        QList<Language> languages;
        for (const Block &block : blocks) {
            const QList<Language> possible = languages_of_block(block);
            std::optional<Language> language;
            for (const QList<Language> &order : {result.choice.languages, possible, content_languages::ALL_LANGUAGES})
                for (Language next : order)
                    if (!language && possible.contains(next) && !languages.contains(next))
                        language = next;
            for (Language next : content_languages::ALL_LANGUAGES)
                if (!language && !languages.contains(next))
                    language = next;
            if (language)
                languages << *language;
        }
        result.choice.languages = content_languages::ordered(languages);
        result.choice.one_per_line = true;
        return result;
    }

    const Block &only = blocks.front();
    if (only.legend && only.legend->size() > 1) {
        result.choice.languages = content_languages::ordered(*only.legend);
        result.choice.one_per_line = false;
        return result;
    }
    const QList<QList<Language>> candidates = shared_line_candidates(only);
    if (!candidates.isEmpty()) {
        result.choice.one_per_line = false;
        if (!candidates.contains(result.choice.languages))
            result.choice.languages = candidates.first();
    }
    return result;
}

std::vector<LanguageBlock> language_blocks(const QString &text)
{
    std::vector<LanguageBlock> result;
    for (const Block &block : split_blocks(text))
        result.push_back({language_of_block(block), block.lines});
    return result;
}

} // namespace composition_text
