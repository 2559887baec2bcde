#include "model_sheet.h"

#include "base/nvx_error.h"
#include "base/units.h"
#include "editor/canvas_view.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/text_item.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsRectItem>

#include <algorithm>
#include <cmath>

namespace {

// Accents over capitals and the cedilla of Ç clear the neighbouring lines
// at the largest line height factor a text item takes.
constexpr double LINE_SPACING = 1.0;

// Positions are written to the hundredth of a scene unit (under 3 µm).
double hundredths(double value) { return std::round(value * 100.0) / 100.0; }

QRectF face_rect(const QGraphicsRectItem *face) { return face->mapRectToScene(face->rect()); }

} // namespace

ModelSheet::ModelSheet(double width_mm, bool duplex) : _canvas(std::make_unique<CanvasView>())
{
    LabelConfig config;
    config.width_mm = width_mm;
    // Tall enough for any model while it is laid out; `document` sets the real height.
    config.height_mm = duplex ? 400.0 : 200.0;
    config.duplex_mode = duplex;
    _canvas->set_config(config);
    // Blocks go exactly where they are put: no snapping to a face centre on the way.
    _canvas->scene_obj->_suppress_center_snap = true;
}

ModelSheet::~ModelSheet() = default;

void ModelSheet::start_face(Face face, double top_mm)
{
    if (face == Face::Back && !_canvas->config().duplex_mode)
        throw NvxError(QStringLiteral("O modelo não tem verso."));
    _face = face;
    _cursor_mm = top_mm;
    _face_items.clear();
}

void ModelSheet::shift_face_down(double mm)
{
    for (BaseDesignItem *item : _face_items)
        item->setPos(item->x(), hundredths(item->y() + mm * MM_TO_PX));
    _cursor_mm += mm;
    if (!_face_items.isEmpty()) {
        _face_bottom_mm += mm;
        _lowest_mm = std::max(_lowest_mm, _face_bottom_mm);
    }
}

TextItem *ModelSheet::text(const QString &text, const QString &role, int sequence, int font_size, bool bold, double gap_mm)
{
    TextItem *item = _canvas->add_centered_text_item(text, font_size, bold, role, QStringLiteral("Arial"), LINE_SPACING);
    Record values = Record::object();
    values["custom_sequence"] = sequence;
    item->set_properties(values);
    _place(item, gap_mm);
    return item;
}

BaseDesignItem *ModelSheet::symbols(const QList<QStringList> &files, const QString &stored_root, int sequence,
                                    const QList<int> &row_counts, double gap_mm)
{
    if (!_stored_symbol_paths.isEmpty())
        throw NvxError(QStringLiteral("O modelo já tem um grupo de símbolos."));
    const QString separator = stored_root.contains(QLatin1Char('\\')) ? QStringLiteral("\\") : QStringLiteral("/");
    QStringList local;
    for (const QStringList &file : files) {
        const QString path = QDir(QStringLiteral(NORVIX_SOURCE_ASSETS_DIR)).filePath(file.join(QLatin1Char('/')));
        if (!QFileInfo(path).isFile())
            throw NvxError(QStringLiteral("Símbolo não encontrado: ") + path);
        local << path;
        _stored_symbol_paths << stored_root + separator + file.join(separator);
    }
    LaundrySymbolsGroupItem *group = _canvas->add_laundry_symbol_group(local);
    Record values = Record::object();
    values["custom_role"] = "care_symbols";
    values["custom_sequence"] = sequence;
    if (!row_counts.isEmpty()) {
        Record counts = Record::array();
        for (int count : row_counts)
            counts.push_back(count);
        values["row_layout_counts"] = counts;
    }
    group->set_properties(values);
    return _place(group, gap_mm);
}

BaseDesignItem *ModelSheet::item(const Record &record, double gap_mm)
{
    BaseDesignItem *item = _canvas->scene_obj->add_design_item(_canvas->create_item_from_data(record));
    return _place(item, gap_mm);
}

BaseDesignItem *ModelSheet::_place(BaseDesignItem *item, double gap_mm)
{
    // Across: centred as the canvas centres a new block, on the front face,
    // then carried over to the face it belongs on.
    _canvas->center_item_in_label(item);
    const QRectF front = face_rect(_canvas->label_item());
    const QRectF face = _face == Face::Back ? face_rect(_canvas->back_label_item()) : front;
    // Down: the block's box starts at the cursor.
    const QRectF box = item->mapRectToScene(item->content_rect());
    const double top = face.top() + _cursor_mm * MM_TO_PX;
    item->setPos(hundredths(item->x() + face.center().x() - front.center().x()), hundredths(item->y() + top - box.top()));
    _face_items << item;
    _face_bottom_mm = _cursor_mm + box.height() / MM_TO_PX;
    _lowest_mm = std::max(_lowest_mm, _face_bottom_mm);
    _cursor_mm = _face_bottom_mm + gap_mm;
    return item;
}

Document ModelSheet::document(LabelConfig config, double bottom_mm)
{
    const double face_height = std::ceil(_lowest_mm + bottom_mm);
    config.height_mm = config.duplex_mode ? 2.0 * face_height : face_height;
    if (config.duplex_mode != _canvas->config().duplex_mode || config.width_mm != _canvas->config().width_mm)
        throw NvxError(QStringLiteral("A configuração não é a da folha do modelo."));
    _canvas->set_config(config);
    Document document = _canvas->to_document();
    for (Record &record : document.items) {
        if (record.value("type", std::string()) != "laundry_symbols")
            continue;
        Record paths = Record::array();
        for (const QString &path : _stored_symbol_paths)
            paths.push_back(path.toStdString());
        record["symbol_paths"] = paths;
    }
    return document;
}
