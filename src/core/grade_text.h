#pragma once

#include <QString>
#include <QStringList>

// The size grade printed on a care label: the standard sizes and the rules
// for the sizes the operator types and saves. Pure functions, no widgets.
namespace grade_text {

// The standard sizes, in display order; they cannot be deleted.
extern const QStringList PRESET_GRADES;

// Trimmed, upper-cased (full Unicode mapping) and with every space removed: " p p " gives "PP".
QString _normalize_grade(const QString &value);

bool is_preset_grade(const QString &grade);

// The saved sizes as stored: each normalised; empty entries, standard sizes and
// repeats (the first occurrence wins) dropped.
QStringList saved_grades_from(const QStringList &stored);

} // namespace grade_text
