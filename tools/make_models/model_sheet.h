#pragma once

#include "model/document.h"

#include <QString>
#include <QStringList>
#include <memory>

class BaseDesignItem;
class CanvasView;
class TextItem;

// One store model laid out on a canvas of its own, with the program's items
// and the program's centring: blocks are stacked from the top of a face,
// each one centred across that face the way the canvas centres an
// assistant's block, so the model's layout is the one the operator would get.
class ModelSheet {
public:
    enum class Face { Front, Back };

    // A label `width_mm` wide; in duplex mode with a back face. The height is
    // set by `document` once every block is placed.
    ModelSheet(double width_mm, bool duplex);
    ~ModelSheet();
    ModelSheet(const ModelSheet &) = delete;
    ModelSheet &operator=(const ModelSheet &) = delete;

    // Continues on `face`, with the next block's top `top_mm` below the face's top.
    void start_face(Face face, double top_mm);
    // Moves the blocks placed since `start_face` down by `mm`, the cursor with them.
    void shift_face_down(double mm);

    // A managed text block as the assistants create it (add_centered_text_item),
    // then given its sequence number; `gap_mm` of label follow it.
    TextItem *text(const QString &text, const QString &role, int sequence, int font_size = 8, bool bold = false,
                   double gap_mm = 1.5);
    // The care-symbol group of the symbol files named (folder, file name) in
    // this installation's Assets; the model stores their paths as the
    // installation under `stored_root` (a Windows or POSIX folder) would.
    BaseDesignItem *symbols(const QList<QStringList> &files, const QString &stored_root, int sequence,
                            const QList<int> &row_counts = {}, double gap_mm = 1.5);
    // Any other item, built from its record by the kind's own code.
    BaseDesignItem *item(const Record &record, double gap_mm = 1.5);

    // Where the next block would start, in mm from the top of the current face.
    double cursor_mm() const { return _cursor_mm; }

    // The model: `config` with a height in whole millimetres that holds every
    // face's blocks and `bottom_mm` below the lowest one (twice that in
    // duplex mode), the items topmost first.
    Document document(LabelConfig config, double bottom_mm);

private:
    BaseDesignItem *_place(BaseDesignItem *item, double gap_mm);

    std::unique_ptr<CanvasView> _canvas;
    Face _face = Face::Front;
    double _cursor_mm = 0.0;
    // The bottom of the current face's last block, and the lowest bottom over both faces.
    double _face_bottom_mm = 0.0;
    double _lowest_mm = 0.0;
    QList<BaseDesignItem *> _face_items;
    QStringList _stored_symbol_paths;
};
