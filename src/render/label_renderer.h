#pragma once

#include "model/document.h"
#include "render/design_shape.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

// Turns a design into printer dots without any widget or graphics scene: one
// label, the row of columns, or in duplex mode the front face over the back
// face. Shapes are painted in their stacking order (frames first, then the
// items from the bottom of the design to its top), each through its kind's
// painter with the editing aids off, under its own rotation and position,
// and each face is cut to its part of the image.
class LabelRenderer {
public:
    // `shapes` in the order of a document's items (the topmost first); a null
    // entry stands for an item that is not drawn.
    LabelRenderer(const LabelConfig &config, std::vector<std::unique_ptr<DesignShape>> shapes);
    // Throws NvxError when a record holds a value that cannot be converted.
    explicit LabelRenderer(const Document &document);

    const LabelConfig &config() const { return _config; }
    // In the order of the document's items.
    const std::vector<std::unique_ptr<DesignShape>> &shapes() const { return _shapes; }
    // The design as the canvas writes it back: every shape's record, topmost
    // first (frames after the other items).
    Document document() const;

    // Paints the faces into `image`: the front face over the whole image, or
    // in duplex mode the front face into the upper half and the back face
    // into the lower half (boundary at height ÷ 2, a real), each stretched to
    // fill its part.
    void render_faces(QImage &image) const;
    // One label at `dpi`, as an RGB32 image on white. Throws NvxError when
    // the image would be too large to allocate.
    QImage label_image(int dpi) const;
    // The full row: the label once per column (see row_layout::row_dots).
    QImage row_image(int dpi) const;
    // As label_image and row_image, painting only `shapes` (lowest first; they
    // may come from another renderer of the same configuration).
    QImage label_image(int dpi, const std::vector<const DesignShape *> &shapes) const;
    QImage row_image(int dpi, const std::vector<const DesignShape *> &shapes) const;
    // The row of `label`, an image this renderer made at `dpi`.
    QImage row_of(const QImage &label, int dpi) const;
    // The row at `dpi` painted band after band, top to bottom, so that the
    // whole row image never exists: `take(band, top)` gets each band of
    // whole rows, whose first row is row `top` of the row, with the very
    // pixels of those rows of row_image(dpi). The band lives only during the
    // call. Bands are about `band_rows` rows high: a band edge is moved off
    // a care-symbol group or a shape turned other than by quarter turns, as
    // those come out a little differently where a clip cuts them (a row
    // beyond MAX_PRINT_IMAGE_DOTS, which cannot be one image, keeps its bands
    // within a quarter of that instead). Throws NvxError when the row
    // exceeds MAX_PRINT_BITMAP_DOTS or its memory cannot be had.
    void render_row_bands(int dpi, int band_rows, const std::function<void(const QImage &band, int top)> &take) const;

    // The shapes in their painting order, lowest first.
    const std::vector<const DesignShape *> &stacking() const { return _stacking; }
    // As render_faces, painting only `shapes` (lowest first; they may come
    // from another renderer of the same configuration), the white sheet only
    // with `sheet`, and nothing outside `clip` unless it is null.
    void render_faces(QImage &image, const std::vector<const DesignShape *> &shapes, bool sheet, const QRect &clip) const;
    // The pixels of a label image of `label_size` that `shape` can paint on.
    QRect shape_pixels(const DesignShape &shape, const QSize &label_size) const;

    // Paints the sheet's `source` rectangle, white (or left as the device
    // holds it without `white_background`), and what lies on it into `target`
    // of the painter's device, stretched to fill it and cut to it.
    void render_area(QPainter &painter, const QRectF &target, const QRectF &source, bool white_background = true) const;

private:
    static QTransform _to_target(const QRectF &target, const QRectF &source);
    // Each face's part of an image of `image` size, and the sheet rectangle it shows.
    QList<QPair<QRectF, QRectF>> _face_targets(const QSize &image) const;
    void _render_area(QPainter &painter, const QRectF &target, const QRectF &source,
                      const std::vector<const DesignShape *> &shapes, bool sheet, const QRect &visible = QRect()) const;
    // The first row of each band of a row `height` rows high, bands of about
    // `rows` rows (see render_row_bands).
    std::vector<int> _band_tops(const QSize &label_size, int widest, int height, int rows) const;
    // As render_faces; `only_in_clip` leaves out the shapes that paint
    // nothing inside `clip`.
    void _render_faces(QImage &image, const std::vector<const DesignShape *> &shapes, bool sheet, const QRect &clip,
                       bool only_in_clip) const;
    // As render_faces(image), the image cut into bands of rows painted side
    // by side on the pool's threads; false, with nothing painted, where that
    // would not pay or the image is not one that bands can share.
    bool _render_faces_in_bands(QImage &image) const;

    LabelConfig _config;
    std::vector<std::unique_ptr<DesignShape>> _shapes;
    // Painting order: lowest first.
    std::vector<const DesignShape *> _stacking;
};
