#include "render/barcode_text_cache.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>

namespace barcode_text_cache {

namespace {

QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

QCache<QByteArray, Filled> &texts()
{
    static QCache<QByteArray, Filled> cache(BUDGET_BYTES);
    return cache;
}

} // namespace

std::optional<Filled> find(const QByteArray &key)
{
    const QMutexLocker locker(&lock());
    if (const Filled *found = texts().object(key))
        return *found;
    return std::nullopt;
}

void insert(const QByteArray &key, const Filled &filled)
{
    const qint64 bytes = std::max<qint64>(1, filled.pixels.sizeInBytes());
    if (bytes > BUDGET_BYTES)
        return;
    const QMutexLocker locker(&lock());
    texts().insert(key, new Filled(filled), bytes);
}

void clear()
{
    const QMutexLocker locker(&lock());
    texts().clear();
}

} // namespace barcode_text_cache
