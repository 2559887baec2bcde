#include "editor/item_kinds.h"

#include "editor/barcode_item.h"
#include "editor/frame_item.h"
#include "editor/image_item.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/qr_code_item.h"
#include "editor/text_item.h"
#include "model/kind_table.h"

namespace {

template <typename Item> std::unique_ptr<BaseDesignItem> from_record(const Record &record) { return Item::from_dict(record); }

template <typename Item> std::unique_ptr<BaseDesignItem> create_new() { return std::make_unique<Item>(); }

std::unique_ptr<BaseDesignItem> new_text() { return std::make_unique<TextItem>(QStringLiteral("Novo texto")); }

} // namespace

namespace item_kinds {

const std::vector<ItemKind> &all()
{
    // The record name and the tooltip come from the model's kind table.
    using kind_table::row;
    static const std::vector<ItemKind> kinds{
        {TextItem::Type, row(Kind::Text).record_name, Tool::Text, "texto.png", row(Kind::Text).display_name,
         from_record<TextItem>, new_text, true},
        {FrameItem::Type, row(Kind::Frame).record_name, Tool::Frame, "moldura.png", row(Kind::Frame).display_name,
         from_record<FrameItem>, create_new<FrameItem>, false},
        {ImageItem::Type, row(Kind::Image).record_name, Tool::Image, "imagem.png", row(Kind::Image).display_name,
         from_record<ImageItem>, create_new<ImageItem>, true},
        {BarcodeItem::Type, row(Kind::Barcode).record_name, Tool::Barcode, "barcode.png", row(Kind::Barcode).display_name,
         from_record<BarcodeItem>, create_new<BarcodeItem>, true},
        {QRCodeItem::Type, row(Kind::QRCode).record_name, Tool::QRCode, "qrcode.png", row(Kind::QRCode).display_name,
         from_record<QRCodeItem>, create_new<QRCodeItem>, true},
        // No tool: the care symbols wizard places the group.
        {LaundrySymbolsGroupItem::Type, row(Kind::LaundrySymbols).record_name, std::nullopt, "",
         row(Kind::LaundrySymbols).display_name, from_record<LaundrySymbolsGroupItem>, nullptr, false},
    };
    return kinds;
}

const ItemKind *by_type_id(int type_id)
{
    for (const ItemKind &kind : all())
        if (kind.type_id == type_id)
            return &kind;
    return nullptr;
}

const ItemKind *by_record_name(const std::string &name)
{
    for (const ItemKind &kind : all())
        if (name == kind.record_name)
            return &kind;
    return nullptr;
}

const ItemKind *by_tool(Tool tool)
{
    for (const ItemKind &kind : all())
        if (kind.tool == tool)
            return &kind;
    return nullptr;
}

std::unique_ptr<BaseDesignItem> create_from_record(const Record &record)
{
    if (!record.is_object())
        return nullptr;
    const auto type = record.find("type");
    if (type == record.end() || !type->is_string())
        return nullptr;
    const ItemKind *kind = by_record_name(type->get<std::string>());
    return kind ? kind->from_record(record) : nullptr;
}

} // namespace item_kinds
