#pragma once

#include "model/document.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class MainWindow;
class QAction;
class QMenuBar;
class QWidget;

// A main window in an application folder of its own ("app" inside a fresh
// temporary folder) with cleared settings, for tests of the whole window.
// A test class derives from it next to QObject and calls the steps from its
// initTestCase, init and cleanup slots.
class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();

    // initTestCase: settings into a temporary folder; closing the last window does not quit.
    static void prepare_test_case();
    // init: a fresh folder, the application folder inside it, settings cleared.
    // Returns false when the folder could not be made.
    bool set_up();
    // Makes a new window (dropping any previous one) and waits until it is shown.
    void open_window();
    // cleanup: after a failure, waits out a modal-dialog driver the test left
    // armed; then drops the window, the application folder and the folder.
    void tear_down();

    QString path(const QString &name) const { return dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
};

// What printing from the window leaves as it was: the design, the undo
// history and the title, which shows whether there are unsaved changes.
struct DesignState {
    Document document;
    int undo_index = 0;
    int undo_count = 0;
    QString title;
    bool operator==(const DesignState &other) const
    {
        return document == other.document && undo_index == other.undo_index && undo_count == other.undo_count
               && title == other.title;
    }
};
DesignState design_state(const MainWindow &window);
// Moves the first item as one undoable step: the design has unsaved changes.
void make_unsaved(MainWindow &window);

// The paths that the "Recentes" submenu offers, in order, as the operator reads them.
QStringList recent_menu_paths(const MainWindow &window);

// The entry `text` of any of the menu bar's menus, or nullptr.
QAction *menu_action(QMenuBar *bar, const QString &text);
// The texts of the entries of the menu bar's menu `title` ("&Arquivo"), in
// order; empty when there is no such menu.
QStringList menu_texts(QMenuBar *bar, const QString &title);

// A modal-dialog step that types `quantity` into the quantity question and
// accepts it; any other dialog is closed.
std::function<void(QWidget *)> enter_quantity(int quantity);
