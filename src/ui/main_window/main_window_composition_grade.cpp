// The composition and grade assistants' flows: open the dialog on the block
// being edited, then update that text item or create a new centred one.
#include "ui/main_window/main_window.h"

#include "ui/canvas/canvas_view.h"
#include "ui/dialogs/composition_dialog.h"
#include "ui/dialogs/grade_dialog.h"
#include "ui/items/text_item.h"

#include <QDialog>
#include <algorithm>

namespace {

const QString COMPOSITION_ROLE = QStringLiteral("composition");
const QString GRADE_ROLE = QStringLiteral("grade");

TextItem *as_text_with_role(BaseDesignItem *item, const QString &role)
{
    auto *text = item ? qgraphicsitem_cast<TextItem *>(item) : nullptr;
    return text && text->custom_role == role ? text : nullptr;
}

// The selected text item with the role when it is the only selected design item.
TextItem *single_selected_text_with_role(const CanvasView *canvas, const QString &role)
{
    const QList<BaseDesignItem *> selected = canvas->selected_design_items();
    return selected.size() == 1 ? as_text_with_role(selected.first(), role) : nullptr;
}

// The properties an assistant writes back into the block it edits: the new
// text, and the block's own look with its size raised to at least 8 and its
// line spacing held between 0.7 and 1.0.
Record edited_block_properties(const TextItem *target, const QString &text, const QString &role, int size_when_missing)
{
    Record values = Record::object();
    values["text"] = text.toStdString();
    values["font_family"] = (target->font_family.isEmpty() ? QStringLiteral("Arial") : target->font_family).toStdString();
    values["font_size"] = target->font_size > 0 ? std::max(8, target->font_size) : size_when_missing;
    values["bold"] = target->bold;
    values["italic"] = target->italic;
    values["underline"] = target->underline;
    values["rotation"] = target->rotation_value;
    const double spacing = target->line_spacing > 0.0 ? target->line_spacing : 0.8;
    values["line_spacing"] = std::clamp(spacing, 0.7, 1.0);
    values["custom_role"] = role.toStdString();
    values["custom_sequence"] = target->custom_sequence;
    return values;
}

} // namespace

bool MainWindow::open_composition_dialog(BaseDesignItem *item)
{
    TextItem *target = as_text_with_role(item, COMPOSITION_ROLE);
    if (!target)
        target = single_selected_text_with_role(canvas, COMPOSITION_ROLE);

    CompositionDialog dialog(this, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString text = dialog.selected_text();
    if (text.isEmpty())
        return false;

    if (target) {
        canvas->push_undo_state();
        target->set_properties(edited_block_properties(target, text, COMPOSITION_ROLE, 8));
        target->setSelected(true);
        canvas->viewport()->update();
        canvas->notify_document_changed();
        return true;
    }

    TextItem *created = canvas->add_centered_text_item(text, 8, false, COMPOSITION_ROLE, QStringLiteral("Arial"), 0.8);
    return created != nullptr;
}

bool MainWindow::open_grade_dialog(BaseDesignItem *item)
{
    TextItem *target = as_text_with_role(item, GRADE_ROLE);
    if (!target)
        target = single_selected_text_with_role(canvas, GRADE_ROLE);

    GradeDialog dialog(this, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString grade = dialog.selected_grade();
    if (grade.isEmpty())
        return false;

    if (target) {
        canvas->push_undo_state();
        Record values = edited_block_properties(target, grade, GRADE_ROLE, 14);
        values["bold"] = true;
        values["text_alignment"] = "center";
        target->set_properties(values);
        target->setSelected(true);
        canvas->viewport()->update();
        canvas->notify_document_changed();
        return true;
    }

    TextItem *created = canvas->add_centered_text_item(grade, 14, true, GRADE_ROLE, QStringLiteral("Arial"), 0.8);
    if (!created)
        return false;
    Record values = Record::object();
    values["text"] = grade.toStdString();
    values["font_family"] = (created->font_family.isEmpty() ? QStringLiteral("Arial") : created->font_family).toStdString();
    values["font_size"] = created->font_size > 0 ? std::max(8, created->font_size) : 14;
    values["bold"] = true;
    values["text_alignment"] = "center";
    values["custom_role"] = GRADE_ROLE.toStdString();
    values["custom_sequence"] = created->custom_sequence;
    created->set_properties(values);
    return true;
}
