#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

// A deflate encoder made for packed dot bitmaps, writing one zlib stream
// (a two-byte header, deflate blocks, the Adler-32 of the bytes).
//
// A bitmap row mostly repeats the row above it, or a run of one byte, so
// the encoder first tries the distances of its last four matches (which soon
// become the row's length and 1) and only then looks the next four bytes
// up among earlier places with the same hash. The block is written with
// the Huffman codes of its own symbols, with the fixed codes, or stored,
// whichever is shortest, so that data that does not compress grows by a
// few bytes only.
//
// `level` (1 fastest … 9 smallest; anything else is 6) sets how many earlier
// places are looked at and whether the next byte is tried before a match
// is taken. The stream depends on the bytes and the level alone.

// Appends the zlib stream of `length` bytes at `bytes` to `out`; nothing
// when there are no bytes.
void append_zlib_stream(const uchar *bytes, qsizetype length, int level, std::vector<uchar> &out);

// The same stream in pieces, each of which may be compressed on its own
// core: the header, then the deflate blocks of each piece in order, then
// the Adler-32 of all the bytes (big-endian). A piece's blocks may match
// into the `history` bytes just before it (up to 32 KiB) and end on a byte
// boundary; only the `last` piece ends the stream.
std::array<uchar, 2> zlib_stream_header(int level);
void append_deflate_blocks(const uchar *bytes, qsizetype history, qsizetype length, int level, bool last,
                           std::vector<uchar> &out);

// The Adler-32 of `length` bytes (as zlib's adler32 from 1 gives it).
quint32 adler32_of(const uchar *bytes, qsizetype length);
