#include "core/app_settings.h"

#include <QSettings>

QSettings *open_app_settings(QObject *parent)
{
    return new QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix"), parent);
}
