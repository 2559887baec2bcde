#pragma once

#include <QImage>

// A white RGB32 image of a whole print row whose memory is only reserved:
// the rows of one band are backed while it is painted, then given back, so
// that painting the row band by band into it (each band cut by a clip) holds
// about one band of memory, while every painter sees the device and the
// coordinates of the whole row. Where the system cannot reserve memory
// without backing it, the image is an ordinary one.
class SparseImage {
public:
    // Throws NvxError when the address space (or, without reservation, the
    // memory) cannot be had.
    SparseImage(int width, int height);
    ~SparseImage();
    SparseImage(const SparseImage &) = delete;
    SparseImage &operator=(const SparseImage &) = delete;

    QImage &image() { return _image; }
    // Makes rows [top, top + rows) white, backing them.
    void begin_band(int top, int rows);
    // The rows [top, top + rows) as an image of their own, sharing the pixels.
    QImage band(int top, int rows) const;
    // Gives back the memory of the rows [top, top + rows) that no other
    // row shares; they read as anything afterwards, until begun again.
    void end_band(int top, int rows);

private:
    uchar *_data = nullptr;
    qsizetype _size = 0;
    bool _reserved = false;
    QImage _image;
};
