#include "render/sparse_image.h"

#include "base/nvx_error.h"

#include <algorithm>
#include <cstdint>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#include <unistd.h>
#ifndef MAP_NORESERVE
#define MAP_NORESERVE 0
#endif
#elif defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

qsizetype page_size()
{
#if defined(Q_OS_UNIX)
    return qsizetype(::sysconf(_SC_PAGESIZE));
#elif defined(Q_OS_WIN)
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return qsizetype(info.dwPageSize);
#else
    return 4096;
#endif
}

// Address space for `size` bytes whose pages are backed only once written
// (and read as zero before); nullptr when the system gives none.
uchar *reserve(qsizetype size)
{
#if defined(Q_OS_UNIX)
    void *data = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return data == MAP_FAILED ? nullptr : static_cast<uchar *>(data);
#elif defined(Q_OS_WIN)
    return static_cast<uchar *>(::VirtualAlloc(nullptr, SIZE_T(size), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
    Q_UNUSED(size);
    return nullptr;
#endif
}

void release(uchar *data, qsizetype size)
{
#if defined(Q_OS_UNIX)
    ::munmap(data, size_t(size));
#elif defined(Q_OS_WIN)
    Q_UNUSED(size);
    ::VirtualFree(data, 0, MEM_RELEASE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// Gives the backing of whole pages in [data, data + size) back to the system.
void give_back(uchar *data, qsizetype size)
{
    const auto page = std::uintptr_t(page_size());
    const std::uintptr_t first = (std::uintptr_t(data) + page - 1) / page * page;
    const std::uintptr_t end = (std::uintptr_t(data) + std::uintptr_t(size)) / page * page;
    if (end <= first)
        return;
#if defined(Q_OS_UNIX)
    ::madvise(reinterpret_cast<void *>(first), size_t(end - first), MADV_DONTNEED);
#elif defined(Q_OS_WIN)
    // The contents are of no more use, and the pages leave the working set.
    ::VirtualAlloc(reinterpret_cast<void *>(first), SIZE_T(end - first), MEM_RESET, PAGE_READWRITE);
    ::VirtualUnlock(reinterpret_cast<void *>(first), SIZE_T(end - first));
#endif
}

} // namespace

SparseImage::SparseImage(int width, int height)
{
    const qsizetype bytes_per_line = qsizetype(std::max(1, width)) * 4;
    _size = bytes_per_line * std::max(1, height);
    _data = reserve(_size);
    _reserved = _data != nullptr;
    if (_reserved)
        _image = QImage(_data, width, height, bytes_per_line, QImage::Format_RGB32);
    else
        _image = QImage(width, height, QImage::Format_RGB32);
    if (_image.isNull())
        throw NvxError(QStringLiteral("Não há memória suficiente para a imagem da etiqueta "
                                      "(%1 × %2 pontos).")
                           .arg(width)
                           .arg(height));
}

SparseImage::~SparseImage()
{
    // The image must not outlive the pages it points at.
    _image = QImage();
    if (_reserved)
        release(_data, _size);
}

void SparseImage::begin_band(int top, int rows)
{
    for (int y = top; y < top + rows; ++y) {
        auto *line = reinterpret_cast<quint32 *>(_image.scanLine(y));
        std::fill(line, line + _image.width(), 0xFFFFFFFFu);
    }
}

QImage SparseImage::band(int top, int rows) const
{
    return QImage(_image.constScanLine(top), _image.width(), rows, _image.bytesPerLine(), QImage::Format_RGB32);
}

void SparseImage::end_band(int top, int rows)
{
    if (_reserved)
        give_back(const_cast<uchar *>(_image.constScanLine(top)), qsizetype(rows) * _image.bytesPerLine());
}
