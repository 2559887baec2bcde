// norvix-make-models: writes the template store's models with the program's
// own items, layout and project file writer.
//
//   norvix-make-models [FOLDER]
//
// FOLDER defaults to the source tree's Assets/magazines/modelos. Run it again
// after changing a model or the layout of an item kind, and commit the files.
#include "base/nvx_error.h"
#include "store_models.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    // The items are laid out on a canvas that is never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments.first().startsWith(QLatin1Char('-')))) {
        err << "Uso: norvix-make-models [PASTA]\n";
        return 2;
    }
    const QString folder = arguments.isEmpty() ? QStringLiteral(NORVIX_SOURCE_MODELS_DIR) : arguments.first();
    try {
        QTextStream out(stdout);
        for (const QString &path : store_models::write_all(folder))
            out << QDir::toNativeSeparators(path) << '\n';
    } catch (const NvxError &error) {
        err << error.message() << '\n';
        return 1;
    }
    return 0;
}
