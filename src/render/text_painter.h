#pragma once

#include "render/editing_aids.h"

#include <QFont>
#include <QString>

#include <memory>

class QObject;
class QPainter;
class QTextDocument;

// What a text item shows: its text (already cleaned) and how it is set.
struct TextLook {
    QString text;
    QString font_family;
    int font_size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double line_spacing = 0.8;
    QString text_alignment = QStringLiteral("center");
};

// Lays a text item's text out with Qt's rich-text layout, one paragraph with
// explicit line breaks and never wrapped, and paints that layout. The canvas's
// rich-text child shows the same document, so the canvas and the label show
// the same pixels.
namespace text_painter {

QFont font(const TextLook &look);

// The document as the label shows it: the widest line plus 8 units wide, and
// lengthened below the last line until that line's ink fits inside it. An
// empty text is laid out as one space. The document is filled in whole
// before anything lays it out.
std::unique_ptr<QTextDocument> build_document(const TextLook &look);

// Paints `document` at the item's origin as QGraphicsTextItem paints its
// document: clipped to the document's box, in black, without a cursor or a
// selection.
void paint(QPainter *painter, QTextDocument *document, EditingAids aids);

} // namespace text_painter
