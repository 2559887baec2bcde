#pragma once

#include "render/barcode_text_cache.h"
#include "render/editing_aids.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <optional>

class QPaintDevice;
class QPainter;

// Extent of the bars in the generator's units (y pointing up).
struct DrawingBounds {
    double min_x = 0.0;
    double min_y = 0.0;
    double max_x = 1.0;
    double max_y = 1.0;
};

// The bars on a grid finer than the item (4 or 8 cells per scene unit, or
// per module where that is more), each bar a whole number of cells, so that
// narrow bars keep their width and their edges stay sharp when the grid is
// reduced to device pixels.
struct BarGrid {
    QSize size{1, 1};
    QVector<QRect> bars;
};

// The barcode painter: it keeps the kind, the
// value and the human-readable text settings, normalises and encodes the
// value into bars, and paints the bars stretched over its rectangle with the
// text scaled into a band below them. When the value cannot be encoded it
// keeps the reason in `error_message` and paints no bars. A value that holds
// fields ("{{EAN}}", "789{{REF}}") is filled from each row of data as the
// label prints: it is kept as written, encoded to nothing and is no error;
// a grey box names its fields.
//
// The item that joins this with BaseDesignItem provides the rectangle.
class BarcodePainter {
public:
    virtual ~BarcodePainter() = default;

    QString barcode_kind;
    // After a successful build the normalised value (check digit appended for
    // the retail kinds); after a failed one, or with fields, what was set.
    QString value;
    bool show_text = true;
    QString text_font_family;
    int text_font_size = 12;
    bool text_bold = false;
    bool text_italic = false;
    bool text_underline = false;
    // The dark bars of the last successful build; none after a failure.
    std::optional<QVector<QRectF>> _drawing;
    DrawingBounds _drawing_bounds;
    // The narrowest bar or space of the drawing (infinite for no bar).
    double _module_width = 0.0;
    QString error_message;
    // Shown in the error box when a failure has no message.
    QString title;

    // Rebuilds the bars from the kind and the value (see error_message).
    void _render_barcode_pixmap();
    // The names of the fields the value is filled from; none for a value of its own.
    QStringList _value_fields() const;
    // The bars of the current value; throws NvxError with the operator's message.
    QVector<QRectF> _create_drawing() const;
    static DrawingBounds _compute_drawing_bounds(const QVector<QRectF> &bars);

    QString _human_text_value() const;
    QFont _human_text_font() const;
    // Line height plus 4 units; with a painter, measured for its device in whole units.
    double _human_text_height(const QPainter *painter = nullptr) const;
    double _human_text_reserved_height(const QPainter *painter = nullptr) const;

    // The part of the rectangle that the bars may use: all of it, or above the text band.
    QRectF _bar_band(const QPainter *painter = nullptr) const;
    // The text band below a bar band.
    QRectF _text_band(const QRectF &bar_band) const;
    // Blank room kept on both sides of Code 128 bars, in scene units.
    double _quiet_margin(double bar_band_width) const;
    // Where the bars are stretched to inside a bar band.
    QRectF _drawing_box(const QRectF &bar_band) const;

    // The grid of the bars for a bar band of `target` scene units (rounded);
    // empty without bars.
    BarGrid _bar_grid(const QSize &target) const;

    // Paints the symbol into the rectangle, or where the value holds fields
    // a grey box naming them, or where it cannot be encoded a red box with
    // the reason in it. With the editing aids off each module spans a whole
    // number of the device's dots.
    void paint(QPainter *painter, EditingAids aids) const;

    // Paints the bars and the text into the rectangle; false when there are no
    // bars. The bars are filled at the device's resolution; nothing is
    // allocated that grows with the item's size.
    // `whole_dots`: the label is painted for a printer, whose dots each
    // module spans a whole number of (the largest that fits, bars centred).
    bool _paint_barcode(QPainter *painter, bool whole_dots = false) const;
    // Draws the text as `_fill_human_text` fills it: where the painter keeps
    // the axes, the pixels filled for this very place and device (see
    // barcode_text_cache).
    void _draw_human_text(QPainter *painter, const QRectF &band) const;
    // The text's outline scaled into the band and centred in it; none when
    // nothing is to be drawn.
    std::optional<QPainterPath> _fitted_human_text(const QRectF &band) const;
    void _fill_human_text(QPainter *painter, const QRectF &band, const QPainterPath &outline) const;

    // Fills the human-readable text ahead into the cache for a painting with
    // this full device transform on `device` (safe on another thread: it
    // touches only this barcode and the cache).
    void _prepare_human_text(const QTransform &device_transform, const QPaintDevice *device) const;
    // Forgets the text filled ahead.
    void _release_human_text() const { _prepared_text.reset(); }

protected:
    BarcodePainter(const QString &kind, const QString &value);
    // Without bars yet: the caller builds them (_render_barcode_pixmap) once
    // every setting is in.
    struct Unbuilt {};
    BarcodePainter(const QString &kind, const QString &value, Unbuilt);

    virtual QRectF _barcode_rect() const = 0;

private:
    double _human_text_height_on(const QPaintDevice *device) const;
    double _human_text_reserved_height_on(const QPaintDevice *device) const;
    QRectF _bar_band_on(const QPaintDevice *device) const;

    // The filled text for this transform on `device`, from the cache or
    // filled now (and kept); none where it is filled straight onto the device.
    std::optional<barcode_text_cache::Filled> _filled_human_text(const QTransform &device_transform, const QPaintDevice *device,
                                                                 const QRectF &band) const;
    QByteArray _human_text_key(const QTransform &device_transform, const QPaintDevice *device, const QRectF &band) const;

    // The human-readable text's outline at its natural size, as last drawn.
    struct TextOutline {
        QString text;
        QFont font;
        QPainterPath outline;
    };
    mutable std::optional<TextOutline> _text_outline;

    // The text filled ahead by _prepare_human_text, for painting that very
    // text (its key: text, font, place, device size) on a device of that kind.
    struct PreparedText {
        QByteArray key;
        int device_type = 0;
        barcode_text_cache::Filled filled;
    };
    mutable std::optional<PreparedText> _prepared_text;
};
