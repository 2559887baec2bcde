#pragma once

#include <QtGlobal>

#include <functional>

namespace parallel {

// Calls `work(i)` for every i in [0, count), spread over the machine's cores
// when there is enough of it: each thread takes at least `min_per_thread`
// calls, or the calling thread does all of them alone. Returns when every
// call has returned. `work` must not throw and must be safe to call from
// several threads at once for different i.
void for_each_index(qsizetype count, qsizetype min_per_thread, const std::function<void(qsizetype)> &work);

} // namespace parallel
