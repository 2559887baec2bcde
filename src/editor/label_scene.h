#pragma once

#include "editor/design_records.h"
#include "model/document.h"
#include "render/label_renderer.h"

#include <QGraphicsScene>
#include <QList>
#include <memory>
#include <optional>
#include <vector>

class BaseDesignItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

// How the scene paints: with the editing aids (selection handles, face
// outlines, captions, guides) or as it prints, without any of them.
enum class RenderMode { Editing, Output };

// The label being designed: its configuration, the label sheet (the front
// face, and in duplex mode the back face with the captions "Frente" and
// "Verso"), the design items and their conversion to and from a Document,
// the face centres that items snap to and the centre-snap indicator. Views
// show it; printing renders it in the output mode without changing it.
class LabelScene : public QGraphicsScene {
    Q_OBJECT
public:
    // While alive, the scene paints in the output mode; restores the mode it
    // found on destruction, also when the work inside fails.
    class OutputRender {
    public:
        explicit OutputRender(LabelScene *scene);
        ~OutputRender();
        OutputRender(const OutputRender &) = delete;
        OutputRender &operator=(const OutputRender &) = delete;

    private:
        LabelScene *_scene;
        RenderMode _previous;
    };

    explicit LabelScene(QObject *parent = nullptr);
    ~LabelScene() override;

    // Label configuration and sheet
    const LabelConfig &config() const { return _config; }
    // Takes the configuration and rebuilds the sheet; the design items stay.
    void set_config(const LabelConfig &config);
    // Changes the seam margin in place: the sheet keeps its geometry.
    void set_seam_margin_mm(double margin_mm);
    QGraphicsRectItem *label_item() const { return _label_item; }
    QGraphicsRectItem *back_label_item() const { return _back_label_item; }
    QGraphicsSimpleTextItem *front_caption_item() const { return _front_caption_item; }
    QGraphicsSimpleTextItem *back_caption_item() const { return _back_caption_item; }
    // The faces that are shown: the front face, and the back face in duplex mode.
    QList<QGraphicsRectItem *> visible_faces() const;
    // Width and height of what the sheet covers (both faces in duplex mode).
    QSizeF content_size() const { return _content_size; }
    // The centre x of the shown face nearest to `x`; the front face wins a tie.
    double nearest_face_center_x(double x) const;

    // Render mode
    RenderMode render_mode() const { return _render_mode; }
    bool is_output() const { return _render_mode == RenderMode::Output; }
    void set_render_mode(RenderMode mode);

    // Design items and documents
    QList<BaseDesignItem *> design_items() const;
    QList<BaseDesignItem *> selected_design_items() const;
    Document to_document() const;
    // The design as the label renderer paints it, the items as they are now.
    LabelRenderer renderer() const;
    // The same design as the items' kept records (see BaseDesignItem::record).
    DesignRecords records() const;
    // Builds every item of a document; throws NvxError when a record cannot be built.
    std::vector<std::unique_ptr<BaseDesignItem>> build_items(const Document &document) const;
    // Replaces the design items and the configuration.
    void replace_design(const LabelConfig &config, std::vector<std::unique_ptr<BaseDesignItem>> items);
    // Every item is built before the design is touched: a bad record leaves it as it was.
    void load_document(const Document &document);
    // Puts `design` in place of the design now, with the same outcome as
    // load_document of its records: items that still hand out the very
    // record `design` holds stay as they are, in the same stacking order; the
    // others are removed and what they should be is built and stacked where
    // `design` puts it. When the items that stay would have to change their
    // order, every item is built again. The selection is left to the caller
    // (the items that stay keep theirs). Throws NvxError, changing nothing,
    // when a record cannot be built.
    void restore_design(const DesignRecords &design);
    // Goes up with every change of the design: an item's record forgotten,
    // an item added, removed or restacked, a new configuration. While it
    // stays, the design items, their order and their records stay.
    quint64 design_generation() const { return _design_generation; }
    void note_design_change() { ++_design_generation; }
    // Removes and destroys items, announcing the selection change once.
    void remove_design_items(const QList<BaseDesignItem *> &items);
    BaseDesignItem *add_design_item(std::unique_ptr<BaseDesignItem> item);
    void clear_selection_of_items();

    // Centre snapping
    bool _suppress_center_snap = false;
    bool center_snap_visible() const { return _center_snap_visible; }
    std::optional<double> center_snap_x() const { return _center_snap_x; }
    void set_center_snap_indicator(bool visible, std::optional<double> center_x);

    // Items call this before a mouse interaction that may change the design.
    void request_edit_snapshot() { emit editStarting(); }

signals:
    // The outermost item under a double-click, to be edited.
    void editRequested(QGraphicsItem *item);
    // An item is about to change the design through the mouse.
    void editStarting();
    // The sheet was rebuilt: the content width and height in scene units.
    void sheetChanged(double content_width, double content_height);
    // The centre-snap indicator was shown, moved or hidden.
    void centerSnapChanged();

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void _rebuild_sheet();

    LabelConfig _config;
    quint64 _design_generation = 0;
    QSizeF _content_size;
    RenderMode _render_mode = RenderMode::Editing;
    bool _center_snap_visible = false;
    std::optional<double> _center_snap_x;
    QGraphicsRectItem *_label_item = nullptr;
    QGraphicsRectItem *_back_label_item = nullptr;
    QGraphicsSimpleTextItem *_front_caption_item = nullptr;
    QGraphicsSimpleTextItem *_back_caption_item = nullptr;
};
