// libFuzzer target: the bitmap deflate encoder. Every input, and a longer
// bitmap made from it (its bytes as rows that repeat with small changes, so
// that long matches at the row's distance and runs are taken), must come
// back byte for byte through zlib's inflate: as one stream, and as a stream
// of two pieces joined at a point chosen by the input, the second matching
// into the bytes before it. The Adler-32 must be zlib's.
#include "output/deflate_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, int level, std::size_t size)
{
    std::fprintf(stderr, "bitmap deflate: %s (level %d, %zu bytes)\n", what, level, size);
    std::abort();
}

std::vector<uchar> inflated(const std::vector<uchar> &stream, std::size_t expected, int level)
{
    std::vector<uchar> out(expected + 1);
    uLongf length = uLongf(out.size());
    if (uncompress(out.data(), &length, stream.data(), uLong(stream.size())) != Z_OK)
        fail("the stream does not inflate", level, expected);
    out.resize(length);
    return out;
}

void check(const std::vector<uchar> &bytes, int level, std::size_t cut)
{
    if (bytes.empty())
        return;
    const uLong adler = adler32(adler32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size()));
    if (adler32_of(bytes.data(), qsizetype(bytes.size())) != adler)
        fail("Adler-32 differs from zlib's", level, bytes.size());

    std::vector<uchar> whole;
    append_zlib_stream(bytes.data(), qsizetype(bytes.size()), level, whole);
    if (inflated(whole, bytes.size(), level) != bytes)
        fail("one stream inflates to other bytes", level, bytes.size());

    // Two pieces: the second may match up to 32 KiB into the first.
    cut = std::min(cut, bytes.size());
    const std::array<uchar, 2> header = zlib_stream_header(level);
    std::vector<uchar> joined(header.begin(), header.end());
    if (cut > 0)
        append_deflate_blocks(bytes.data(), 0, qsizetype(cut), level, cut == bytes.size(), joined);
    if (cut < bytes.size()) {
        const qsizetype history = qsizetype(std::min<std::size_t>(cut, 32768));
        append_deflate_blocks(bytes.data() + cut, history, qsizetype(bytes.size() - cut), level, true, joined);
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        joined.push_back(uchar(adler >> shift));
    if (inflated(joined, bytes.size(), level) != bytes)
        fail("two pieces inflate to other bytes", level, bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int level = data[0] % 11; // 10 and 0 stand for the default
    const std::size_t cut_share = data[1];
    const std::vector<uchar> bytes(data + 2, data + size);
    check(bytes, level, bytes.size() * cut_share / 255);

    // A bitmap of up to 128 rows of the input's length: each row the one
    // above with one byte changed, chosen by the input itself.
    const std::size_t row = bytes.size();
    const std::size_t rows = std::min<std::size_t>(128, (256 * 1024) / row + 1);
    std::vector<uchar> bitmap;
    bitmap.reserve(row * rows);
    bitmap.insert(bitmap.end(), bytes.begin(), bytes.end());
    for (std::size_t r = 1; r < rows; ++r) {
        bitmap.insert(bitmap.end(), bitmap.end() - std::ptrdiff_t(row), bitmap.end());
        const std::size_t at = bitmap.size() - row + (bytes[r % row] * 131 + r) % row;
        bitmap[at] = uchar(bitmap[at] ^ bytes[(r * 7) % row]);
    }
    check(bitmap, level, bitmap.size() * cut_share / 255);
    return 0;
}
