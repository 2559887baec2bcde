#include "support/fifo_watch.h"

#include <QFile>

#include <chrono>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

FifoWatch::FifoWatch(const QString &fifo) : _fifo(QFile::encodeName(fifo))
{
#ifdef Q_OS_UNIX
    _thread = std::thread([this] {
        while (!_done) {
            const int writer = ::open(_fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                _opened = true;
                ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
#endif
}

FifoWatch::~FifoWatch() { stop(); }

bool FifoWatch::opened()
{
    stop();
    return _opened;
}

void FifoWatch::stop()
{
    _done = true;
    if (_thread.joinable())
        _thread.join();
}
