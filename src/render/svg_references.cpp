#include "render/svg_references.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace svg_references {

namespace {

bool is_href(QStringView qualified_name) { return qualified_name == u"href" || qualified_name.endsWith(u":href"); }

bool is_embedded(QStringView reference) { return reference.trimmed().startsWith(u"data:", Qt::CaseInsensitive); }

bool is_fragment(QStringView reference) { return reference.trimmed().startsWith(u'#'); }

QStringView local_name(QStringView qualified_name)
{
    const qsizetype colon = qualified_name.lastIndexOf(u':');
    return colon < 0 ? qualified_name : qualified_name.mid(colon + 1);
}

// Whether the renderer would draw the embedded picture as another SVG, which
// it would not rewrite: it decodes what follows "base64," and tells the
// format by the contents, whatever type the URI names.
bool embeds_svg(QStringView reference)
{
    const qsizetype start = reference.lastIndexOf(u"base64,");
    if (start < 0)
        return false;
    QByteArray picture = QByteArray::fromBase64(reference.mid(start + 7).toLatin1());
    QBuffer buffer(&picture);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format().startsWith("svg");
}

// An <image> draws only a picture that it embeds (and that is no SVG), a
// <use> only what this document holds.
bool is_dropped(const QXmlStreamReader &reader)
{
    const QStringView name = local_name(reader.qualifiedName());
    if (name == u"image") {
        bool embedded = false;
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            if (!is_href(attribute.qualifiedName()) || !is_embedded(attribute.value()))
                continue;
            if (embeds_svg(attribute.value()))
                return true;
            embedded = true;
        }
        return !embedded;
    }
    if (name == u"use") {
        for (const QXmlStreamAttribute &attribute : reader.attributes())
            if (is_href(attribute.qualifiedName()) && !is_fragment(attribute.value()))
                return true;
    }
    return false;
}

void write_start_element(const QXmlStreamReader &reader, QXmlStreamWriter &writer)
{
    writer.writeStartElement(reader.qualifiedName().toString());
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        // A link out of the document (<a href>, a gradient's) is dropped; the
        // element and what it holds stay.
        if (is_href(attribute.qualifiedName()) && !is_fragment(attribute.value()) && !is_embedded(attribute.value()))
            continue;
        // Namespace processing is off, so xmlns declarations come here too and
        // are written back as the attributes they are.
        writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    }
}

} // namespace

std::optional<QByteArray> without_external_references(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    // Names stay as written (prefix included), which is how the renderer reads them.
    reader.setNamespaceProcessing(false);
    QByteArray result;
    QXmlStreamWriter writer(&result);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::DTD:
            // The usual "<!DOCTYPE svg PUBLIC ...>" says nothing the renderer
            // uses; an internal subset may declare entities that expand
            // without bound or name outside files.
            if (reader.text().contains(u'[') || !reader.entityDeclarations().isEmpty()
                || !reader.notationDeclarations().isEmpty())
                return std::nullopt;
            break;
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            if (++depth > MAX_ELEMENT_DEPTH)
                return std::nullopt;
            if (is_dropped(reader)) {
                reader.skipCurrentElement();
                --depth;
                break;
            }
            write_start_element(reader, writer);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
            break;
        }
    }
    if (reader.hasError() || writer.hasError())
        return std::nullopt;
    return result;
}

} // namespace svg_references
