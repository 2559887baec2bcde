#pragma once

#include "editor/base_design_item.h"
#include "render/text_shape.h"

#include <QFont>
#include <memory>

class QGraphicsTextItem;

// One block of text on the label, laid out by a rich-text child as one
// paragraph with explicit line breaks, never wrapped. Its box follows from
// the text and the font; the corner handles do not resize it, and a press
// anywhere on it moves it.
class TextItem : public BaseDesignItem {
public:
    enum { Type = design_item_types::Text };

    explicit TextItem(const QString &text = QStringLiteral("Texto"), QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    QString item_type() const override { return QStringLiteral("text"); }

    QRectF content_rect() const override;
    bool is_resizable() const override { return false; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    Record to_dict() const override;
    void set_properties(const Record &values) override;
    std::unique_ptr<DesignShape> output_shape() const override;
    // The item's values as its record holds them.
    TextFields fields() const;
    // Throws NvxError when a value cannot be converted.
    static std::unique_ptr<TextItem> from_dict(const Record &record);

    QString text;
    QString font_family;
    int font_size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double line_spacing = 0.8;
    QString text_alignment = QStringLiteral("center");
    QGraphicsTextItem *_text_item = nullptr;

    void _apply_font();
    // Whether the item paints as the label prints (its child then paints nothing).
    bool paints_output() const { return _rendering_output(); }

private:
    // Builds the item without laying its text out, for a caller that sets
    // every property next.
    struct LayoutLater {};
    TextItem(const QString &text, QGraphicsItem *parent, LayoutLater);
};
