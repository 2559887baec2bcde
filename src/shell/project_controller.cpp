// The project as a file: new, open, save, close, the recent list, the dirty
// state in the title, the unsaved-changes questions, the template store's
// models, and the label geometry and seam margin commands.
#include "shell/project_controller.h"

#include "editor/document_editor.h"

#include "base/app_paths.h"
#include "base/app_settings.h"
#include "base/nvx_error.h"
#include "dialogs/dialog_style.h"
#include "dialogs/label_config_dialog.h"
#include "dialogs/magazine_store_dialog.h"
#include "editor/canvas_view.h"
#include "model/json_text.h"
#include "model/project_io.h"
#include "shell/question_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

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
    return QuestionBox::ask_yes_no(
        parent, QStringLiteral("Substituir arquivo"),
        QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(QFileInfo(path).fileName()), QuestionBox::No);
}

} // namespace

ProjectController::ProjectController(QWidget *window, CanvasView *canvas, QStatusBar *status_bar, QSettings *settings)
    : QObject(window), _window(window), _canvas(canvas), _status_bar(status_bar), _settings(settings),
      _recent_menu(new QMenu(QStringLiteral("Recentes"), window))
{
    _recent_paths = _load_recent_paths();
}

void ProjectController::set_current_path(const std::optional<QString> &path)
{
    _current_path = path;
    _update_title();
}

QString ProjectController::_document_snapshot() const
{
    return QString::fromUtf8(json_text::canonical(_canvas->to_document().to_dict()));
}

void ProjectController::_sync_dirty_state(bool saved)
{
    // The kept records compare without writing the design out: the same
    // outcome as comparing the canonical texts.
    DesignRecords design = _canvas->scene_obj->records();
    if (saved) {
        _last_saved_design = std::move(design);
        _dirty = false;
    } else {
        _dirty = !_last_saved_design || !design.same_text(*_last_saved_design);
    }
    _update_title();
}

void ProjectController::_update_title()
{
    QString title = QStringLiteral("Norvix v10");
    if (_current_path)
        title += QStringLiteral(" - ") + QFileInfo(*_current_path).fileName();
    if (_dirty)
        title += QStringLiteral(" *");
    emit titleChanged(title);
}

int ProjectController::_ask_unsaved_question(const QString &text, int width, bool with_cancel)
{
    QuestionBox box(_window, QStringLiteral("Alterações não salvas"));
    box.setFixedWidth(width);
    box.add_sign(44, QStringLiteral("#f59e0b"));
    box.add_text(text, QStringLiteral("font-size: 15px; font-weight: 700; color: #222;"));
    box.add_answer(QuestionBox::Yes);
    // Enter answers with the button that keeps the design: "Não", or "Cancelar".
    box.add_answer(QuestionBox::No, !with_cancel);
    if (with_cancel)
        box.add_answer(QuestionBox::Cancel, true);
    return box.ask();
}

bool ProjectController::_confirm_discard_if_needed()
{
    _sync_dirty_state(false);
    if (!_dirty)
        return true;
    return _ask_unsaved_question(QStringLiteral("Há alterações não salvas. Deseja descartar as alterações?"), 480, false)
           == QuestionBox::Yes;
}

QString ProjectController::_default_project_dir() const
{
    if (_current_path)
        return QFileInfo(*_current_path).absolutePath();
    return app_settings::last_project_dir(*_settings);
}

bool ProjectController::_is_magazine_models_path(const QString &path) const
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

QStringList ProjectController::_load_recent_paths() const { return app_settings::recent_files(*_settings); }

void ProjectController::_remember_project_path(const QString &path)
{
    const QString normalised = QDir::toNativeSeparators(path);
    app_settings::set_last_project_dir(*_settings, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    _recent_paths.removeAll(normalised);
    _recent_paths.prepend(normalised);
    while (_recent_paths.size() > 10)
        _recent_paths.removeLast();
    app_settings::set_recent_files(*_settings, _recent_paths);
    _rebuild_recent_menu();
}

void ProjectController::_rebuild_recent_menu()
{
    _recent_menu->clear();
    QStringList existing;
    for (const QString &path : _recent_paths)
        if (QFileInfo::exists(path) && existing.size() < 10)
            existing << path;
    _recent_paths = existing;
    if (existing.isEmpty()) {
        _recent_menu->addAction(QStringLiteral("(vazio)"))->setEnabled(false);
        return;
    }
    for (const QString &path : existing)
        // "&&" shows an ampersand of the path instead of making it a mnemonic.
        _recent_menu->addAction(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")), this, [this, path] {
            if (_confirm_discard_if_needed())
                open_project_path(path);
        });
}

void ProjectController::new_project()
{
    if (!_confirm_discard_if_needed())
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Novo arquivo"), QStringLiteral("Escolha o tipo de etiqueta:"),
                    QMessageBox::NoButton, _window);
    QPushButton *front = box.addButton(QStringLiteral("Apenas Frente"), QMessageBox::AcceptRole);
    QPushButton *duplex = box.addButton(QStringLiteral("Frente e Verso"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(front);
    box.setEscapeButton(cancel);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked || clicked == cancel)
        return;
    _current_path.reset();
    Document document;
    document.config.duplex_mode = clicked == duplex;
    _canvas->load_document(document);
    emit documentReplaced();
    _sync_dirty_state(true);
}

void ProjectController::close_label()
{
    if (!_confirm_discard_if_needed())
        return;
    _current_path.reset();
    _canvas->load_document(Document());
    emit documentReplaced();
    _sync_dirty_state(true);
}

