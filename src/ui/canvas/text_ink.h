#pragma once

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QTransform>

class QTextDocument;

// What the ink of a text does on the label, measured on the glyphs that its
// layout really draws (font fallback included): characters that come out as
// empty boxes, and lines whose letters run into the line below.
namespace text_ink {

// The characters of `text` that no font reached from `font` draws, each once,
// in text order. Characters that draw nothing by their nature (spaces, line
// breaks, controls, joiners, variation selectors, combining marks) are not
// counted.
QList<char32_t> missing_glyphs(const QString &text, const QFont &font);

// The ink of each laid-out line of `document`, top to bottom, in the
// document's coordinates: glyph outlines and underlines.
QList<QPainterPath> line_ink(const QTextDocument *document);

// The lines (counted from 0) whose ink, mapped by `to_dots` into printer dots
// and thresholded as the printer's bitmap is, touches the ink of the next
// line: on the same dot or on a neighbouring one, across or diagonally.
QList<int> touching_lines(const QList<QPainterPath> &lines, const QTransform &to_dots);

} // namespace text_ink
