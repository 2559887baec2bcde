#pragma once

#include "render/design_shape.h"
#include "render/text_painter.h"

#include <QString>

#include <memory>

class QTextDocument;

// What a text item's record holds.
struct TextFields {
    QString text;
    QString font_family;
    int font_size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int rotation = 0;
    double line_spacing = 0.8;
    QString text_alignment = QStringLiteral("center");
    QString custom_role;
    int custom_sequence = 0;

    // A new text item's fields: `text` cleaned, the application's font.
    static TextFields with_text(const QString &text);
    // The fields of a record as a text item reads it when a design is opened.
    static TextFields from_record(const Record &record);
    // Takes the keys `values` holds (others stay): the text is cleaned and
    // capped, upper case in an upper-case role, the size at least 8 points
    // there (1 elsewhere), the line spacing kept within 0.7–1.0. Every value
    // is converted before any is taken: on NvxError the fields stay as they were.
    void read(const Record &values);
    // The record, "type", "x" and "y" first.
    Record record(const QPointF &pos) const;
    TextLook look() const;
};

// A text item as it prints: its text laid out once by the text painter.
class TextShape : public DesignShape {
public:
    explicit TextShape(const TextFields &fields);
    ~TextShape() override;

    Kind kind() const override { return Kind::Text; }
    QRectF content_rect() const override;
    void paint(QPainter *painter, EditingAids aids) const override;
    Record record() const override { return _fields.record(pos); }

    const TextFields &fields() const { return _fields; }
    QTextDocument *document() const { return _document.get(); }
    QFont font() const;

private:
    TextFields _fields;
    std::unique_ptr<QTextDocument> _document;
};
