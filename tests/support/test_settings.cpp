#include "test_settings.h"

#include <QSettings>
#include <QTemporaryDir>

void redirect_settings_to(const QString &dir)
{
    QSettings::setDefaultFormat(QSettings::IniFormat);
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, dir);
}

QString redirect_settings_to_temporary_dir()
{
    static QTemporaryDir dir;
    redirect_settings_to(dir.path());
    return dir.path();
}
