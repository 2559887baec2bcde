#pragma once

#include <QDateTime>
#include <QFileInfo>

// What tells that a file is still the one that was read: its size and its
// modification and status-change times. The picture caches keep a file's
// drawing only while its stamp is unchanged.
struct FileStamp {
    qint64 size = -1;
    qint64 modified_ms = 0;
    qint64 changed_ms = 0;

    static FileStamp of(const QFileInfo &info)
    {
        return {info.size(), info.lastModified().toMSecsSinceEpoch(), info.metadataChangeTime().toMSecsSinceEpoch()};
    }

    bool operator==(const FileStamp &other) const
    {
        return size == other.size && modified_ms == other.modified_ms && changed_ms == other.changed_ms;
    }
};
