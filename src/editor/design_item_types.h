#pragma once

#include <QGraphicsItem>

// Graphics item type ids of the design items: qgraphicsitem_cast and
// is_design_item tell them apart from the label sheet, its captions and the
// inner parts of items without comparing names.
namespace design_item_types {

enum : int {
    Base = QGraphicsItem::UserType + 1,
    Text,
    Frame,
    Image,
    Barcode,
    QRCode,
    LaundrySymbols,
    Last = LaundrySymbols,
};

inline bool is_design_item(const QGraphicsItem *item) { return item && item->type() > Base && item->type() <= Last; }

} // namespace design_item_types
