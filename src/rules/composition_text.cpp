#include "rules/composition_text.h"

#include "model/record_values.h"

#include <QChar>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace composition_text {

// Generic fibre names of the Mercosur technical regulation on the labelling of
// textile products, adopted in Brazil by Inmetro: the natural fibres and the
// generic names of the manufactured ones, as they are written on labels.
const QStringList FIBRE_NAMES{
    QStringLiteral("ACETATO"),     QStringLiteral("ACRÍLICO"),    QStringLiteral("ALGODÃO"),
    QStringLiteral("ALPACA"),      QStringLiteral("ANGORÁ"),      QStringLiteral("ARAMIDA"),
    QStringLiteral("CAMELO"),      QStringLiteral("CÂNHAMO"),     QStringLiteral("CARBONO"),
    QStringLiteral("CASHMERE"),    QStringLiteral("CLOROFIBRA"),  QStringLiteral("CUPRO"),
    QStringLiteral("ELASTANO"),    QStringLiteral("ELASTODIENO"), QStringLiteral("ELASTOMULTIÉSTER"),
    QStringLiteral("FLUOROFIBRA"), QStringLiteral("JUTA"),        QStringLiteral("LÃ"),
    QStringLiteral("LHAMA"),       QStringLiteral("LINHO"),       QStringLiteral("LIOCEL"),
    QStringLiteral("METÁLICA"),    QStringLiteral("MODACRÍLICO"), QStringLiteral("MODAL"),
    QStringLiteral("MOHAIR"),      QStringLiteral("POLIAMIDA"),   QStringLiteral("POLIÉSTER"),
    QStringLiteral("POLIETILENO"), QStringLiteral("POLILACTIDA"), QStringLiteral("POLIPROPILENO"),
    QStringLiteral("RAMI"),        QStringLiteral("SEDA"),        QStringLiteral("SISAL"),
    QStringLiteral("TRIACETATO"),  QStringLiteral("VICUNHA"),     QStringLiteral("VIDRO"),
    QStringLiteral("VINILAL"),     QStringLiteral("VISCOSE"),
};

namespace {

const QString LEGEND_WORDS[] = {QStringLiteral("COMPOSIÇÃO"), QStringLiteral("COMPOSICAO")};

bool is_legend_line(const QString &trimmed_line)
{
    const QString key = trimmed_line.toUpper().remove(QLatin1Char(':'));
    return key == LEGEND_WORDS[0] || key == LEGEND_WORDS[1];
}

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

std::optional<AcceptanceProblem> acceptance_problem(const std::vector<CompositionRow> &rows, bool with_legend)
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

    if (std::optional<QString> too_long = length_problem(composed_text(rows, with_legend)))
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

std::vector<CompositionRow> _parse_initial_text(const QString &text)
{
    static const QRegularExpression line_pattern(QStringLiteral("^\\s*([0-9]+(?:[.,][0-9]+)?)\\s*%\\s*(.+)$"));
    std::vector<CompositionRow> rows;
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || is_legend_line(line))
            continue;
        CompositionRow row;
        const QRegularExpressionMatch match = line_pattern.match(line);
        if (match.hasMatch()) {
            row.percent = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            row.material = _normalize_material(match.captured(2));
        } else {
            row.material = _normalize_material(line);
        }
        if (!row.material.isEmpty())
            rows.push_back(row);
    }
    return rows;
}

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

} // namespace composition_text
