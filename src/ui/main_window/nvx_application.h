#pragma once

#include <QApplication>
#include <QPointer>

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
