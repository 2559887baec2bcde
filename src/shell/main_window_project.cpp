// Project lifecycle of the main window: new, open, save, close, the recent
// list, the dirty state in the title and the unsaved-changes questions.
#include "shell/main_window.h"

#include "base/app_settings.h"

#include "base/app_paths.h"
#include "model/json_text.h"
#include "base/nvx_error.h"
#include "model/project_io.h"
#include "editor/canvas_view.h"
#include "dialogs/dialog_style.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString NVX_FILTER = QStringLiteral("Arquivos NVX (*.nvx)");

// The absolute path with every link resolved, also when its last parts do not
// exist yet (a file about to be saved): the nearest existing folder is resolved
// and the rest appended to it.
QString canonical_or_absolute(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString existing = absolute;
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.absolutePath();
        if (parent == existing)
            return absolute;
        missing.prepend(info.fileName());
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return absolute;
    missing.prepend(canonical);
    return QDir::cleanPath(missing.join(QLatin1Char('/')));
}

void warn_protected_folder(QWidget *parent)
{
    QMessageBox::warning(parent, QStringLiteral("Pasta protegida"),
                         QStringLiteral("Não é permitido salvar arquivos dentro da pasta de modelos oficiais:\n\n"
                                        "Assets/magazines/modelos\n\n"
                                        "Escolha outra pasta para criar sua própria cópia."));
}

// Asks before replacing a file whose name the file dialog did not ask about.
bool confirm_replace(QWidget *parent, const QString &path)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Substituir arquivo"),
                    QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(QFileInfo(path).fileName()),
                    QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    yes->setStyleSheet(question_button_style(QStringLiteral("#16a34a"), QStringLiteral("#15803d"), 90));
    no->setStyleSheet(question_button_style(QStringLiteral("#dc2626"), QStringLiteral("#b91c1c"), 90));
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

QString MainWindow::_document_snapshot() const
{
    return QString::fromUtf8(json_text::canonical(canvas->to_document().to_dict()));
}

void MainWindow::_sync_dirty_state(bool saved)
{
    const QString snapshot = _document_snapshot();
    if (saved) {
        _last_saved_snapshot = snapshot;
        _dirty = false;
    } else {
        _dirty = snapshot != _last_saved_snapshot;
    }
    _update_title();
}

void MainWindow::_update_title()
{
    QString title = QStringLiteral("Norvix v10");
    if (current_path)
        title += QStringLiteral(" - ") + QFileInfo(*current_path).fileName();
    if (_dirty)
        title += QStringLiteral(" *");
    setWindowTitle(title);
}

void MainWindow::document_mark_changed()
{
    _sync_dirty_state(false);
    _update_action_button_statuses();
}

int MainWindow::_ask_unsaved_question(const QString &text, int width, bool with_cancel)
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Alterações não salvas"));
    dialog.setModal(true);
    dialog.setFixedWidth(width);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);

    auto *sign = new QLabel(QStringLiteral("⚠"), &dialog);
    sign->setAlignment(Qt::AlignCenter);
    sign->setStyleSheet(QStringLiteral("font-size: 44px; color: #f59e0b; font-weight: 900;"));
    layout->addWidget(sign);
    auto *message = new QLabel(text, &dialog);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #222;"));
    layout->addWidget(message);

    auto *row = new QHBoxLayout;
    row->addStretch();
    auto add_button = [&](const QString &label, const QString &background, const QString &hover, int result) {
        auto *button = new QPushButton(label, &dialog);
        button->setObjectName(label);
        button->setMinimumWidth(110);
        button->setStyleSheet(question_button_style(background, hover, 90));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, &dialog, [&dialog, result] { dialog.done(result); });
        row->addWidget(button);
        return button;
    };
    add_button(QStringLiteral("Sim"), QStringLiteral("#16a34a"), QStringLiteral("#15803d"), 1);
    QPushButton *no = add_button(QStringLiteral("Não"), QStringLiteral("#dc2626"), QStringLiteral("#b91c1c"), 2);
    QPushButton *focused = no;
    if (with_cancel)
        focused = add_button(QStringLiteral("Cancelar"), QStringLiteral("#ff7a00"), QStringLiteral("#e86f00"), 0);
    row->addStretch();
    layout->addLayout(row);
    // Enter answers with the button that keeps the design: "Não", or "Cancelar".
    focused->setDefault(true);
    focused->setFocus();
    return dialog.exec();
}

bool MainWindow::_confirm_discard_if_needed()
{
    _sync_dirty_state(false);
    if (!_dirty)
        return true;
    return _ask_unsaved_question(QStringLiteral("Há alterações não salvas. Deseja descartar as alterações?"), 480,
                                 false) == 1;
}

