// Print modes of the main window and the "Imprimir" command.
#include "ui/main_window/main_window.h"

#include <QAction>
#include <QSettings>

QString MainWindow::_normalized_print_mode(const std::optional<QString> &mode) const
{
    const QString value = (mode ? *mode : _default_print_mode).trimmed().toLower();
    if (value == QStringLiteral("zpl_203") || value == QStringLiteral("zpl_305"))
        return value;
    return QStringLiteral("driver");
}

void MainWindow::_set_default_print_mode(const QString &mode)
{
    _default_print_mode = _normalized_print_mode(mode);
    settings->setValue(QStringLiteral("print/default_mode"), _default_print_mode);
    if (act_print_mode_driver && act_print_mode_zpl_203 && act_print_mode_zpl_305) {
        act_print_mode_driver->setChecked(_default_print_mode == QStringLiteral("driver"));
        act_print_mode_zpl_203->setChecked(_default_print_mode == QStringLiteral("zpl_203"));
        act_print_mode_zpl_305->setChecked(_default_print_mode == QStringLiteral("zpl_305"));
    }
}

QString MainWindow::_current_print_mode() const { return _normalized_print_mode(); }

void MainWindow::print_project() {}
