// The content assistants' flows and the managed blocks. The text blocks
// (origin, CNPJ line, special message, composition, grade) are written
// through one path, `_write_managed_block`; the care-symbol group through the
// wizard's own. Managed blocks carry their insertion order in
// custom_sequence; they are placed once, when created, and never moved
// afterwards. The nudge shifts the whole content in 0.25 mm steps.
#include "shell/assistant_controller.h"

#include "editor/document_editor.h"
#include "model/content_role.h"

#include "base/app_paths.h"
#include "base/app_settings.h"
#include "base/nvx_error.h"
#include "base/units.h"
#include "dialogs/care_symbols_wizard_dialog.h"
#include "dialogs/cnpj_manufacturer_dialog.h"
#include "dialogs/composition_dialog.h"
#include "dialogs/grade_dialog.h"
#include "dialogs/label_message_dialog.h"
#include "dialogs/origin_product_dialog.h"
#include "editor/canvas_view.h"
#include "editor/design_item_types.h"
#include "editor/label_scene.h"
#include "editor/laundry_symbols_group_item.h"
#include "editor/text_item.h"
#include "rules/care_instructions.h"
#include "rules/care_symbol_rules.h"
#include "rules/composition_text.h"
#include "rules/content_arrangement.h"
#include "rules/content_text.h"
#include "rules/grade_text.h"
#include "rules/origin_texts.h"
#include "rules/text_rules.h"
#include "shell/question_box.h"
#include "shell/selected_blocks.h"

#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <algorithm>
#include <limits>
#include <memory>

AssistantController::AssistantController(QWidget *window, CanvasView *canvas) : QObject(window), _window(window), _canvas(canvas)
{
    // A double click on a care-symbol group opens the wizard on it.
    connect(canvas, &CanvasView::laundryEditorRequested, this, &AssistantController::open_care_symbols_wizard);
    connect(canvas, &CanvasView::managedLayoutRequested, this, &AssistantController::relayout_managed_blocks);
}

TextItem *AssistantController::_target_block(BaseDesignItem *item, const QString &role, TextItem *selected)
{
    if (item && item->type() == design_item_types::Text && item->custom_role == role)
        return static_cast<TextItem *>(item);
    return selected;
}

Record AssistantController::_managed_text_values(const TextItem *target, const QString &text, const QString &role,
                                                 int fallback_font_size) const
{
    Record values = Record::object();
    values["text"] = text.toStdString();
    values["font_family"] = (target->font_family.isEmpty() ? QStringLiteral("Arial") : target->font_family).toStdString();
    values["font_size"] = content_text::edited_font_size(target->font_size, fallback_font_size);
    values["bold"] = target->bold;
    values["italic"] = target->italic;
    values["underline"] = target->underline;
    values["rotation"] = target->rotation_value;
    values["line_spacing"] = content_text::edited_line_spacing(target->line_spacing);
    values["custom_role"] = role.toStdString();
    values["custom_sequence"] = target->custom_sequence;
    return values;
}

void AssistantController::_commit_managed_text_edit(TextItem *target, const Record &values)
{
    _canvas->editor()->edit(QStringLiteral("editar texto"), [&] {
        target->set_properties(values);
        _assign_managed_sequence(target, true);
        relayout_managed_blocks();
        // The edited block alone is the selection afterwards, as a created one is.
        _canvas->scene_obj->clear_selection_of_items();
        target->setSelected(true);
    });
    _canvas->viewport()->update();
}

TextItem *AssistantController::_create_managed_text_block(const QString &text, const QString &role, int font_size, bool bold,
                                                          const Record &extra_values)
{
    TextItem *item = _canvas->add_centered_text_item(text, font_size, bold, role, QStringLiteral("Arial"), 0.8);
    if (!item)
        return nullptr;
    if (extra_values.is_object() && !extra_values.empty()) {
        Record values = _managed_text_values(item, text, role, font_size);
        values.update(extra_values);
        item->set_properties(values);
    }
    _assign_managed_sequence(item);
    relayout_managed_blocks();
    return item;
}

