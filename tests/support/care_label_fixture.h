#pragma once

#include "model/document.h"

#include <QString>
#include <QStringList>

// A care-symbol picture of the project's own asset folder, by category
// folder and file name.
QString care_symbol_asset(const QString &folder, const QString &file);

// Five care symbols, one of each category (washing at 40 °C, no bleach, line
// drying, ironing up to 150 °C, no dry cleaning).
QStringList five_care_symbols();

// A 9-point Arial text block of `role` at (x, y).
Record role_text_record(const char *role, const char *text, double x, double y);

// A 60 × 50 mm label with the manufacturer line `cnpj_line`, the origin, the
// composition, the size grade when `with_grade`, and the five care symbols.
Document complete_care_label(const char *cnpj_line, bool with_grade = true);
