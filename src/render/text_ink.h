#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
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

// The ink of one laid-out line: its glyphs where the layout places them,
// its underline, and the rectangle that holds both, in the document's
// coordinates.
struct LineInk {
    QList<QGlyphRun> glyphs;
    QList<QRectF> underlines;
    QRectF bounds;
};

// The ink of each line of `document`, top to bottom.
QList<LineInk> line_ink(const QTextDocument *document);

// The lines (counted from 0) whose ink, painted as the label's text is
// painted with `to_dots` taking the document into printer dots (hinting
// included) and thresholded as the printer's bitmap is, touches the ink of
// the next line: on the same dot or on a neighbouring one, across or
// diagonally.
QList<int> touching_lines(const QList<LineInk> &lines, const QTransform &to_dots);

} // namespace text_ink
