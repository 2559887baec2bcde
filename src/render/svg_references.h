#pragma once

#include <QByteArray>

#include <optional>

// SVG files drawn in a label may reach no other file. Qt's SVG renderer opens
// whatever an <image> names (a FIFO there hangs it, and any local picture
// could be pulled into a label) and loads the style sheet of an
// <?xml-stylesheet?> instruction, and it offers no switch against either. So
// every SVG is rewritten before the renderer sees it.
namespace svg_references {

// Elements nested deeper than this are refused: the renderer draws nested
// groups by recursion, and no drawing needs more than a few levels.
inline constexpr int MAX_ELEMENT_DEPTH = 256;

// The SVG text without anything that reaches outside it:
// - an <image> is kept only when its href (or xlink:href, under any prefix)
//   is a "data:" URI, which embeds the picture, and that picture is no SVG
//   (which the renderer would draw as it is); a <use> only when its
//   href names a fragment of this document ("#id"); what is not kept is
//   left out with everything inside it;
// - on any other element, an href that is neither loses that attribute
//   (a link <a> keeps what it holds);
// - processing instructions, comments and a document type declaration
//   without an internal subset are left out.
// The drawing is otherwise the same: elements, attributes and text are
// written back as they were read.
//
// Refused (nullopt): text that is no well-formed XML (a compressed .svgz
// among it), a document type declaration with an internal subset (entity
// declarations), an entity reference left unresolved, or elements nested
// deeper than MAX_ELEMENT_DEPTH.
std::optional<QByteArray> without_external_references(const QByteArray &svg);

} // namespace svg_references
