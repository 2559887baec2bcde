#include "ui/items/item_factory.h"

#include "ui/items/barcode_item.h"
#include "ui/items/frame_item.h"
#include "ui/items/image_item.h"
#include "ui/items/qr_code_item.h"
#include "ui/items/text_item.h"

#include <functional>
#include <map>
#include <string>

namespace item_factory {

BaseDesignItem *create_item_from_data(const Record &record)
{
    static const std::map<std::string, std::function<BaseDesignItem *(const Record &)>> kinds{
        {"text", [](const Record &r) { return TextItem::from_dict(r); }},
        {"frame", [](const Record &r) { return FrameItem::from_dict(r); }},
        {"image", [](const Record &r) { return ImageItem::from_dict(r); }},
        {"barcode", [](const Record &r) { return BarcodeItem::from_dict(r); }},
        {"qrcode", [](const Record &r) { return QRCodeItem::from_dict(r); }},
    };
    if (!record.is_object())
        return nullptr;
    const auto type = record.find("type");
    if (type == record.end() || !type->is_string())
        return nullptr;
    const auto kind = kinds.find(type->get<std::string>());
    return kind == kinds.end() ? nullptr : kind->second(record);
}

BaseDesignItem *create_for_tool(const QString &tool, bool *opens_dialog)
{
    *opens_dialog = false;
    if (tool == QStringLiteral("text")) {
        *opens_dialog = true;
        return new TextItem(QStringLiteral("Novo texto"));
    }
    if (tool == QStringLiteral("frame"))
        return new FrameItem();
    if (tool == QStringLiteral("image")) {
        *opens_dialog = true;
        return new ImageItem();
    }
    if (tool == QStringLiteral("barcode")) {
        *opens_dialog = true;
        return new BarcodeItem();
    }
    if (tool == QStringLiteral("qrcode")) {
        *opens_dialog = true;
        return new QRCodeItem();
    }
    return nullptr;
}

} // namespace item_factory
