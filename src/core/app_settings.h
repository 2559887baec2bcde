#pragma once

class QObject;
class QSettings;

// The one place where Norvix opens its settings store.
QSettings *open_app_settings(QObject *parent);
