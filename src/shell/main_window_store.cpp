// The template store: choosing a store's model and opening it as an unsaved copy.
#include "shell/main_window.h"

#include "base/nvx_error.h"
#include "model/project_io.h"
#include "editor/canvas_view.h"
#include "dialogs/magazine_store_dialog.h"

#include <QMessageBox>

void MainWindow::open_magazine_store_dialog()
{
    MagazineStoreDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || !dialog.selected_template_path)
        return;
    open_template_project_path(*dialog.selected_template_path);
}

void MainWindow::open_template_project_path(const QString &path)
{
    if (!_confirm_discard_if_needed())
        return;
    try {
        // The whole file is read before the canvas is touched.
        canvas->load_document(ProjectIO::load(path));
    } catch (const NvxError &error) {
        QMessageBox::critical(this, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível abrir o modelo.\n\n") + error.message());
        return;
    }
    // Without a file name, "Salvar" asks for a new one and the model is never overwritten.
    current_path.reset();
    refresh_symbol_cards();
    _sync_dirty_state(false);
    QMessageBox::information(this, QStringLiteral("Modelo aberto"),
                             QStringLiteral("Modelo aberto com sucesso.\n\nO arquivo original não será sobrescrito. "
                                            "Use \"Salvar como\" para criar sua própria cópia."));
}
