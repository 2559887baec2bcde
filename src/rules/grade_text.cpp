#include "rules/grade_text.h"

#include "model/record_values.h"

#include <QLocale>

namespace grade_text {

const QStringList PRESET_GRADES{
    QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),  QStringLiteral("4"),
    QStringLiteral("6"),  QStringLiteral("8"),  QStringLiteral("10"), QStringLiteral("12"),
    QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("PP"), QStringLiteral("P"),
    QStringLiteral("M"),  QStringLiteral("G"),  QStringLiteral("GG"), QStringLiteral("XGG"),
};

QString _normalize_grade(const QString &value)
{
    QString grade = value.toUpper();
    grade.removeIf([](QChar ch) { return ch.isSpace(); });
    return grade;
}

bool is_preset_grade(const QString &grade) { return PRESET_GRADES.contains(_normalize_grade(grade)); }

QStringList saved_grades_from(const QStringList &stored)
{
    QStringList saved;
    for (const QString &entry : stored) {
        const QString grade = _normalize_grade(entry);
        if (grade.isEmpty() || PRESET_GRADES.contains(grade) || saved.contains(grade))
            continue;
        saved.append(grade);
    }
    return saved;
}

std::optional<QString> length_problem(const QString &grade)
{
    if (grade.size() <= record_values::MAX_TEXT_CHARS)
        return std::nullopt;
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("A grade tem %1 caracteres, e o texto de uma etiqueta pode ter no máximo %2.")
        .arg(brazil.toString(grade.size()), brazil.toString(record_values::MAX_TEXT_CHARS));
}

} // namespace grade_text
