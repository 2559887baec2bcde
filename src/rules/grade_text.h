#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The size grade printed on a care label: the standard sizes and the rules
// for the sizes the operator types and saves. Pure functions, no widgets.
namespace grade_text {

// The standard sizes, in display order; they cannot be deleted.
extern const QStringList PRESET_GRADES;

// Trimmed, upper-cased (full Unicode mapping) and with every white space
// character removed, also inside: " p p " and "X\tG" give "PP" and "XG".
QString _normalize_grade(const QString &value);

bool is_preset_grade(const QString &grade);

// The saved sizes as stored: each normalised; empty entries, standard sizes and
// repeats (the first occurrence wins) dropped.
QStringList saved_grades_from(const QStringList &stored);

// Why the size cannot stand on a label (it is longer than a label's text may
// be), as the operator is told; nothing when it can.
std::optional<QString> length_problem(const QString &grade);

} // namespace grade_text
