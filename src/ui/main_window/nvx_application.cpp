#include "ui/main_window/nvx_application.h"

#include "ui/main_window/main_window.h"

#include <QKeyEvent>
#include <exception>

bool nvx_keys::_is_ctrl_l_event(const QEvent *event)
{
    if (!event || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const Qt::KeyboardModifiers counted =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    return key->key() == Qt::Key_L && counted == Qt::ControlModifier;
}

NVXApplication::NVXApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void NVXApplication::set_main_window(MainWindow *window) { _main_window = window; }

bool NVXApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        if (_main_window && nvx_keys::_is_ctrl_l_event(event)) {
            _main_window->trigger_global_configure_label();
            event->accept();
            return true;
        }
    } catch (const std::exception &) {
        // The shortcut is a convenience: on any trouble the event is delivered as usual.
    }
    return QApplication::notify(receiver, event);
}
