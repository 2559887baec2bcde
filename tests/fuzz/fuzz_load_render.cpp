// libFuzzer target: opening a project and rendering its row at 203 dpi into a
// ZPL program, the path norvix-zpl takes (see project_checks).
#include "project_checks.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_load_render";
    static char *argv[] = {name, nullptr};
    // libFuzzer ends the process with exit(): the application is deleted then,
    // before the leak check, as returning from main would delete it. Left to
    // the end, Qt's font database would be torn down without handing its
    // fontconfig patterns back.
    static QApplication *app = new QApplication(argc, argv);
    std::atexit([] { delete app; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString failure = project_checks::load_and_render(bytes);
    if (!failure.isNull()) {
        std::fprintf(stderr, "load and render: %s\n", failure.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
