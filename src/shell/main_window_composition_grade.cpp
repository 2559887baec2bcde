// The composition and grade assistants' flows: open the dialog on the block
// being edited, then update that text item or create a new centred one.
#include "shell/main_window.h"

#include "rules/composition_text.h"
#include "rules/grade_text.h"
#include "base/nvx_error.h"
#include "model/content_role.h"
#include "editor/canvas_view.h"
#include "dialogs/composition_dialog.h"
#include "dialogs/grade_dialog.h"
#include "editor/text_item.h"

#include <QDialog>
#include <QMessageBox>

namespace {

const QString COMPOSITION_ROLE = role_text(ContentRole::Composition);
const QString GRADE_ROLE = role_text(ContentRole::Grade);

void report_refused_block(QWidget *parent, const QString &what, const QString &reason)
{
    QMessageBox::warning(parent, QStringLiteral("Não foi possível inserir"), what + QStringLiteral("\n\n") + reason);
}

} // namespace

bool MainWindow::open_composition_dialog(BaseDesignItem *item)
{
    TextItem *target = _target_block(item, COMPOSITION_ROLE, _current_selected_composition_item());
    CompositionDialog dialog(this, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString text = dialog.selected_text();
    if (text.isEmpty())
        return false;
    const QString refused = QStringLiteral("A composição não pôde ser inserida na etiqueta.");
    // The dialogs refuse what a label cannot hold; checked again here so that nothing is touched.
    if (const std::optional<QString> problem = composition_text::length_problem(text)) {
        report_refused_block(this, refused, *problem);
        return false;
    }
    try {
        if (!_write_managed_block(target, text, COMPOSITION_ROLE))
            return false;
    } catch (const NvxError &error) {
        report_refused_block(this, refused, error.message());
        return false;
    }
    _update_composition_button_text();
    return true;
}

bool MainWindow::open_grade_dialog(BaseDesignItem *item)
{
    TextItem *target = _target_block(item, GRADE_ROLE, _current_selected_grade_item());
    GradeDialog dialog(this, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString grade = dialog.selected_grade();
    if (grade.isEmpty())
        return false;
    const QString refused = QStringLiteral("A grade não pôde ser inserida na etiqueta.");
    // A size saved before its length was limited reaches here only if the dialog let it through.
    if (const std::optional<QString> problem = grade_text::length_problem(grade)) {
        report_refused_block(this, refused, *problem);
        return false;
    }
    // A grade is always bold and centred.
    Record look = Record::object();
    look["bold"] = true;
    look["text_alignment"] = "center";
    try {
        if (!_write_managed_block(target, grade, GRADE_ROLE, 14, true, look))
            return false;
    } catch (const NvxError &error) {
        report_refused_block(this, refused, error.message());
        return false;
    }
    _update_grade_button_text();
    return true;
}
