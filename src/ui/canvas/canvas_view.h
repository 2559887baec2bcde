#pragma once

#include "core/document.h"
#include "ui/canvas/scene_render_state.h"
#include "ui/items/base_design_item.h"

#include <QGraphicsView>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class CanvasHost;
class LabelScene;
class TextItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

// The graphics view in which the operator edits the label: the label sheet
// (front face, and the back face in duplex mode), the design items, zoom,
// guides, undo and the editing commands.
class CanvasView : public QGraphicsView {
    Q_OBJECT
public:
    // While alive, every editing aid is hidden so the scene renders as it
    // prints: no selection, no face outlines, no captions, no guides.
    class PrintRenderState {
    public:
        explicit PrintRenderState(CanvasView *view);
        ~PrintRenderState();
        PrintRenderState(const PrintRenderState &) = delete;
        PrintRenderState &operator=(const PrintRenderState &) = delete;

    private:
        CanvasView *_view;
        // Selection and face outlines, as for the ZPL rendering.
        SceneRenderState _scene_state;
        bool _was_printing_render;
        bool _front_caption_visible;
        bool _back_caption_visible;
    };

    explicit CanvasView(QWidget *parent = nullptr);
    ~CanvasView() override;

    void set_config(const LabelConfig &config);
    void update_label_rect();
    void set_center_snap_indicator(bool visible, std::optional<double> center_x);
    PrintRenderState temporary_print_render_state() { return PrintRenderState(this); }
    QList<BaseDesignItem *> selected_design_items() const;

    double scale_factor() const { return _scale_factor; }
    // The faces that are shown: the front face, and the back face in duplex mode.
    QList<QGraphicsRectItem *> visible_faces() const;

    // Scene and document conversion
    Record serialize_item(BaseDesignItem *item) const;
    BaseDesignItem *create_item_from_data(const Record &record) const;
    Document to_document() const;
    Document snapshot_document() const;
    void load_document(const Document &document, bool clear_undo = true);
    // Builds every item of a document; throws NvxError when a record cannot be built.
    std::vector<BaseDesignItem *> build_items(const Document &document) const;
    // Replaces the design by a document whose items were built with build_items.
    void replace_design(const LabelConfig &config, const std::vector<BaseDesignItem *> &items,
                        bool clear_undo = true);
    QList<BaseDesignItem *> design_items() const;

    // Undo
    void push_undo_state();
    void undo();
    void notify_document_changed();

    // Placing and selecting
    void clear_tool_and_select(QGraphicsItem *item);
    void center_item_in_label(QGraphicsItem *item);
    TextItem *add_centered_text_item(const QString &text, int font_size = 12, bool bold = false,
                                     const QString &custom_role = QString(),
                                     const QString &font_family = QString(), double line_spacing = 0.8);

    // Commands
    void copy_selection();
    void paste_selection();
    void duplicate_selection();
    void delete_selection_confirmed();
    void open_properties_for_item(QGraphicsItem *item);
    void align_center_h();
    void align_center_v();
    void distribute_h();
    void distribute_v();
    QRectF _group_bounds(const QList<BaseDesignItem *> &items) const;

    // Fields
    LabelScene *scene_obj = nullptr;
    QString current_tool = QStringLiteral("select");
    std::function<void(BaseDesignItem *)> laundry_editor_callback;
    std::function<void()> managed_layout_callback;
    double _scale_factor = 1.0;
    LabelConfig config;
    std::vector<Document> _undo_stack;
    int _max_undo = 50;
    bool _loading_state = false;
    bool _center_snap_visible = false;
    std::optional<double> _center_snap_x;
    bool _printing_render = false;
    bool _suppress_center_snap = false;
    QGraphicsRectItem *label_item = nullptr;
    QGraphicsRectItem *back_label_item = nullptr;
    QGraphicsSimpleTextItem *front_caption_item = nullptr;
    QGraphicsSimpleTextItem *back_caption_item = nullptr;

signals:
    void selectionChangedDetailed(const QList<BaseDesignItem *> &items);
    void viewStateChanged(double zoom, int horizontal_scroll, int vertical_scroll);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CanvasHost *_host() const;
    void _emit_view_state();
    void _draw_seam_margin_guides(QPainter *painter);
    void _draw_center_guides(QPainter *painter);
    void _place_with_tool(const QPointF &scene_pos);
    void _remove_items(const QList<BaseDesignItem *> &items);
    void _distribute(Qt::Orientation axis);
    void _move_selection_by(const QList<BaseDesignItem *> &items, double dx, double dy);
};
