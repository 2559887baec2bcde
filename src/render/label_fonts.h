#pragma once

#include "render/design_shape.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The fonts a label's texts print in. Labels name "Arial"; where Liberation
// Sans is installed (the Linux package depends on fonts-liberation) they
// print in it, whose letters have Arial's widths. It is asked for by its own
// name: the font database finds it at once, instead of sorting every
// installed font for a stand-in for the missing "Arial", and the dots are the
// same whatever other fonts the machine has. Where neither Liberation Sans nor
// Arial itself is installed, an "Arial" label would print in whatever font
// fontconfig chose, with other widths: the command line refuses it.
namespace label_fonts {

inline constexpr const char *ARIAL = "Arial";
inline constexpr const char *ARIAL_METRIC_TWIN = "Liberation Sans";

// The family to ask the font database for when a label names `family`:
// Liberation Sans for "Arial" (in any case) where it is installed, any other
// family as it is. Needs the QGuiApplication.
QString printing_family(const QString &family);

// Why texts in `family` would not print as the label means them here, in
// Portuguese; empty when they do. Only "Arial" is known to the labels by its
// widths: other families print in the installed font of that name.
QString unavailable_family_text(const QString &family);

// The families the shapes' texts print in (texts, the human-readable line of
// barcodes), each once, in the order of the shapes.
QStringList families_of_shapes(const std::vector<std::unique_ptr<DesignShape>> &shapes);

} // namespace label_fonts
