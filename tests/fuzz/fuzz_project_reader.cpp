// libFuzzer target: the project-file reader. Every input is parsed; what
// parses is written, parsed again and compared (see project_checks).
#include "project_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString failure = project_checks::reader_round_trip(bytes);
    if (!failure.isNull()) {
        std::fprintf(stderr, "project reader: %s\n", failure.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
