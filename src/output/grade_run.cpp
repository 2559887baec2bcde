#include "output/grade_run.h"

#include "base/nvx_error.h"
#include "model/content_role.h"
#include "model/kind_table.h"
#include "output/zpl_encoding.h"
#include "rules/grade_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace grade_run {

namespace {

bool fail(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

bool is_grade_block(const Record &record)
{
    if (!record.is_object())
        return false;
    const auto role = record.find("custom_role");
    return kind_table::is_kind(record, Kind::Text) && role != record.end() && role->is_string()
           && has_role(QString::fromStdString(role->get<std::string>()), ContentRole::Grade);
}

} // namespace

std::optional<QList<GradeQuantity>> parse_grade_quantities(const QString &text, QString *problem)
{
    if (text.trimmed().isEmpty()) {
        fail(problem, QStringLiteral("Informe os tamanhos e as quantidades, por exemplo P=40,M=60."));
        return std::nullopt;
    }
    static const QRegularExpression whole_number(QStringLiteral("^[0-9]+$"));
    QList<GradeQuantity> quantities;
    const QStringList entries = text.split(QLatin1Char(','));
    for (const QString &raw : entries) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty()) {
            fail(problem, QStringLiteral("Há uma entrada vazia na grade \"%1\".").arg(text));
            return std::nullopt;
        }
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0) {
            fail(problem, QStringLiteral("Falta a quantidade do tamanho \"%1\" (use TAMANHO=QUANTIDADE).").arg(entry));
            return std::nullopt;
        }
        const QString grade = grade_text::_normalize_grade(entry.left(equals));
        const QString amount = entry.mid(equals + 1).trimmed();
        if (grade.isEmpty()) {
            fail(problem, QStringLiteral("Falta o tamanho na entrada \"%1\".").arg(entry));
            return std::nullopt;
        }
        if (amount.isEmpty()) {
            fail(problem, QStringLiteral("Falta a quantidade do tamanho %1.").arg(grade));
            return std::nullopt;
        }
        if (!whole_number.match(amount).hasMatch()) {
            fail(problem, QStringLiteral("A quantidade do tamanho %1 deve ser um número inteiro de 0 a %2, não \"%3\".")
                              .arg(grade, QString::number(MAX_QUANTITY), amount));
            return std::nullopt;
        }
        bool ok = false;
        const qlonglong value = amount.toLongLong(&ok);
        if (!ok || value > MAX_QUANTITY) {
            fail(problem, QStringLiteral("A quantidade do tamanho %1 deve ser um número inteiro de 0 a %2, não \"%3\".")
                              .arg(grade, QString::number(MAX_QUANTITY), amount));
            return std::nullopt;
        }
        const bool repeated =
            std::any_of(quantities.cbegin(), quantities.cend(), [&](const GradeQuantity &seen) { return seen.grade == grade; });
        if (repeated) {
            fail(problem, QStringLiteral("O tamanho %1 aparece mais de uma vez.").arg(grade));
            return std::nullopt;
        }
        quantities.append({grade, int(value)});
    }
    return quantities;
}

QString format_grade_quantities(const QList<GradeQuantity> &quantities)
{
    QStringList parts;
    for (const GradeQuantity &entry : quantities)
        parts << entry.grade + QLatin1Char('=') + QString::number(entry.quantity);
    return parts.join(QLatin1Char(','));
}

QList<GradeQuantity> printed_entries(const QList<GradeQuantity> &quantities)
{
    QList<GradeQuantity> printed;
    for (const GradeQuantity &entry : quantities)
        if (entry.quantity > 0)
            printed.append(entry);
    return printed;
}

QList<int> grade_block_indexes(const Document &document)
{
    QList<int> indexes;
    for (std::size_t i = 0; i < document.items.size(); ++i)
        if (is_grade_block(document.items[i]))
            indexes.append(int(i));
    return indexes;
}

QString grade_block_problem(int count)
{
    if (count == 1)
        return {};
    if (count == 0)
        return QStringLiteral("Esta etiqueta não tem bloco de grade. Insira a grade pelo botão \"Adicionar Grade\" "
                              "antes de imprimir a grade.");
    return QStringLiteral("Esta etiqueta tem %1 blocos de grade. Deixe apenas um bloco de grade para imprimir a "
                          "grade.")
        .arg(count);
}

std::optional<QString> current_grade_text(const Document &document)
{
    const QList<int> indexes = grade_block_indexes(document);
    if (indexes.size() != 1)
        return std::nullopt;
    const Record &record = document.items[std::size_t(indexes.first())];
    const auto text = record.find("text");
    if (text == record.end() || !text->is_string())
        return QString();
    return QString::fromStdString(text->get<std::string>());
}

Document document_with_grade(const Document &document, const QString &grade)
{
    const QList<int> indexes = grade_block_indexes(document);
    if (indexes.size() != 1)
        throw NvxError(grade_block_problem(int(indexes.size())));
    Document copy = document;
    copy.items[std::size_t(indexes.first())]["text"] = grade.toStdString();
    return copy;
}

QStringList listed_grades(const QString &current_grade, const QStringList &saved_grades, const QList<GradeQuantity> &remembered)
{
    QStringList listed;
    auto add = [&listed](const QString &value) {
        const QString grade = grade_text::_normalize_grade(value);
        if (!grade.isEmpty() && !listed.contains(grade))
            listed.append(grade);
    };
    add(current_grade);
    for (const QString &grade : grade_text::PRESET_GRADES)
        add(grade);
    for (const QString &grade : saved_grades)
        add(grade);
    for (const GradeQuantity &entry : remembered)
        add(entry.grade);
    return listed;
}

GradeRunPlan plan_grade_run(const LabelConfig &config, const QList<GradeQuantity> &quantities, bool separator)
{
    GradeRunPlan plan;
    for (const GradeQuantity &entry : printed_entries(quantities)) {
        const PrintRows rows = requested_labels_to_print_rows(config, entry.quantity);
        plan.sizes.append({entry.grade, rows.requested, rows.rows, rows.total});
        plan.requested += rows.requested;
        plan.rows += rows.rows;
        plan.total += rows.total;
    }
    if (separator && plan.sizes.size() > 1)
        plan.separators = int(plan.sizes.size()) - 1;
    return plan;
}

QString plan_summary(const GradeRunPlan &plan)
{
    QStringList parts;
    for (const GradeRows &size : plan.sizes)
        parts << QStringLiteral("%1: %2").arg(size.grade, QString::number(size.requested));
    parts << QStringLiteral("Total solicitado: %1").arg(plan.requested) << QStringLiteral("Linhas impressas: %1").arg(plan.rows)
          << QStringLiteral("Total impresso: %1").arg(plan.total);
    if (plan.separators > 0)
        parts << QStringLiteral("Separadores: %1").arg(plan.separators);
    return parts.join(QStringLiteral(" | "));
}

QString project_key(const QString &project_path)
{
    if (project_path.isEmpty())
        return {};
    QString path = QDir::cleanPath(QFileInfo(project_path).absoluteFilePath());
#ifdef Q_OS_WIN
    path = path.toLower();
#endif
    return path;
}

} // namespace grade_run
