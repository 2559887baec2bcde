#pragma once

#include "model/document.h"

#include <QString>

// Reads and writes .nvx project files. Both throw NvxError with the reason.
class ProjectIO {
public:
    // Writes through a temporary file that then replaces the target, so a
    // failed save leaves any previous file untouched. A target that exists
    // and is no regular file (a folder, FIFO, socket or device) is refused.
    // The system's causes are told in Portuguese.
    static void save(const QString &path, const Document &document);
    static Document load(const QString &path);

    // The exact bytes `save` writes for a document.
    static QByteArray file_text(const Document &document);
    // Parses file bytes into a document (as `load` does after reading).
    static Document parse(const QByteArray &bytes);
};
