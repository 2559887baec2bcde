#pragma once

#include "editor/base_design_item.h"
#include "editor/document_editor.h"
#include "editor/item_kinds.h"
#include "editor/label_scene.h"
#include "model/document.h"

#include <QGraphicsView>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class LaundrySymbolsGroupItem;
class TextItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

// The graphics view in which the operator edits the label held by its
// LabelScene: zoom, scrolling, guides, tools, keys and mouse, and the editing
// commands. The label's own state lives in the scene and its history in the
// DocumentEditor; the view's members of the same names forward to them.
// Everything the window must hear of goes out as a signal.
class CanvasView : public QGraphicsView {
    Q_OBJECT
public:
    explicit CanvasView(QWidget *parent = nullptr);
    ~CanvasView() override;

    // The label, held by the scene
    const LabelConfig &config() const { return scene_obj->config(); }
    void set_config(const LabelConfig &config);
    void update_label_rect();
    void set_center_snap_indicator(bool visible, std::optional<double> center_x);
    // While alive, the scene paints as it prints: no handles, outlines, captions or guides.
    LabelScene::OutputRender temporary_print_render_state() { return LabelScene::OutputRender(scene_obj); }
    QGraphicsRectItem *label_item() const { return scene_obj->label_item(); }
    QGraphicsRectItem *back_label_item() const { return scene_obj->back_label_item(); }
    QGraphicsSimpleTextItem *front_caption_item() const { return scene_obj->front_caption_item(); }
    QGraphicsSimpleTextItem *back_caption_item() const { return scene_obj->back_caption_item(); }
    QList<QGraphicsRectItem *> visible_faces() const { return scene_obj->visible_faces(); }
    QList<BaseDesignItem *> selected_design_items() const { return scene_obj->selected_design_items(); }
    QList<BaseDesignItem *> design_items() const { return scene_obj->design_items(); }

    double scale_factor() const { return _scale_factor; }

    // Scene and document conversion
    Record serialize_item(BaseDesignItem *item) const;
    std::unique_ptr<BaseDesignItem> create_item_from_data(const Record &record) const;
    Document to_document() const { return scene_obj->to_document(); }
    Document snapshot_document() const;
    void load_document(const Document &document, bool clear_undo = true);
    // Replaces the design by items built with LabelScene::build_items.
    void replace_design(const LabelConfig &config, std::vector<std::unique_ptr<BaseDesignItem>> items, bool clear_undo = true);

    // The design's history; every change goes through its `edit`.
    DocumentEditor *editor() const { return _editor; }
    // Forwarders to the editor: a step for a change made by hand, undo and
    // redo (both select the items that come back), the change notice.
    void push_undo_state(const QString &what = QStringLiteral("alterar"));
    void undo();
    void redo();
    void notify_document_changed();

    // Placing and selecting
    void clear_tool_and_select(QGraphicsItem *item);
    void center_item_in_label(QGraphicsItem *item);
    TextItem *add_centered_text_item(const QString &text, int font_size = 12, bool bold = false,
                                     const QString &custom_role = QString(), const QString &font_family = QString(),
                                     double line_spacing = 0.8);
    // A new care-symbol group with the default measures near the front face's
    // top-left corner, selected; nullptr (and nothing changed) for no paths.
    LaundrySymbolsGroupItem *add_laundry_symbol_group(const QStringList &symbol_paths);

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
    Tool current_tool = Tool::Select;
    double _scale_factor = 1.0;
    // Whether the left press in progress began on a design item (a move or resize may follow).
    bool _press_on_design_item = false;

signals:
    void selectionChangedDetailed(const QList<BaseDesignItem *> &items);
    void viewStateChanged(double zoom, int horizontal_scroll, int vertical_scroll);
    // The sheet was rebuilt: the content width and height for the rulers.
    void rulersChanged(double width, double height);
    // A zoom step: the zoom as the window shows it ("114%").
    void zoomTextChanged(const QString &text);
    // The design changed (the change notification).
    void documentChanged();
    // A care-symbol group is to be edited.
    void laundryEditorRequested(BaseDesignItem *group);
    // The properties of an item other than a care-symbol group are to be
    // edited (the window's property editor opens the kind's dialog).
    void propertiesRequested(QGraphicsItem *item);
    // After undo, load and delete: the managed blocks may need laying out again.
    void managedLayoutRequested();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Adds pasted or duplicated copies, selected, as one change; stops at
    // the most items a design may hold and says that `left_out` happened.
    void _add_copies_within_limit(const QString &what, std::vector<std::unique_ptr<BaseDesignItem>> copies,
                                  const QString &left_out);
    void _on_sheet_changed(double content_width, double content_height);
    void _emit_view_state();
    void _draw_seam_margin_guides(QPainter *painter);
    void _draw_center_guides(QPainter *painter);
    void _remove_items(const QList<BaseDesignItem *> &items);
    void _distribute(Qt::Orientation axis);
    void _move_selection_by(const QList<BaseDesignItem *> &items, double dx, double dy);
    void _on_restored();

    DocumentEditor *_editor = nullptr;
};
