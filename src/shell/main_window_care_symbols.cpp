// The care symbols wizard's flow: choosing the symbols of a new care-symbol
// group, or of the selected or double-clicked one, and handing them to it.
#include "shell/main_window.h"

#include "base/app_paths.h"
#include "rules/care_symbol_rules.h"
#include "base/nvx_error.h"
#include "model/content_role.h"
#include "editor/canvas_view.h"
#include "dialogs/care_symbols_wizard_dialog.h"
#include "editor/laundry_symbols_group_item.h"

#include <QDir>
#include <QMessageBox>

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

QStringList MainWindow::_ordered_symbol_folders() { return care_symbol_rules::ordered_symbol_folders(); }

QString MainWindow::_project_base_dir() { return app_paths::application_dir(); }

QStringList MainWindow::_symbol_folder_candidates(const QString &folder_name)
{
    const QDir base(_project_base_dir());
    QStringList candidates{base.filePath(QStringLiteral("Assets/") + folder_name),
                           base.filePath(QStringLiteral("assets/") + folder_name)};
    for (const QString &dev : app_paths::development_assets_dirs())
        candidates << QDir(dev).filePath(folder_name);
    return candidates;
}

QMap<QString, QStringList> MainWindow::_selection_mapping_from_item(const LaundrySymbolsGroupItem *item)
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

void MainWindow::open_care_symbols_wizard(BaseDesignItem *item)
{
    LaundrySymbolsGroupItem *target = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(item);
    if (!target)
        target = qgraphicsitem_cast<LaundrySymbolsGroupItem *>(_current_selected_laundry_item());

    CareSymbolsWizardDialog wizard(this, &MainWindow::_symbol_folder_candidates, _selection_mapping_from_item(target));
    if (wizard.exec() != QDialog::Accepted)
        return;
    const QStringList paths = wizard.selected_paths();
    if (paths.isEmpty())
        return;

    try {
        if (target) {
            canvas->push_undo_state();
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
            target->set_properties(values);
            _assign_managed_sequence(target, true);
            relayout_managed_blocks();
            canvas->clear_tool_and_select(target);
            canvas->viewport()->update();
            canvas->notify_document_changed();
            return;
        }

        LaundrySymbolsGroupItem *group = canvas->add_laundry_symbol_group(paths);
        if (!group) {
            QMessageBox::warning(this, QStringLiteral("Não foi possível inserir"),
                                 QStringLiteral("Os símbolos selecionados não puderam ser inseridos na etiqueta."));
            return;
        }
        Record values = Record::object();
        if (!wizard.row_layout_counts().isEmpty()) {
            values["row_layout_counts"] = counts_record(wizard.row_layout_counts());
            values["row_alignment"] = wizard.row_alignment().toStdString();
        }
        values["custom_role"] = CARE_SYMBOLS_ROLE.toStdString();
        group->set_properties(values);
        _assign_managed_sequence(group);
        relayout_managed_blocks();
        canvas->viewport()->update();
        // The group was announced when it was placed; announce it again with its role and rows.
        canvas->notify_document_changed();
    } catch (const NvxError &error) {
        QMessageBox::warning(this, QStringLiteral("Não foi possível inserir"),
                             QStringLiteral("Os símbolos selecionados não puderam ser inseridos na etiqueta.\n\n%1")
                                 .arg(error.message()));
    }
}
