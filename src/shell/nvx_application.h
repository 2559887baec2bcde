#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>

class MainWindow;
class QEvent;

// True for a key press or shortcut override of L with exactly Ctrl held
// (only Ctrl, Alt, Shift and Meta count).
namespace nvx_keys {
bool _is_ctrl_l_event(const QEvent *event);
}

// The application object: sees every event first and turns Ctrl+L into the
// label configuration command, whatever widget or dialog has the focus.
class NVXApplication : public QApplication {
    Q_OBJECT
public:
    NVXApplication(int &argc, char **argv);

    void set_main_window(MainWindow *window);
    bool notify(QObject *receiver, QEvent *event) override;

    QPointer<MainWindow> _main_window;
};

// What the command line "norvix [--version] [--help] [PROJETO.nvx]" asks of
// the start-up.
struct StartupArguments {
    bool show_version = false;
    bool show_help = false;
    QString project; // absolute path of the project to open; empty for none
    QString error;   // why the command line was refused; empty when it was not

    bool starts_window() const { return !show_version && !show_help && error.isEmpty(); }
};

// Reads the arguments, the program name first. --help and --version are found
// anywhere, also among Qt's own options (-platform ...), so that they can be
// answered before the application object needs a display; everything else is
// read from QCoreApplication::arguments(), after Qt took its own options.
// A project may also be named by a file: URL.
StartupArguments parse_startup_arguments(const QStringList &arguments);

// For a command line that starts no window: writes the help, the version or
// the refusal with the help (in this order of precedence), and returns the
// exit code (0, or 2 when refused).
int print_startup_answer(const StartupArguments &arguments);

// Opens the project of the command line as "Abrir" does, with its error box
// for a file that cannot be opened. False when there is none or it failed.
bool open_startup_project(MainWindow &window, const StartupArguments &arguments);

// Entry point: builds the application and the window and runs the event loop.
int run(int argc, char **argv);
