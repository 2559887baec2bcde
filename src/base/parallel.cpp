#include "base/parallel.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace parallel {

namespace {

// What the threads of one call share. The hand-over to a helper and its end
// are ordered through the standard library's atomics, mutex and condition,
// so that a thread checker sees the order too.
struct Call {
    qsizetype count = 0;
    const std::function<void(qsizetype)> *work = nullptr;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> handed_over{false};
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0; // helpers handed to the pool and not yet ended

    // Takes the next index not yet taken until none is left.
    void take()
    {
        for (qsizetype i = next++; i < count; i = next++)
            (*work)(i);
    }

    void helper_ended()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        ended.notify_all();
    }
};

class Helper : public QRunnable {
public:
    explicit Helper(Call *call) : _call(call) { setAutoDelete(false); }
    void run() override
    {
        (void)_call->handed_over.load(std::memory_order_acquire);
        _call->take();
        _call->helper_ended();
    }

private:
    Call *_call;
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
    Call call;
    call.count = count;
    call.work = &work;
    std::vector<std::unique_ptr<Helper>> helpers;
    helpers.reserve(std::size_t(threads - 1));
    for (qsizetype i = 1; i < threads; ++i)
        helpers.push_back(std::make_unique<Helper>(&call));
    call.running = int(helpers.size());
    call.handed_over.store(true, std::memory_order_release);
    for (const std::unique_ptr<Helper> &helper : helpers)
        pool->start(helper.get());
    // The calling thread takes indices too.
    call.take();
    // A helper still waiting for a free thread is not needed any more; the
    // others end as soon as the index they hold ends.
    for (const std::unique_ptr<Helper> &helper : helpers)
        if (pool->tryTake(helper.get()))
            call.helper_ended();
    std::unique_lock<std::mutex> lock(call.mutex);
    call.ended.wait(lock, [&call] { return call.running == 0; });
}

} // namespace parallel
