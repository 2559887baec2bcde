#pragma once

#include "model/record_values.h"
#include "rules/content_languages.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class BaseDesignItem;
class CanvasView;
class CareSymbolsWizardDialog;
class LaundrySymbolsGroupItem;
class QWidget;
class TextItem;

// The content assistants' flows: product origin, manufacturer CNPJ line,
// special message, composition, grade and care symbols. Each opens its dialog
// on the block being edited and then updates that block or creates a new one;
// every text block is written through one path. Also the numbering of the
// managed blocks and the nudge that moves the whole content.
class AssistantController : public QObject {
    Q_OBJECT
public:
    AssistantController(QWidget *window, CanvasView *canvas);

    // Each edits the given block (or the selected one of its role) or
    // creates a new one; true when the label changed.
    bool open_product_origin_dialog(BaseDesignItem *item = nullptr);
    bool open_cnpj_manufacturer_dialog(BaseDesignItem *item = nullptr);
    bool open_special_message_dialog(BaseDesignItem *item = nullptr);
    bool open_composition_dialog(BaseDesignItem *item = nullptr);
    bool open_grade_dialog(BaseDesignItem *item = nullptr);
    void open_care_symbols_wizard(BaseDesignItem *item = nullptr);

    static QStringList _ordered_symbol_folders();
    static QString _project_base_dir();
    static QStringList _symbol_folder_candidates(const QString &folder_name);
    static QMap<QString, QStringList> _selection_mapping_from_item(const LaundrySymbolsGroupItem *item);

    // Managed blocks and content nudging
    QList<BaseDesignItem *> _managed_stack_items() const;
    int _next_managed_sequence() const;
    void _assign_managed_sequence(BaseDesignItem *item, bool preserve = false);
    void relayout_managed_blocks();
    QList<BaseDesignItem *> _all_design_items() const;
    void _move_all_content_by_mm(double dx_mm, double dy_mm);
    // "Organizar conteúdo": the managed blocks of each face one below the
    // other in their order, centred across it and spaced evenly below the
    // seam band, in one undo step; a block that does not fit is said, and
    // nothing moves.
    void arrange_content();

signals:
    // The action panel button of `key` may need another tooltip.
    void panelButtonChanged(const QString &key);

private:
    // The item passed in when it is a text block of the role, otherwise `selected`.
    static TextItem *_target_block(BaseDesignItem *item, const QString &role, TextItem *selected);
    // The values an assistant gives a text block it edits: its own font,
    // style, rotation and number, the size raised to at least 8 (`fallback_font_size`
    // when it has none) and the line spacing kept within 0.7 … 1.0.
    Record _managed_text_values(const TextItem *target, const QString &text, const QString &role,
                                int fallback_font_size = 8) const;
    // The editing branch: one undo snapshot, the values, the number kept
    // (or the next one when it had none), the block selected and the change reported.
    void _commit_managed_text_edit(TextItem *target, const Record &values);
    // The creating branch: a centred block in `font_family` "Arial" with line
    // spacing 0.8, `extra_values` set on it when given, and the next number.
    TextItem *_create_managed_text_block(const QString &text, const QString &role, int font_size = 8, bool bold = false,
                                         const Record &extra_values = Record());
    // What an assistant does with its result: edits `target` (with
    // `extra_values` on top of the block's own values) or, without one,
    // creates the block. False when no block could be created; a text the
    // block cannot take (too long) is refused with a message, and nothing changes.
    bool _write_managed_block(TextItem *target, const QString &text, const QString &role, int font_size = 8, bool bold = false,
                              const Record &extra_values = Record());

    // The care-symbol group from the wizard's answer: `target` updated, or a new group.
    // False when nothing could be written (the operator has been told).
    bool _write_care_symbol_group(LaundrySymbolsGroupItem *target, const CareSymbolsWizardDialog &wizard);
    // The block "Instruções de cuidado": the selected one, otherwise the first on the label.
    TextItem *_care_instructions_block() const;
    // The languages the block was written in for `symbol_paths`; otherwise the remembered choice.
    static content_languages::Choice _instruction_languages(const TextItem *instructions, const QStringList &symbol_paths);
    // After the wizard: a new block of instructions when asked for, or the
    // existing one updated to the new symbols once the operator agrees.
    void _follow_with_instructions(TextItem *instructions, const CareSymbolsWizardDialog &wizard);

    QWidget *_window;
    CanvasView *_canvas;
};