bool AssistantController::_write_managed_block(TextItem *target, const QString &text, const QString &role, int font_size,
                                               bool bold, const Record &extra_values)
{
    // A text the block cannot hold is refused before anything changes: no
    // undo step, no half-made block.
    QString refusal = text_rules::too_long_refusal(text);
    if (refusal.isEmpty()) {
        try {
            if (!target)
                return _create_managed_text_block(text, role, font_size, bold, extra_values) != nullptr;
            Record values = _managed_text_values(target, text, role, font_size);
            if (extra_values.is_object())
                values.update(extra_values);
            _commit_managed_text_edit(target, values);
            return true;
        } catch (const NvxError &error) {
            refusal = error.message();
        }
    }
    QMessageBox::warning(_window, QStringLiteral("Texto não inserido"),
                         QStringLiteral("O texto não foi colocado na etiqueta.\n\n") + refusal);
    return false;
}

bool AssistantController::open_product_origin_dialog(BaseDesignItem *item)
{
    const QString role = role_text(ContentRole::ProductOrigin);
    TextItem *target = _target_block(item, role, selected_blocks::text_block(_canvas, role));
    // A block written in several languages opens on its Portuguese text, in its own languages.
    const origin_texts::ReadOrigin read = origin_texts::read_origin(target ? target->text : QString());
    OriginProductDialog dialog(_window, read.portuguese, read.choice);
    if (dialog.exec() != QDialog::Accepted || dialog.selected_text().isEmpty())
        return false;
    if (!_write_managed_block(target, dialog.text_for_label(), role))
        return false;
    emit panelButtonChanged(QStringLiteral("origin"));
    emit panelButtonChanged(QStringLiteral("cnpj"));
    return true;
}

bool AssistantController::open_cnpj_manufacturer_dialog(BaseDesignItem *item)
{
    const QString role = role_text(ContentRole::ManufacturerCnpj);
    TextItem *target = _target_block(item, role, selected_blocks::text_block(_canvas, role));
    CNPJManufacturerDialog dialog(_window, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selected_text().isEmpty())
        return false;
    if (!_write_managed_block(target, dialog.selected_text(), role))
        return false;
    emit panelButtonChanged(QStringLiteral("cnpj"));
    return true;
}

bool AssistantController::open_special_message_dialog(BaseDesignItem *item)
{
    const QString role = role_text(ContentRole::SpecialMessage);
    TextItem *target = _target_block(item, role, selected_blocks::text_block(_canvas, role));
    SpecialMessageDialog dialog(_window, target ? target->text : QString(),
                                target ? target->text_alignment : QStringLiteral("center"));
    if (dialog.exec() != QDialog::Accepted || dialog.selected_text().isEmpty())
        return false;
    Record alignment = Record::object();
    alignment["text_alignment"] = dialog.selected_alignment().toStdString();
    if (!_write_managed_block(target, dialog.selected_text(), role, 8, false, alignment))
        return false;
    emit panelButtonChanged(QStringLiteral("special_message"));
    return true;
}

namespace {

const QString COMPOSITION_ROLE = role_text(ContentRole::Composition);
const QString GRADE_ROLE = role_text(ContentRole::Grade);

void report_refused_block(QWidget *parent, const QString &what, const QString &reason)
{
    QMessageBox::warning(parent, QStringLiteral("Não foi possível inserir"), what + QStringLiteral("\n\n") + reason);
}

} // namespace

