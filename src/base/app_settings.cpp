#include "base/app_settings.h"

#include <QSettings>
#include <QVariantMap>

QSettings *open_app_settings(QObject *parent)
{
    return new QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix"), parent);
}

namespace app_settings {

QString default_print_mode(const QSettings &settings)
{
    return settings.value(settings_keys::PRINT_DEFAULT_MODE, QStringLiteral("driver")).toString();
}

void set_default_print_mode(QSettings &settings, const QString &mode)
{
    settings.setValue(settings_keys::PRINT_DEFAULT_MODE, mode);
}

QString last_project_dir(const QSettings &settings)
{
    return settings.value(settings_keys::LAST_PROJECT_DIR, QString()).toString();
}

void set_last_project_dir(QSettings &settings, const QString &dir) { settings.setValue(settings_keys::LAST_PROJECT_DIR, dir); }

QStringList text_list(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString) {
        const QString single = value.toString();
        return single.isEmpty() ? QStringList() : QStringList{single};
    }
    return value.toStringList();
}

void set_text_list(QSettings &settings, const QString &key, const QStringList &values) { settings.setValue(key, values); }

QStringList recent_files(const QSettings &settings) { return text_list(settings, settings_keys::RECENT_FILES); }

void set_recent_files(QSettings &settings, const QStringList &paths)
{
    set_text_list(settings, settings_keys::RECENT_FILES, paths);
}

QString last_image_dir(const QSettings &settings) { return settings.value(settings_keys::LAST_IMAGE_DIR, QString()).toString(); }

void set_last_image_dir(QSettings &settings, const QString &dir) { settings.setValue(settings_keys::LAST_IMAGE_DIR, dir); }

bool grade_run_separator(const QSettings &settings) { return settings.value(settings_keys::GRADE_RUN_SEPARATOR, false).toBool(); }

void set_grade_run_separator(QSettings &settings, bool enabled)
{
    settings.setValue(settings_keys::GRADE_RUN_SEPARATOR, enabled);
}

// One map under one key, from the project file to its last quantities: file
// paths hold slashes, which QSettings would read as groups if they were keys.
QString grade_run_quantities(const QSettings &settings, const QString &project_key)
{
    if (project_key.isEmpty())
        return {};
    return settings.value(settings_keys::GRADE_RUN_QUANTITIES).toMap().value(project_key).toString();
}

void set_grade_run_quantities(QSettings &settings, const QString &project_key, const QString &quantities)
{
    if (project_key.isEmpty())
        return;
    QVariantMap runs = settings.value(settings_keys::GRADE_RUN_QUANTITIES).toMap();
    if (quantities.isEmpty())
        runs.remove(project_key);
    else
        runs.insert(project_key, quantities);
    settings.setValue(settings_keys::GRADE_RUN_QUANTITIES, runs);
}

// Kept as the grade run's quantities are: one map from project file to data file.
QString production_order_last_file(const QSettings &settings, const QString &project_key)
{
    if (project_key.isEmpty())
        return {};
    return settings.value(settings_keys::PRODUCTION_ORDER_LAST_FILES).toMap().value(project_key).toString();
}

void set_production_order_last_file(QSettings &settings, const QString &project_key, const QString &path)
{
    if (project_key.isEmpty())
        return;
    QVariantMap files = settings.value(settings_keys::PRODUCTION_ORDER_LAST_FILES).toMap();
    if (path.isEmpty())
        files.remove(project_key);
    else
        files.insert(project_key, path);
    settings.setValue(settings_keys::PRODUCTION_ORDER_LAST_FILES, files);
}

bool production_order_full_formats(const QSettings &settings)
{
    return settings.value(settings_keys::PRODUCTION_ORDER_FULL_FORMATS, false).toBool();
}

void set_production_order_full_formats(QSettings &settings, bool enabled)
{
    settings.setValue(settings_keys::PRODUCTION_ORDER_FULL_FORMATS, enabled);
}

bool ask_on_check_errors(const QSettings &settings)
{
    const QVariant value = settings.value(settings_keys::PRINT_ASK_ON_CHECK_ERRORS, true);
    // A stored text such as "false" or "0" turns the question off; anything unreadable keeps it.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return !(text == QLatin1String("false") || text == QLatin1String("0"));
    }
    return value.toBool();
}

void set_ask_on_check_errors(QSettings &settings, bool ask) { settings.setValue(settings_keys::PRINT_ASK_ON_CHECK_ERRORS, ask); }

QStringList content_language_codes(const QSettings &settings) { return text_list(settings, settings_keys::CONTENT_LANGUAGES); }

void set_content_language_codes(QSettings &settings, const QStringList &codes)
{
    settings.setValue(settings_keys::CONTENT_LANGUAGES, codes);
}

bool one_language_per_line(const QSettings &settings)
{
    return settings.value(settings_keys::CONTENT_ONE_LANGUAGE_PER_LINE, false).toBool();
}

void set_one_language_per_line(QSettings &settings, bool enabled)
{
    settings.setValue(settings_keys::CONTENT_ONE_LANGUAGE_PER_LINE, enabled);
}

} // namespace app_settings
