#include "shell/nvx_application.h"

#include "base/app_paths.h"
#include "base/app_version.h"
#include "shell/global_configure_shortcut_filter.h"
#include "shell/main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUrl>
#include <cstdio>
#include <exception>

namespace {

const char *USAGE = "Uso: norvix [PROJETO.nvx]\n"
                    "\n"
                    "Abre o Norvix, o designer de etiquetas de cuidados, com o projeto PROJETO.nvx\n"
                    "aberto quando ele é informado.\n"
                    "\n"
                    "Opções:\n"
                    "  --version    mostra a versão e sai\n"
                    "  -h, --help   mostra esta ajuda e sai\n";

} // namespace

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

StartupArguments parse_startup_arguments(const QStringList &arguments)
{
    StartupArguments result;
    bool options_ended = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (!options_ended && arg == QStringLiteral("--")) {
            options_ended = true;
        } else if (!options_ended && arg == QStringLiteral("--version")) {
            result.show_version = true;
        } else if (!options_ended && (arg == QStringLiteral("--help") || arg == QStringLiteral("-h"))) {
            result.show_help = true;
        } else if (!result.error.isEmpty()) {
            // The first refusal is the one reported; --help and --version are still looked for.
        } else if (!options_ended && arg.startsWith(QLatin1Char('-')) && arg != QStringLiteral("-")) {
            result.error = QStringLiteral("Opção desconhecida: %1").arg(arg);
        } else if (!result.project.isEmpty()) {
            result.error = QStringLiteral("Apenas um arquivo de projeto pode ser informado.");
        } else if (arg.isEmpty()) {
            result.error = QStringLiteral("O nome do arquivo de projeto está vazio.");
        } else {
            const QUrl url(arg);
            const QString local = url.isLocalFile() ? url.toLocalFile() : arg;
            // Absolute, so that the recent list and "Salvar" do not depend on
            // the folder the program was started from.
            result.project = QDir::cleanPath(QFileInfo(local).absoluteFilePath());
        }
    }
    return result;
}

int print_startup_answer(const StartupArguments &arguments)
{
    if (arguments.show_help) {
        std::fputs(USAGE, stdout);
    } else if (arguments.show_version) {
        std::fputs(QStringLiteral("norvix %1\n").arg(app_version()).toLocal8Bit().constData(), stdout);
    } else if (!arguments.error.isEmpty()) {
        std::fputs((arguments.error + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::fflush(stdout);
    return 0;
}

bool open_startup_project(MainWindow &window, const StartupArguments &arguments)
{
    if (arguments.project.isEmpty())
        return false;
    return window.open_project_path(arguments.project);
}

int run(int argc, char **argv)
{
    QStringList raw_arguments;
    for (int i = 0; i < argc; ++i)
        raw_arguments << QString::fromLocal8Bit(argv[i]);
    // --help and --version answer without a display.
    if (const StartupArguments early = parse_startup_arguments(raw_arguments); early.show_help || early.show_version)
        return print_startup_answer(early);

    NVXApplication app(argc, argv);
    app.setApplicationVersion(app_version());
    // Ties the window to its desktop entry (its icon in the task bar under Wayland).
    app.setDesktopFileName(QStringLiteral("com.morvane.Norvix"));
    const StartupArguments startup = parse_startup_arguments(QCoreApplication::arguments());
    if (!startup.starts_window())
        return print_startup_answer(startup);
    const QString plugins = QDir(app_paths::application_dir()).filePath(QStringLiteral("Qt6/plugins"));
    if (QFileInfo(plugins).isDir())
        QCoreApplication::addLibraryPath(plugins);
    const QString main_icon = app_paths::assets_path(QStringLiteral("icons/main.png"));
    if (QFileInfo::exists(main_icon))
        app.setWindowIcon(QIcon(main_icon));
    // Qt's own texts (file and print dialogs, standard buttons, edit menus) in Portuguese.
    auto *qt_texts = new QTranslator(&app);
    for (const QString &dir : {QDir(app_paths::application_dir()).filePath(QStringLiteral("translations")),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (qt_texts->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            app.installTranslator(qt_texts);
            break;
        }
    }

    MainWindow window;
    app.set_main_window(&window);
    app.installEventFilter(new GlobalConfigureShortcutFilter(&window));
    window.show();
    open_startup_project(window, startup);
    return app.exec();
}
