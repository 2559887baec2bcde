#include "output/print_mode.h"

QString print_mode_text(PrintMode mode)
{
    switch (mode) {
    case PrintMode::Zpl203:
        return QStringLiteral("zpl_203");
    case PrintMode::Zpl305:
        return QStringLiteral("zpl_305");
    case PrintMode::Driver:
        break;
    }
    return QStringLiteral("driver");
}

PrintMode print_mode_from_text(const QString &text)
{
    const QString value = text.trimmed().toLower();
    if (value == QStringLiteral("zpl_203"))
        return PrintMode::Zpl203;
    if (value == QStringLiteral("zpl_305"))
        return PrintMode::Zpl305;
    return PrintMode::Driver;
}

int print_mode_dpi(PrintMode mode)
{
    switch (mode) {
    case PrintMode::Zpl203:
        return 203;
    case PrintMode::Zpl305:
        return 305;
    case PrintMode::Driver:
        break;
    }
    return 0;
}
