#include "support/window_fixture.h"

#include "base/app_paths.h"
#include "editor/base_design_item.h"
#include "editor/canvas_view.h"
#include "editor/document_editor.h"
#include "shell/main_window.h"
#include "support/test_settings.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QUndoStack>

WindowFixture::WindowFixture() = default;
WindowFixture::~WindowFixture() = default;

void WindowFixture::prepare_test_case()
{
    redirect_settings_to_temporary_dir();
    QApplication::setQuitOnLastWindowClosed(false);
}

bool WindowFixture::set_up()
{
    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        return false;
    app_paths::set_application_dir_override(path(QStringLiteral("app")));
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    settings.clear();
    settings.sync();
    return true;
}

void WindowFixture::open_window()
{
    window = std::make_unique<MainWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void WindowFixture::tear_down()
{
    // The modal driver gives up after 5 s.
    if (QTest::currentTestFailed())
        QTest::qWait(5200);
    window.reset();
    app_paths::set_application_dir_override(QString());
    dir.reset();
}

QStringList recent_menu_paths(const MainWindow &window)
{
    QStringList paths;
    for (const QAction *action : window.recent_menu->actions())
        if (action->isEnabled() && !action->isSeparator())
            paths << QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return paths;
}

QAction *menu_action(QMenuBar *bar, const QString &text)
{
    for (QAction *menu : bar->actions())
        if (menu->menu())
            for (QAction *action : menu->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

QStringList menu_texts(QMenuBar *bar, const QString &title)
{
    QStringList texts;
    for (QAction *menu : bar->actions())
        if (menu->text() == title && menu->menu())
            for (QAction *action : menu->menu()->actions())
                texts << action->text();
    return texts;
}

std::function<void(QWidget *)> enter_quantity(int quantity)
{
    return [quantity](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->setIntValue(quantity);
        dialog->accept();
    };
}

DesignState design_state(const MainWindow &window)
{
    const QUndoStack *undo = window.canvas->editor()->undo_stack();
    return {window.canvas->to_document(), undo->index(), undo->count(), window.windowTitle()};
}

void make_unsaved(MainWindow &window)
{
    window.canvas->push_undo_state();
    window.canvas->design_items().first()->moveBy(5, 0);
    window.canvas->notify_document_changed();
}