bool AssistantController::open_composition_dialog(BaseDesignItem *item)
{
    TextItem *target = _target_block(item, COMPOSITION_ROLE, selected_blocks::text_block(_canvas, COMPOSITION_ROLE));
    CompositionDialog dialog(_window, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString text = dialog.selected_text();
    if (text.isEmpty())
        return false;
    const QString refused = QStringLiteral("A composição não pôde ser inserida na etiqueta.");
    // The dialogs refuse what a label cannot hold; checked again here so that nothing is touched.
    if (const std::optional<QString> problem = composition_text::length_problem(text)) {
        report_refused_block(_window, refused, *problem);
        return false;
    }
    try {
        if (!_write_managed_block(target, text, COMPOSITION_ROLE))
            return false;
    } catch (const NvxError &error) {
        report_refused_block(_window, refused, error.message());
        return false;
    }
    emit panelButtonChanged(QStringLiteral("composition"));
    return true;
}

bool AssistantController::open_grade_dialog(BaseDesignItem *item)
{
    TextItem *target = _target_block(item, GRADE_ROLE, selected_blocks::text_block(_canvas, GRADE_ROLE));
    GradeDialog dialog(_window, target ? target->text : QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString grade = dialog.selected_grade();
    if (grade.isEmpty())
        return false;
    const QString refused = QStringLiteral("A grade não pôde ser inserida na etiqueta.");
    // A size saved before its length was limited reaches here only if the dialog let it through.
    if (const std::optional<QString> problem = grade_text::length_problem(grade)) {
        report_refused_block(_window, refused, *problem);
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
        report_refused_block(_window, refused, error.message());
        return false;
    }
    emit panelButtonChanged(QStringLiteral("grade"));
    return true;
}

namespace {

const QString CARE_SYMBOLS_ROLE = role_text(ContentRole::CareSymbols);

Record counts_record(const QList<int> &counts)
{
    Record list = Record::array();
    for (int count : counts)
        list.push_back(count);
    return list;
}

Record paths_record(const QStringList &paths)
{
    Record list = Record::array();
    for (const QString &path : paths)
        list.push_back(path.toStdString());
    return list;
}

} // namespace

QStringList AssistantController::_ordered_symbol_folders() { return care_symbol_rules::ordered_symbol_folders(); }

QString AssistantController::_project_base_dir() { return app_paths::application_dir(); }

QStringList AssistantController::_symbol_folder_candidates(const QString &folder_name)
{
    const QDir base(_project_base_dir());
    QStringList candidates{base.filePath(QStringLiteral("Assets/") + folder_name),
                           base.filePath(QStringLiteral("assets/") + folder_name)};
    for (const QString &dev : app_paths::development_assets_dirs())
        candidates << QDir(dev).filePath(folder_name);
    return candidates;
}

QMap<QString, QStringList> AssistantController::_selection_mapping_from_item(const LaundrySymbolsGroupItem *item)
{
    QMap<QString, QStringList> mapping;
    const QStringList folders = _ordered_symbol_folders();
    for (const QString &folder : folders)
        mapping[folder] = QStringList();
    if (!item)
        return mapping;
    for (const QString &path : item->symbol_paths) {
        const QString folder = care_symbol_rules::parent_folder_name(path);
        if (folders.contains(folder))
            mapping[folder] << path;
    }
    return mapping;
}

void AssistantController::open_care_symbols_wizard(BaseDesignItem *item)
{
    LaundrySymbolsGroupItem *target = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(item);
    if (!target)
        target = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(selected_blocks::care_symbol_group(_canvas));

    CareSymbolsWizardDialog wizard(_window, &AssistantController::_symbol_folder_candidates,
                                   _selection_mapping_from_item(target));
    TextItem *instructions = _care_instructions_block();
    wizard.offer_instructions(instructions == nullptr,
                              _instruction_languages(instructions, target ? target->symbol_paths : QStringList()));
    if (wizard.exec() != QDialog::Accepted)
        return;
    const QStringList paths = wizard.selected_paths();
    if (paths.isEmpty())
        return;
    if (_write_care_symbol_group(target, wizard))
        _follow_with_instructions(instructions, wizard);
}

TextItem *AssistantController::_care_instructions_block() const
{
    const QString role = role_text(ContentRole::CareInstructions);
    if (TextItem *selected = selected_blocks::text_block(_canvas, role))
        return selected;
    for (BaseDesignItem *item : _canvas->design_items())
        if (item->type() == design_item_types::Text && item->custom_role == role)
            return static_cast<TextItem *>(item);
    return nullptr;
}

content_languages::Choice AssistantController::_instruction_languages(const TextItem *instructions,
                                                                      const QStringList &symbol_paths)
{
    // The languages the block was written in from the group's symbols, when it still reads so.
    if (instructions && !symbol_paths.isEmpty())
        for (const QList<content_languages::Language> &languages :
             {QList<content_languages::Language>{content_languages::Language::Portuguese},
              {content_languages::Language::Portuguese, content_languages::Language::Spanish},
              {content_languages::Language::Portuguese, content_languages::Language::English},
              content_languages::ALL_LANGUAGES})
            for (const bool per_line : {false, true})
                if (care_instructions::instructions_text(symbol_paths, {languages, per_line}) == instructions->text)
                    return {languages, per_line};
    const std::unique_ptr<QSettings> settings(open_app_settings(nullptr));
    return content_languages::read_choice(*settings);
}

void AssistantController::_follow_with_instructions(TextItem *instructions, const CareSymbolsWizardDialog &wizard)
{
    const QString role = role_text(ContentRole::CareInstructions);
    const QString text = care_instructions::instructions_text(wizard.selected_paths(), wizard.instruction_languages());
    if (!instructions) {
        if (!wizard.write_instructions())
            return;
        if (text.isEmpty()) {
            QMessageBox::information(_window, QStringLiteral("Instruções de cuidado"),
                                     QStringLiteral("Nenhum dos símbolos escolhidos tem instrução por escrito."));
            return;
        }
        _write_managed_block(nullptr, text, role);
        return;
    }
    if (text.isEmpty() || text == instructions->text)
        return;
    // The instructions follow the symbols only when the operator says so.
    if (!QuestionBox::ask_yes_no(_window, QStringLiteral("Instruções de cuidado"),
                                 QStringLiteral("Os símbolos de cuidados mudaram. Atualizar o bloco \"Instruções de "
                                                "cuidado\" com as instruções dos novos símbolos?"),
                                 QuestionBox::Yes))
        return;
    _write_managed_block(instructions, text, role);
}

bool AssistantController::_write_care_symbol_group(LaundrySymbolsGroupItem *target, const CareSymbolsWizardDialog &wizard)
{
    const QStringList paths = wizard.selected_paths();

    try {
        if (target) {
            Record values = Record::object();
            values["symbol_paths"] = paths_record(paths);
            values["spacing_mm"] = target->spacing_mm;
            values["symbol_width_mm"] = target->symbol_width_mm;
            values["min_group_width_mm"] = target->min_group_width_mm;
            values["row_gap_mm"] = target->row_gap_mm;
            values["row_layout_counts"] = counts_record(wizard.row_layout_counts());
            values["row_alignment"] = wizard.row_alignment().toStdString();
            values["rotation"] = target->rotation_value;
            values["custom_role"] = CARE_SYMBOLS_ROLE.toStdString();
            values["custom_sequence"] = target->custom_sequence;
            _canvas->editor()->edit(QStringLiteral("editar símbolos"), [&] {
                target->set_properties(values);
                _assign_managed_sequence(target, true);
                relayout_managed_blocks();
                _canvas->clear_tool_and_select(target);
            });
            _canvas->viewport()->update();
            return true;
        }

        // The group is placed and given its role and rows as one step.
        LaundrySymbolsGroupItem *group = nullptr;
        _canvas->editor()->edit(QStringLiteral("inserir símbolos"), [&] {
            group = _canvas->add_laundry_symbol_group(paths);
            if (!group)
                return;
            Record values = Record::object();
            if (!wizard.row_layout_counts().isEmpty()) {
                values["row_layout_counts"] = counts_record(wizard.row_layout_counts());
                values["row_alignment"] = wizard.row_alignment().toStdString();
            }
            values["custom_role"] = CARE_SYMBOLS_ROLE.toStdString();
            group->set_properties(values);
            _assign_managed_sequence(group);
            relayout_managed_blocks();
        });
        if (!group) {
            QMessageBox::warning(_window, QStringLiteral("Não foi possível inserir"),
                                 QStringLiteral("Os símbolos selecionados não puderam ser inseridos na etiqueta."));
            return false;
        }
        _canvas->viewport()->update();
        return true;
    } catch (const NvxError &error) {
        QMessageBox::warning(
            _window, QStringLiteral("Não foi possível inserir"),
            QStringLiteral("Os símbolos selecionados não puderam ser inseridos na etiqueta.\n\n%1").arg(error.message()));
        return false;
    }
}

namespace {

bool is_managed_block(const BaseDesignItem *item)
{
    switch (item->type()) {
    case design_item_types::Text:
        return is_managed_text_role(item->custom_role);
    case design_item_types::LaundrySymbols:
        return true;
    default:
        return false;
    }
}

// Puts the scene's centre-snap suppression back as it found it, also when the work inside fails.
class SuppressedCenterSnap {
public:
    explicit SuppressedCenterSnap(LabelScene *scene) : _scene(scene), _was(scene->_suppress_center_snap)
    {
        scene->_suppress_center_snap = true;
    }
    ~SuppressedCenterSnap() { _scene->_suppress_center_snap = _was; }
    SuppressedCenterSnap(const SuppressedCenterSnap &) = delete;
    SuppressedCenterSnap &operator=(const SuppressedCenterSnap &) = delete;

private:
    LabelScene *_scene;
    bool _was;
};

} // namespace

QList<BaseDesignItem *> AssistantController::_all_design_items() const { return _canvas->design_items(); }

QList<BaseDesignItem *> AssistantController::_managed_stack_items() const
{
    QList<BaseDesignItem *> blocks;
    for (BaseDesignItem *item : _all_design_items())
        if (is_managed_block(item))
            blocks << item;
    return blocks;
}

int AssistantController::_next_managed_sequence() const
{
    int highest = 0;
    for (const BaseDesignItem *block : _managed_stack_items())
        highest = std::max(highest, block->custom_sequence);
    // A file may hold the largest integer: the new block then shares it
    // rather than wrap round to a negative number.
    return highest == std::numeric_limits<int>::max() ? highest : highest + 1;
}

void AssistantController::_assign_managed_sequence(BaseDesignItem *item, bool preserve)
{
    if (!item)
        return;
    if (preserve && item->custom_sequence > 0)
        return;
    item->set_custom_sequence(_next_managed_sequence());
}

void AssistantController::relayout_managed_blocks()
{
    // Blocks stay where the operator put them: only the view is repainted.
    _canvas->viewport()->update();
}

void AssistantController::arrange_content()
{
    const QList<BaseDesignItem *> blocks = _managed_stack_items();
    QList<content_arrangement::Block> placed;
    for (const BaseDesignItem *block : blocks)
        placed.append({block->mapRectToScene(block->content_rect()), block->custom_sequence});
    const content_arrangement::Arrangement arrangement = content_arrangement::arrange(_canvas->config(), placed);
    if (!arrangement.problem.isEmpty()) {
        QMessageBox::information(_window, QStringLiteral("Organizar conteúdo"), arrangement.problem);
        return;
    }
    if (arrangement.moves.isEmpty())
        return;
    _canvas->editor()->edit(QStringLiteral("organizar conteúdo"), [&] {
        const SuppressedCenterSnap exact(_canvas->scene_obj);
        for (int i = 0; i < blocks.size(); ++i)
            if (!arrangement.moves[i].isNull())
                blocks[i]->setPos(blocks[i]->pos() + arrangement.moves[i]);
    });
    _canvas->set_center_snap_indicator(false, std::nullopt);
    _canvas->viewport()->update();
}

void AssistantController::_move_all_content_by_mm(double dx_mm, double dy_mm)
{
    const QList<BaseDesignItem *> items = _all_design_items();
    if (items.isEmpty())
        return;
    const double dx = dx_mm * MM_TO_PX;
    const double dy = dy_mm * MM_TO_PX;
    _canvas->editor()->edit(QStringLiteral("mover conteúdo"), [&] {
        const SuppressedCenterSnap exact(_canvas->scene_obj);
        for (BaseDesignItem *item : items)
            item->setPos(item->pos() + QPointF(dx, dy));
    });
    _canvas->set_center_snap_indicator(false, std::nullopt);
    _canvas->viewport()->update();
}
