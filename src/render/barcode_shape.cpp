#include "render/barcode_shape.h"

#include <algorithm>

using namespace record_values;

namespace barcode_record {

void read(const Record &values, BarcodePainter &barcode, int &rotation, QString &custom_role)
{
    const bool kind_given = values.contains("barcode_kind");
    const QString new_kind = text_or(values, "barcode_kind", barcode.barcode_kind);
    const QString new_value = text_or(values, "value", barcode.value);
    const bool new_show_text = bool_or(values, "show_text", barcode.show_text);
    const int new_rotation = int_or(values, "rotation", rotation);
    const QString new_role = text_or(values, "custom_role", custom_role);
    const QString new_family = text_or(values, "text_font_family", barcode.text_font_family);
    const int new_size = std::max(1, int_at_most_or(values, "text_font_size", barcode.text_font_size, MAX_FONT_POINTS));
    const bool new_bold = bool_or(values, "text_bold", barcode.text_bold);
    const bool new_italic = bool_or(values, "text_italic", barcode.text_italic);
    const bool new_underline = bool_or(values, "text_underline", barcode.text_underline);

    barcode.barcode_kind = new_kind;
    if (kind_given)
        barcode.title = new_kind;
    barcode.value = new_value;
    barcode.show_text = new_show_text;
    rotation = new_rotation;
    custom_role = new_role;
    barcode.text_font_family = new_family;
    barcode.text_font_size = new_size;
    barcode.text_bold = new_bold;
    barcode.text_italic = new_italic;
    barcode.text_underline = new_underline;
    barcode._render_barcode_pixmap();
}

Record write(const BarcodePainter &barcode, const QRectF &rect, const QPointF &pos, int rotation, const QString &custom_role)
{
    Record record = Record::object();
    record["type"] = "barcode";
    record["x"] = pos.x();
    record["y"] = pos.y();
    record["w"] = rect.width();
    record["h"] = rect.height();
    record["value"] = barcode.value.toStdString();
    record["show_text"] = barcode.show_text;
    record["rotation"] = rotation;
    record["line_spacing"] = RECORD_LINE_SPACING;
    record["custom_role"] = custom_role.toStdString();
    record["barcode_kind"] = barcode.barcode_kind.toStdString();
    record["text_font_family"] = barcode.text_font_family.toStdString();
    record["text_font_size"] = barcode.text_font_size;
    record["text_bold"] = barcode.text_bold;
    record["text_italic"] = barcode.text_italic;
    record["text_underline"] = barcode.text_underline;
    return record;
}

} // namespace barcode_record

std::unique_ptr<BarcodeShape> BarcodeShape::from_record(const Record &record)
{
    std::unique_ptr<BarcodeShape> shape(new BarcodeShape(text_or(record, "barcode_kind", barcode_record::DEFAULT_KIND),
                                                         text_or(record, "value", barcode_record::DEFAULT_VALUE)));
    shape->rect = QRectF(0.0, 0.0, item_size_or(record, "w", barcode_record::DEFAULT_WIDTH),
                         item_size_or(record, "h", barcode_record::DEFAULT_HEIGHT));
    int rotation = 0;
    barcode_record::read(record, *shape, rotation, shape->custom_role);
    shape->rotation = rotation;
    return shape;
}

std::unique_ptr<BarcodeShape> BarcodeShape::copy_of(const BarcodePainter &barcode, const QRectF &rect)
{
    std::unique_ptr<BarcodeShape> shape(new BarcodeShape(barcode));
    shape->rect = rect;
    return shape;
}