QString MainWindow::_default_project_dir() const
{
    if (current_path)
        return QFileInfo(*current_path).absolutePath();
    return app_settings::last_project_dir(*settings);
}

bool MainWindow::_is_magazine_models_path(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString target = canonical_or_absolute(path);
    const QString models = canonical_or_absolute(app_paths::assets_path(QStringLiteral("magazines/modelos")));
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return target.compare(models, cs) == 0 || target.startsWith(models + QLatin1Char('/'), cs);
}

QStringList MainWindow::_load_recent_paths() const
{
    return app_settings::recent_files(*settings);
}

void MainWindow::_remember_project_path(const QString &path)
{
    const QString normalised = QDir::toNativeSeparators(path);
    app_settings::set_last_project_dir(*settings, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    _recent_paths.removeAll(normalised);
    _recent_paths.prepend(normalised);
    while (_recent_paths.size() > 10)
        _recent_paths.removeLast();
    app_settings::set_recent_files(*settings, _recent_paths);
    _rebuild_recent_menu();
}

void MainWindow::_rebuild_recent_menu()
{
    recent_menu->clear();
    QStringList existing;
    for (const QString &path : _recent_paths)
        if (QFileInfo::exists(path) && existing.size() < 10)
            existing << path;
    _recent_paths = existing;
    if (existing.isEmpty()) {
        recent_menu->addAction(QStringLiteral("(vazio)"))->setEnabled(false);
        return;
    }
    for (const QString &path : existing)
        // "&&" shows an ampersand of the path instead of making it a mnemonic.
        recent_menu->addAction(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")), this, [this, path] {
            if (_confirm_discard_if_needed())
                open_project_path(path);
        });
}

void MainWindow::new_project()
{
    if (!_confirm_discard_if_needed())
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Novo arquivo"), QStringLiteral("Escolha o tipo de etiqueta:"),
                    QMessageBox::NoButton, this);
    QPushButton *front = box.addButton(QStringLiteral("Apenas Frente"), QMessageBox::AcceptRole);
    QPushButton *duplex = box.addButton(QStringLiteral("Frente e Verso"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(front);
    box.setEscapeButton(cancel);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked || clicked == cancel)
        return;
    current_path.reset();
    Document document;
    document.config.duplex_mode = clicked == duplex;
    canvas->load_document(document);
    refresh_symbol_cards();
    _sync_dirty_state(true);
}

void MainWindow::close_label()
{
    if (!_confirm_discard_if_needed())
        return;
    current_path.reset();
    canvas->load_document(Document());
    refresh_symbol_cards();
    _sync_dirty_state(true);
}

void MainWindow::open_project()
{
    if (!_confirm_discard_if_needed())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Abrir projeto"), _default_project_dir(), NVX_FILTER);
    if (!path.isEmpty())
        open_project_path(path);
}

bool MainWindow::open_project_path(const QString &path)
{
    try {
        const Document document = ProjectIO::load(path);
        canvas->load_document(document);
    } catch (const NvxError &error) {
        QMessageBox::critical(this, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível abrir o arquivo.\n\n") + error.message());
        return false;
    }
    current_path = path;
    refresh_symbol_cards();
    _remember_project_path(path);
    _sync_dirty_state(true);
    return true;
}

bool MainWindow::save_project()
{
    if (!current_path)
        return save_project_as();
    if (_is_magazine_models_path(*current_path)) {
        warn_protected_folder(this);
        return false;
    }
    try {
        ProjectIO::save(*current_path, canvas->to_document());
    } catch (const NvxError &error) {
        QMessageBox::critical(this, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível salvar.\n\n") + error.message());
        return false;
    }
    _remember_project_path(*current_path);
    _sync_dirty_state(true);
    return true;
}

bool MainWindow::save_project_as()
{
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Salvar projeto"), _default_project_dir(), NVX_FILTER);
    if (path.isEmpty())
        return false;
    bool appended = false;
    if (!path.endsWith(QStringLiteral(".nvx"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".nvx");
        appended = true;
    }
    if (_is_magazine_models_path(path)) {
        warn_protected_folder(this);
        return false;
    }
    // The file dialog asked about replacing the name as typed, not the one with ".nvx".
    if (appended && QFileInfo::exists(path) && !confirm_replace(this, path))
        return false;
    current_path = path;
    // The design carries the new name from here on, also when the save fails:
    // the title shows it, so that the next "Salvar" is no retry of a hidden path.
    _update_title();
    return save_project();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    _sync_dirty_state(false);
    if (!_dirty) {
        event->accept();
        return;
    }
    switch (_ask_unsaved_question(QStringLiteral("Deseja Salvar as Alterações?"), 520, true)) {
    case 1:
        if (save_project())
            event->accept();
        else
            event->ignore();
        return;
    case 2:
        event->accept();
        return;
    default:
        event->ignore();
    }
}
