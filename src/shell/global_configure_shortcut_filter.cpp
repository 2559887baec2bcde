#include "shell/global_configure_shortcut_filter.h"

#include "shell/main_window.h"
#include "shell/nvx_application.h"

#include <QEvent>

GlobalConfigureShortcutFilter::GlobalConfigureShortcutFilter(MainWindow *main_window) : QObject(main_window), window(main_window)
{
}

bool GlobalConfigureShortcutFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (nvx_keys::_is_ctrl_l_event(event) && window) {
        window->trigger_global_configure_label();
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