void ProjectController::open_project()
{
    if (!_confirm_discard_if_needed())
        return;
    const QString path =
        QFileDialog::getOpenFileName(_window, QStringLiteral("Abrir projeto"), _default_project_dir(), NVX_FILTER);
    if (!path.isEmpty())
        open_project_path(path);
}

bool ProjectController::open_project_path(const QString &path)
{
    try {
        const Document document = ProjectIO::load(path);
        _canvas->load_document(document);
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível abrir o arquivo.\n\n") + error.message());
        return false;
    }
    _current_path = path;
    emit documentReplaced();
    _remember_project_path(path);
    _sync_dirty_state(true);
    return true;
}

bool ProjectController::save_project()
{
    if (!_current_path)
        return save_project_as();
    if (_is_magazine_models_path(*_current_path)) {
        warn_protected_folder(_window);
        return false;
    }
    try {
        ProjectIO::save(*_current_path, _canvas->to_document());
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro"), QStringLiteral("Não foi possível salvar.\n\n") + error.message());
        return false;
    }
    _remember_project_path(*_current_path);
    _sync_dirty_state(true);
    return true;
}

bool ProjectController::save_project_as()
{
    QString path = QFileDialog::getSaveFileName(_window, QStringLiteral("Salvar projeto"), _default_project_dir(), NVX_FILTER);
    if (path.isEmpty())
        return false;
    bool appended = false;
    if (!path.endsWith(QStringLiteral(".nvx"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".nvx");
        appended = true;
    }
    if (_is_magazine_models_path(path)) {
        warn_protected_folder(_window);
        return false;
    }
    // The file dialog asked about replacing the name as typed, not the one with ".nvx".
    if (appended && QFileInfo::exists(path) && !confirm_replace(_window, path))
        return false;
    _current_path = path;
    // The design carries the new name from here on, also when the save fails:
    // the title shows it, so that the next "Salvar" is no retry of a hidden path.
    _update_title();
    return save_project();
}

bool ProjectController::confirm_close()
{
    _sync_dirty_state(false);
    if (!_dirty)
        return true;
    switch (_ask_unsaved_question(QStringLiteral("Deseja Salvar as Alterações?"), 520, true)) {
    case QuestionBox::Yes:
        return save_project();
    case QuestionBox::No:
        return true;
    default:
        return false;
    }
}

void ProjectController::configure_label()
{
    const LabelConfig &current = _canvas->config();
    LabelConfigDialog dialog(_window, current.width_mm, current.height_mm, current.columns, current.margin_left_mm,
                             current.margin_right_mm, current.column_spacing_mm);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Record values = dialog.values();
    values["duplex_mode"] = current.duplex_mode;
    values["seam_margin_mm"] = current.seam_margin_mm;
    _canvas->set_config(LabelConfig::from_dict(values));
    emit documentMarked();
}

void ProjectController::configure_seam_margin()
{
    const double current = std::max(0.0, _canvas->config().seam_margin_mm);

    QDialog dialog(_window);
    dialog.setWindowTitle(QStringLiteral("Configurar Margem de Costura"));
    dialog.setModal(true);
    auto *form = new QFormLayout(&dialog);
    auto *spin = new QDoubleSpinBox(&dialog);
    spin->setRange(0.0, 1000.0);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setValue(current);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    form->addRow(QStringLiteral("Informe a margem de segurança para costura (mm):"), spin);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    ok->setStyleSheet(OK_STYLE_PLAIN);
    cancel->setStyleSheet(CANCEL_STYLE_PLAIN);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, spin] {
        spin->interpretText();
        dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Opens with the field's text selected, so that typing replaces the margin.
    QTimer::singleShot(0, spin, [spin] {
        spin->setFocus(Qt::OtherFocusReason);
        if (QLineEdit *editor = spin->findChild<QLineEdit *>())
            editor->selectAll();
    });
    if (dialog.exec() != QDialog::Accepted)
        return;

    const double value = std::max(0.0, spin->value());
    if (std::abs(value - current) < 0.0001)
        return;
    _canvas->editor()->edit(QStringLiteral("margem de costura"), [&] { _canvas->scene_obj->set_seam_margin_mm(value); });
    _canvas->viewport()->update();
    _status_bar->showMessage(QStringLiteral("Margem de costura configurada: %1 mm").arg(QString::number(value, 'f', 1)), 4000);
}

void ProjectController::open_magazine_store_dialog()
{
    MagazineStoreDialog dialog(_window);
    if (dialog.exec() != QDialog::Accepted || !dialog.selected_template_path)
        return;
    open_template_project_path(*dialog.selected_template_path);
}

void ProjectController::open_template_project_path(const QString &path)
{
    if (!_confirm_discard_if_needed())
        return;
    try {
        // The whole file is read before the canvas is touched.
        _canvas->load_document(ProjectIO::load(path));
    } catch (const NvxError &error) {
        QMessageBox::critical(_window, QStringLiteral("Erro"),
                              QStringLiteral("Não foi possível abrir o modelo.\n\n") + error.message());
        return;
    }
    // Without a file name, "Salvar" asks for a new one and the model is never overwritten.
    _current_path.reset();
    emit documentReplaced();
    _sync_dirty_state(false);
    QMessageBox::information(_window, QStringLiteral("Modelo aberto"),
                             QStringLiteral("Modelo aberto com sucesso.\n\nO arquivo original não será sobrescrito. "
                                            "Use \"Salvar como\" para criar sua própria cópia."));
}
