#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QSettings;

// The one place where Norvix opens its settings store and names its keys.
QSettings *open_app_settings(QObject *parent);

namespace settings_keys {

inline const QString PRINT_DEFAULT_MODE = QStringLiteral("print/default_mode");
// Where the ZPL modes send, and whether the bitmap is compressed.
inline const QString PRINT_TARGET = QStringLiteral("print/target");
inline const QString PRINT_PRINTER_NAME = QStringLiteral("print/printer_name");
inline const QString PRINT_NETWORK_ADDRESS = QStringLiteral("print/network_address");
inline const QString PRINT_Z64 = QStringLiteral("print/z64");
// The printer settings of every print target (printer_settings.h), one map
// per target under this one key: printer names and addresses may hold slashes.
inline const QString PRINTER_SETTINGS = QStringLiteral("print/printer_settings");
inline const QString LAST_PROJECT_DIR = QStringLiteral("paths/last_project_dir");
inline const QString RECENT_FILES = QStringLiteral("recent_files");
inline const QString LAST_IMAGE_DIR = QStringLiteral("paths/last_image_dir");
inline const QString ORIGIN_PRODUCT_OPTIONS = QStringLiteral("origin_product/custom_options");
inline const QString MANUFACTURER_CNPJ_OPTIONS = QStringLiteral("manufacturer_cnpj/custom_options");
inline const QString SPECIAL_MESSAGE_OPTIONS = QStringLiteral("special_message/custom_options");
inline const QString GRADE_OPTIONS = QStringLiteral("grade/custom_options");
inline const QString GRADE_RUN_SEPARATOR = QStringLiteral("grade_run/separator");
inline const QString GRADE_RUN_QUANTITIES = QStringLiteral("grade_run/last_quantities");
// The data file of the last production order of each project file, and
// whether its ZPL formats each carry the whole label.
inline const QString PRODUCTION_ORDER_LAST_FILES = QStringLiteral("production_order/last_files");
inline const QString PRODUCTION_ORDER_FULL_FORMATS = QStringLiteral("production_order/full_formats");
// Whether "Imprimir" asks before printing a label whose check found errors.
inline const QString PRINT_ASK_ON_CHECK_ERRORS = QStringLiteral("print/ask_on_check_errors");
// The languages the content assistants write ("pt", "es", "en") and whether
// each language takes lines of its own instead of sharing them with " / ".
inline const QString CONTENT_LANGUAGES = QStringLiteral("content/languages");
inline const QString CONTENT_ONE_LANGUAGE_PER_LINE = QStringLiteral("content/one_language_per_line");

} // namespace settings_keys

// Typed reading and writing of the settings.
namespace app_settings {

// The stored print mode text, "driver" when none is stored.
QString default_print_mode(const QSettings &settings);
void set_default_print_mode(QSettings &settings, const QString &mode);

QString last_project_dir(const QSettings &settings);
void set_last_project_dir(QSettings &settings, const QString &dir);

// A single stored text counts as a list of one; an empty or missing value as none.
QStringList recent_files(const QSettings &settings);
void set_recent_files(QSettings &settings, const QStringList &paths);

QString last_image_dir(const QSettings &settings);
void set_last_image_dir(QSettings &settings, const QString &dir);

// A list of texts under `key` (one of the custom option keys), read like recent_files.
QStringList text_list(const QSettings &settings, const QString &key);
void set_text_list(QSettings &settings, const QString &key, const QStringList &values);

// Whether a grade run prints a separator label between sizes; off when never set.
bool grade_run_separator(const QSettings &settings);
void set_grade_run_separator(QSettings &settings, bool enabled);

// The quantities text ("P=40,M=60") of the last grade run of the project
// file named by `project_key` (grade_run::project_key); empty when none.
QString grade_run_quantities(const QSettings &settings, const QString &project_key);
void set_grade_run_quantities(QSettings &settings, const QString &project_key, const QString &quantities);

// The data file last chosen for a production order of the project file named
// by `project_key` (grade_run::project_key); empty when none.
QString production_order_last_file(const QSettings &settings, const QString &project_key);
void set_production_order_last_file(QSettings &settings, const QString &project_key, const QString &path);
// "Enviar etiqueta inteira em cada formato"; off when never set.
bool production_order_full_formats(const QSettings &settings);
void set_production_order_full_formats(QSettings &settings, bool enabled);

// True unless the operator turned the question off.
bool ask_on_check_errors(const QSettings &settings);
void set_ask_on_check_errors(QSettings &settings, bool ask);

// The stored language codes of the content, as stored (empty when never set).
QStringList content_language_codes(const QSettings &settings);
void set_content_language_codes(QSettings &settings, const QStringList &codes);
// Off when never set.
bool one_language_per_line(const QSettings &settings);
void set_one_language_per_line(QSettings &settings, bool enabled);

} // namespace app_settings
