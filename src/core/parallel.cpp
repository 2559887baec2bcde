#include "core/parallel.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace parallel {

namespace {

// One helper of a call: takes indices until none is left, then says so.
class Helper : public QRunnable {
public:
    Helper(const std::function<void()> &take, QSemaphore *finished) : _take(take), _finished(finished)
    {
        setAutoDelete(false);
    }
    void run() override
    {
        _take();
        _finished->release();
    }

private:
    const std::function<void()> &_take;
    QSemaphore *_finished;
};

} // namespace

void for_each_index(qsizetype count, qsizetype min_per_thread, const std::function<void(qsizetype)> &work)
{
    if (count <= 0)
        return;
    // The application's pool keeps its threads for a while, and with them
    // what each thread has set up (fonts, memory), from one call to the next.
    QThreadPool *pool = QThreadPool::globalInstance();
    const qsizetype threads =
        std::min<qsizetype>(std::max(1, pool->maxThreadCount()), count / std::max<qsizetype>(1, min_per_thread));
    if (threads < 2) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    // Every thread, the caller's included, takes the next index not yet taken.
    std::atomic<qsizetype> next{0};
    const std::function<void()> take = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            work(i);
    };
    QSemaphore finished;
    std::vector<std::unique_ptr<Helper>> helpers;
    helpers.reserve(std::size_t(threads - 1));
    for (qsizetype i = 1; i < threads; ++i) {
        helpers.push_back(std::make_unique<Helper>(take, &finished));
        pool->start(helpers.back().get());
    }
    take();
    // A helper still waiting for a free thread is not needed any more; the
    // others are waited for, and they end as soon as their last index ends.
    int running = 0;
    for (const std::unique_ptr<Helper> &helper : helpers)
        if (!pool->tryTake(helper.get()))
            ++running;
    finished.acquire(running);
}

} // namespace parallel
