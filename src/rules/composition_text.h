#pragma once

#include "rules/content_languages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The text of a fibre composition: rows of percentage and material composed
// into upper-case lines, largest share first, and read back from a label's
// text. Pure functions, no widgets.
namespace composition_text {

// The first line of a composition when the legend is asked for.
inline const QString LEGEND_LINE = QStringLiteral("COMPOSIÇÃO:");

// One row as the operator entered it, in display order.
struct CompositionRow {
    double percent = 0.0;
    QString material;

    bool operator==(const CompositionRow &other) const { return percent == other.percent && material == other.material; }
};

// A row that takes part in the text: its percentage rounded to two decimals,
// its material normalised (never empty) and its place in the display order.
struct NormalizedRow {
    double percent = 0.0;
    QString material;
    int position = 0;
};

// The generic fibre names that Brazilian care labels use, offered while the
// operator types a material. Upper case, in alphabetical order (the
// Portuguese names of the fibre table, fibre_names.h).
extern const QStringList FIBRE_NAMES;

// Trimmed, upper-cased (full Unicode mapping), every run of white space inside made one space.
QString _normalize_material(const QString &material);

// 100 and 45 without decimals (within 0.001 of a whole number); otherwise at
// most two decimals after a comma: 12,5 and 33,33.
QString _format_percent(double value);

double round_percent(double value);

// The rows that have a material, highest percentage first; equal shares keep their display order.
std::vector<NormalizedRow> _normalized_rows(const std::vector<CompositionRow> &rows);

// "COMPOSIÇÃO:" (with the legend), then one line per normalised row ("60% ALGODÃO", or the
// material alone at 0 %), joined with LF, trimmed and upper-cased. Empty when nothing is left.
QString composed_text(const std::vector<CompositionRow> &rows, bool with_legend);

using content_languages::Choice;
using content_languages::Language;

// "COMPOSIÇÃO", "COMPOSICIÓN", "COMPOSITION".
QString legend_word(Language language);
// The legend of the languages, ending in a colon: "COMPOSIÇÃO / COMPOSICIÓN / COMPOSITION:".
QString legend_line(const QList<Language> &languages);
// The languages that a legend line names, in its order ("Composición:" is
// Spanish; the Portuguese legend may be written without accents); nothing
// when the line is not a legend.
std::optional<QList<Language>> legend_languages(const QString &line);

// How a material is written in `language`: a fibre of the table by its name
// in that language; any other material, typed as "A / B / C" with a name per
// language of `languages`, by its part for the language; otherwise as it is.
QString material_in(const QString &material, Language language, const QList<Language> &languages);

// The text in the chosen languages. Portuguese alone is the text above. With
// more languages and the names sharing a line, a legend
// "COMPOSIÇÃO / COMPOSICIÓN / COMPOSITION:" and one line per row with the
// percentage once and the names joined by " / " (a name spelt as in an
// earlier language written once: "30% POLIÉSTER / POLYESTER"). With one
// language per line, one block per language in writing order, each with its
// own legend, or after a blank line when there is no legend.
QString composed_text(const std::vector<CompositionRow> &rows, bool with_legend, const Choice &choice);

// A composition text read back: its rows (in the first language's block),
// whether it opens with a legend, and the languages and layout it was
// written in.
struct ReadComposition {
    std::vector<CompositionRow> rows;
    bool legend = false;
    Choice choice;
};

// Reads any text that composed_text writes, and any other as
// _parse_initial_text does. A line of names of one fibre ("ALGODÃO / ALGODÓN")
// is one row of its first name; further blocks with the same percentages and
// the same fibres are the translations of the first one. The languages are
// those the text shows; `preferred` where the text does not tell (a text in
// Portuguese alone, or "POLIÉSTER / POLYESTER", which reads in two choices alike).
ReadComposition read_composition(const QString &text, const Choice &preferred = Choice());

// One language's block of a composition text as written: the language its
// legend or its fibre names show (nothing when they do not tell), and its
// lines other than the legend, as they stand.
struct LanguageBlock {
    std::optional<Language> language;
    QStringList lines;
};

// The blocks of a composition text, split as read_composition splits them:
// one block for a text written in one language or with the names sharing
// the lines.
std::vector<LanguageBlock> language_blocks(const QString &text);

// The sum of every row's percentage, rows without material included, rounded to two decimals.
double current_total(const std::vector<CompositionRow> &rows);
// 100 minus the current total, rounded to two decimals, never below 0.
double remaining_percent(const std::vector<CompositionRow> &rows);

// Why the rows cannot be inserted: the warning's text and, where one row is
// at fault, its place in the display order (counted from 0).
struct AcceptanceProblem {
    QString message;
    std::optional<int> row;
};

// Nothing when the rows can be inserted. Refused, in this order: no material
// at all; a row with a percentage and no material; a material entered in two
// rows (compared without regard to case, accents or spacing); a total other
// than 100 %; a composed text longer than a label's text may be.
// The length is that of the text in `choice`'s languages.
std::optional<AcceptanceProblem> acceptance_problem(const std::vector<CompositionRow> &rows, bool with_legend,
                                                    const content_languages::Choice &choice = content_languages::Choice());

// Why the composed text cannot stand on a label (it is longer than a label's
// text may be), as the operator is told; nothing when it can.
std::optional<QString> length_problem(const QString &composed);

// The rows of a composition text: legend lines skipped, "45,5 % Algodão" and "54.5%Viscose"
// read as percentage and material, any other line as a material at 0 %.
std::vector<CompositionRow> _parse_initial_text(const QString &text);

// True when the first non-blank line is a legend ("COMPOSIÇÃO:" or "COMPOSICAO", any case, or the
// legend of other languages: "COMPOSIÇÃO / COMPOSICIÓN:", "COMPOSITION:").
bool _text_has_composition_legend(const QString &text);

// The text folded for matching: accents removed, case folded ("Algodão" matches "ALGODAO").
QString folded_for_matching(const QString &text);

} // namespace composition_text
