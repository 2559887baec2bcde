#include "output/deflate_encoder.h"

#include <zlib.h>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define NVX_DEFLATE_SSE2 1
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Matches of three bytes are never worth their codes here (see worth_it),
// so places are hashed by their next four bytes.
constexpr int HASH_BYTES = 4;
constexpr int MAX_MATCH = 258;
constexpr int WINDOW = 32768;
constexpr int HASH_BITS = 15;
constexpr int LITLEN_SYMBOLS = 286;
constexpr int DIST_SYMBOLS = 30;
constexpr int CODELEN_SYMBOLS = 19;
constexpr int END_OF_BLOCK = 256;
constexpr int MAX_CODE_BITS = 15;
constexpr int MAX_CODELEN_BITS = 7;
constexpr int STORED_MAX = 65535;

constexpr std::array<int, 29> LENGTH_BASE = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DIST_BASE = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> DIST_EXTRA = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the block header gives the code lengths' own code lengths.
constexpr std::array<int, CODELEN_SYMBOLS> CODELEN_ORDER = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The length code (0 … 28, symbol 257 + code) of each match length, and the
// distance code of each distance: straight for 1 … 256, by 128s beyond.
struct SymbolTables {
    std::array<uint8_t, MAX_MATCH + 1> length_code{};
    std::array<uint8_t, 256> near_dist_code{};
    std::array<uint8_t, 256> far_dist_code{};
    constexpr SymbolTables()
    {
        for (int code = 0; code < 29; ++code) {
            const int end = code == 28 ? MAX_MATCH + 1 : LENGTH_BASE[code + 1];
            for (int length = LENGTH_BASE[code]; length < end && length <= MAX_MATCH; ++length)
                length_code[length] = uint8_t(code);
        }
        length_code[MAX_MATCH] = 28;
        for (int code = 0; code < 30; ++code) {
            const int end = DIST_BASE[code] + (1 << DIST_EXTRA[code]);
            for (int d = DIST_BASE[code]; d < end; ++d) {
                if (d <= 256)
                    near_dist_code[d - 1] = uint8_t(code);
                else
                    far_dist_code[(d - 1) >> 7] = uint8_t(code);
            }
        }
    }
};
constexpr SymbolTables SYMBOLS;

int dist_code(int distance)
{
    return distance <= 256 ? SYMBOLS.near_dist_code[distance - 1] : SYMBOLS.far_dist_code[(distance - 1) >> 7];
}

// How hard the match finder looks, by level.
struct Effort {
    int chain;        // earlier places with the same hash looked at
    int good_enough;  // a match this long is taken without looking further
    bool lazy;        // whether the next byte is tried before a match is taken
    int insert_limit; // the places inside a match longer than this are not hashed
};
constexpr std::array<Effort, 10> EFFORTS = {{
    {0, 0, false, 0}, // unused
    {2, 16, false, 8},
    {4, 16, false, 16},
    {4, 16, true, 16},
    {8, 32, true, 16},
    {8, 48, true, 24},
    {8, 64, true, 32},
    {32, 258, true, 64},
    {64, 258, true, 128},
    {256, 258, true, 258},
}};

int effort_level(int level) { return level < 1 || level > 9 ? 6 : level; }

// A literal (distance 0, the byte in `length`) or a match.
struct Token {
    uint16_t length;
    uint16_t distance;
};

// The tokens of a block, in a buffer that each thread keeps and grows to
// the largest input it has seen (a token covers one byte at least), so that
// adding one is a store.
class Tokens {
public:
    void start(int size)
    {
        if (_storage.size() < std::size_t(size))
            _storage.resize(std::size_t(size));
        _end = _storage.data();
    }
    void push(Token t) { *_end++ = t; }
    const Token *begin() const { return _storage.data(); }
    const Token *end() const { return _end; }

private:
    std::vector<Token> _storage;
    Token *_end = nullptr;
};

#if defined(__GNUC__)
#define NVX_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define NVX_ALWAYS_INLINE inline
#endif

NVX_ALWAYS_INLINE int common_length(const uchar *a, const uchar *b, int limit)
{
    int n = 0;
#if defined(__GNUC__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    for (; n + 8 <= limit; n += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + __builtin_ctzll(x ^ y) / 8;
    }
#endif
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

struct Match {
    int length = 0;
    int distance = 0;
};

// Finds the longest match at a position among the last four distances and
// the places with the same hash, keeping the one found first on a tie.
class MatchFinder {
public:
    MatchFinder(const uchar *data, int size, const Effort &effort) : _data(data), _size(size), _effort(effort)
    {
        thread_local std::vector<int32_t> head, prev;
        head.assign(std::size_t(1) << HASH_BITS, -1);
        prev.resize(std::size_t(size));
        _head = head.data();
        _prev = prev.data();
    }

    void insert(int pos)
    {
        if (pos + HASH_BYTES > _size)
            return;
        const uint32_t h = hash(pos);
        _prev[pos] = _head[h];
        _head[h] = pos;
    }

    void insert_range(int from, int to)
    {
        for (int pos = from; pos < to; ++pos)
            insert(pos);
    }

    Match find(int pos) const
    {
        Match best;
        const int limit = std::min(MAX_MATCH, _size - pos);
        if (limit < HASH_BYTES)
            return best;
        const uchar *here = _data + pos;
        for (const int distance : _recent) {
            if (distance <= 0 || distance > pos || distance == best.distance)
                continue;
            const int length = common_length(here, here - distance, limit);
            if (length > best.length)
                best = {length, distance};
        }
        if (best.length >= _effort.good_enough || best.length == limit)
            return best;
        int chain = _effort.chain;
        for (int p = _head[hash(pos)]; p >= 0 && pos - p <= WINDOW && chain > 0; p = _prev[p], --chain) {
            if (_data[p + best.length] != here[best.length])
                continue;
            const int length = common_length(here, _data + p, limit);
            if (length > best.length) {
                best = {length, pos - p};
                if (length >= _effort.good_enough || length == limit)
                    break;
            }
        }
        if (!worth_it(best))
            return {};
        return best;
    }

    int last_distance() const { return _recent[0]; }

    // The distance of the match taken goes in front of the recent ones.
    void used(int distance)
    {
        std::size_t k = 0;
        while (k + 1 < _recent.size() && _recent[k] != distance)
            ++k;
        for (; k > 0; --k)
            _recent[k] = _recent[k - 1];
        _recent[0] = distance;
    }

private:
    // Whether a match codes shorter than its bytes as literals: the length
    // and distance codes of a short far match (five bits and more of extra
    // distance bits beside two codes) take more than the few bytes it holds.
    static bool worth_it(const Match &m)
    {
        if (m.length <= 3)
            return false;
        if (m.length == 4)
            return m.distance <= 1024;
        if (m.length == 5)
            return m.distance <= 4096;
        return true;
    }

    uint32_t hash(int pos) const
    {
        uint32_t v;
        std::memcpy(&v, _data + pos, HASH_BYTES);
        return (v * 2654435761u) >> (32 - HASH_BITS);
    }

    const uchar *_data;
    int _size;
    Effort _effort;
    int32_t *_head = nullptr;
    int32_t *_prev = nullptr;
    std::array<int, 4> _recent = {1, 0, 0, 0};
};

// The tokens of `data` from `history` to `size`; the bytes before
// `history` are there to be matched.
void tokenize(const uchar *data, int history, int size, const Effort &effort, Tokens &tokens)
{
    tokens.start(size - history);
    MatchFinder finder(data, size, effort);
    finder.insert_range(0, history);
    auto take = [&](int pos, const Match &m) {
        tokens.push({uint16_t(m.length), uint16_t(m.distance)});
        finder.used(m.distance);
        if (m.length <= effort.insert_limit)
            finder.insert_range(pos + 1, pos + m.length);
        else
            finder.insert_range(pos + m.length - 2, pos + m.length);
    };
    int pos = history;
    Match m = finder.find(pos);
    while (pos < size) {
        if (m.length == 0) {
            tokens.push({data[pos], 0});
            finder.insert(pos);
            ++pos;
            m = finder.find(pos);
            continue;
        }
        finder.insert(pos);
        // A match that goes on at the last distance is taken as it is: the
        // next byte rarely starts a longer one.
        if (effort.lazy && m.length < effort.good_enough && pos + 1 < size && m.distance != finder.last_distance()) {
            const Match next = finder.find(pos + 1);
            if (next.length > m.length) {
                tokens.push({data[pos], 0});
                ++pos;
                m = next;
                continue;
            }
        }
        take(pos, m);
        pos += m.length;
        m = finder.find(pos);
    }
}

// Code lengths of at most `limit` bits that form a complete prefix code over
// the symbols used (two at least: unused ones get a code when needed), the
// longest codes for the rarest symbols. Returns false should the lengths not
// form a complete code.
bool code_lengths(const uint32_t *freq, int count, int limit, uint8_t *lengths)
{
    std::fill(lengths, lengths + count, uint8_t(0));
    std::array<int, LITLEN_SYMBOLS> symbols{};
    int m = 0;
    for (int s = 0; s < count; ++s)
        if (freq[s] > 0)
            symbols[std::size_t(m++)] = s;
    if (m < 2) {
        // A code of one symbol is not whole: a second one, never written, makes it so.
        const int used = m == 1 ? symbols[0] : 0;
        lengths[used] = 1;
        lengths[used == 0 ? 1 : 0] = 1;
        return true;
    }
    std::sort(symbols.begin(), symbols.begin() + m,
              [freq](int a, int b) { return freq[a] != freq[b] ? freq[a] < freq[b] : a < b; });
    // Huffman's tree with two queues: the leaves in order of frequency, and
    // the inner nodes in the (growing) order they are made.
    std::array<uint64_t, 2 * LITLEN_SYMBOLS> weight{};
    std::array<int, 2 * LITLEN_SYMBOLS> parent{};
    for (int i = 0; i < m; ++i)
        weight[std::size_t(i)] = freq[symbols[std::size_t(i)]];
    int leaf = 0, inner = m;
    auto smallest = [&](int next) {
        if (leaf < m && (inner >= next || weight[std::size_t(leaf)] <= weight[std::size_t(inner)]))
            return leaf++;
        return inner++;
    };
    for (int next = m; next < 2 * m - 1; ++next) {
        const int a = smallest(next);
        const int b = smallest(next);
        weight[std::size_t(next)] = weight[std::size_t(a)] + weight[std::size_t(b)];
        parent[std::size_t(a)] = parent[std::size_t(b)] = next;
    }
    std::array<int, 2 * LITLEN_SYMBOLS> depth{};
    depth[std::size_t(2 * m - 2)] = 0;
    for (int i = 2 * m - 3; i >= 0; --i)
        depth[std::size_t(i)] = depth[std::size_t(parent[std::size_t(i)])] + 1;
    // Leaves deeper than the limit are lifted to it, and as many leaves are
    // moved down from the deepest level that has room to keep the code whole.
    std::array<int, MAX_CODE_BITS + 2> count_of{};
    int overflow = 0;
    for (int i = 0; i < m; ++i) {
        int d = depth[std::size_t(i)];
        if (d > limit) {
            d = limit;
            ++overflow;
        }
        ++count_of[std::size_t(d)];
    }
    while (overflow > 0) {
        int bits = limit - 1;
        while (count_of[std::size_t(bits)] == 0)
            --bits;
        --count_of[std::size_t(bits)];
        count_of[std::size_t(bits + 1)] += 2;
        --count_of[std::size_t(limit)];
        overflow -= 2;
    }
    int i = 0;
    uint64_t kraft = 0;
    for (int bits = limit; bits >= 1; --bits)
        for (int k = 0; k < count_of[std::size_t(bits)]; ++k, ++i) {
            lengths[symbols[std::size_t(i)]] = uint8_t(bits);
            kraft += uint64_t(1) << (limit - bits);
        }
    return i == m && kraft == uint64_t(1) << limit;
}

// The canonical codes of `lengths`, bit-reversed for writing from the
// lowest bit on.
void canonical_codes(const uint8_t *lengths, int count, uint16_t *codes)
{
    std::array<int, MAX_CODE_BITS + 1> count_of{};
    for (int s = 0; s < count; ++s)
        ++count_of[lengths[s]];
    count_of[0] = 0;
    std::array<unsigned, MAX_CODE_BITS + 1> next{};
    unsigned code = 0;
    for (int bits = 1; bits <= MAX_CODE_BITS; ++bits) {
        code = (code + unsigned(count_of[std::size_t(bits - 1)])) << 1;
        next[std::size_t(bits)] = code;
    }
    for (int s = 0; s < count; ++s) {
        const int bits = lengths[s];
        if (bits == 0) {
            codes[s] = 0;
            continue;
        }
        unsigned c = next[std::size_t(bits)]++;
        unsigned reversed = 0;
        for (int k = 0; k < bits; ++k, c >>= 1)
            reversed = reversed << 1 | (c & 1);
        codes[s] = uint16_t(reversed);
    }
}

// Bits written from the lowest on into a buffer sized beforehand.
class BitWriter {
public:
    explicit BitWriter(uchar *out) : _out(out) {}
    void put(uint32_t value, int bits)
    {
        _acc |= uint64_t(value) << _bits;
        _bits += bits;
        if (_bits >= 32) {
            for (int k = 0; k < 4; ++k)
                *_out++ = uchar(_acc >> (8 * k));
            _acc >>= 32;
            _bits -= 32;
        }
    }
    // Pads to a whole byte and writes what is left.
    uchar *finish()
    {
        for (; _bits > 0; _bits -= 8, _acc >>= 8)
            *_out++ = uchar(_acc);
        _bits = 0;
        _acc = 0;
        return _out;
    }

private:
    uchar *_out;
    uint64_t _acc = 0;
    int _bits = 0;
};

// One symbol of the code lengths' own code: a length, or a repeat (16 the
// previous length 3 … 6 times, 17 zero 3 … 10 times, 18 zero 11 … 138 times).
struct CodelenSymbol {
    uint8_t symbol;
    uint8_t extra;
};

int run_length_codes(const uint8_t *lengths, int count, std::array<CodelenSymbol, LITLEN_SYMBOLS + DIST_SYMBOLS> &out)
{
    int n = 0;
    for (int i = 0; i < count;) {
        const uint8_t len = lengths[i];
        int run = 1;
        while (i + run < count && lengths[i + run] == len)
            ++run;
        i += run;
        if (len == 0) {
            while (run >= 11) {
                const int r = std::min(run, 138);
                out[std::size_t(n++)] = {18, uint8_t(r - 11)};
                run -= r;
            }
            if (run >= 3) {
                out[std::size_t(n++)] = {17, uint8_t(run - 3)};
                run = 0;
            }
        } else {
            out[std::size_t(n++)] = {len, 0};
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                out[std::size_t(n++)] = {16, uint8_t(r - 3)};
                run -= r;
            }
        }
        for (; run > 0; --run)
            out[std::size_t(n++)] = {len, 0};
    }
    return n;
}

constexpr int CODELEN_EXTRA_BITS[CODELEN_SYMBOLS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// The codes of one block and what writing the tokens with them costs.
struct BlockCodes {
    std::array<uint8_t, LITLEN_SYMBOLS + DIST_SYMBOLS> lengths{}; // lit/len, then distances
    std::array<uint16_t, LITLEN_SYMBOLS> litlen_codes{};
    std::array<uint16_t, DIST_SYMBOLS> dist_codes{};
    int litlen_count = 257;
    int dist_count = 1;
};

// The bits of the tokens (with the end of the block) under `codes`.
uint64_t token_bits(const BlockCodes &codes, const uint32_t *litlen_freq, const uint32_t *dist_freq)
{
    uint64_t bits = 0;
    for (int s = 0; s < LITLEN_SYMBOLS; ++s)
        bits += uint64_t(litlen_freq[s]) * (codes.lengths[std::size_t(s)] + (s > 256 ? LENGTH_EXTRA[std::size_t(s - 257)] : 0));
    for (int s = 0; s < DIST_SYMBOLS; ++s)
        bits += uint64_t(dist_freq[s]) * (codes.lengths[std::size_t(LITLEN_SYMBOLS + s)] + DIST_EXTRA[std::size_t(s)]);
    return bits;
}

void write_tokens(BitWriter &bits, const Tokens &tokens, const BlockCodes &codes)
{
    const uint8_t *dist_lengths = codes.lengths.data() + LITLEN_SYMBOLS;
    for (const Token &t : tokens) {
        if (t.distance == 0) {
            bits.put(codes.litlen_codes[t.length], codes.lengths[t.length]);
            continue;
        }
        const int lc = SYMBOLS.length_code[t.length];
        bits.put(codes.litlen_codes[std::size_t(257 + lc)], codes.lengths[std::size_t(257 + lc)]);
        bits.put(uint32_t(t.length - LENGTH_BASE[std::size_t(lc)]), LENGTH_EXTRA[std::size_t(lc)]);
        const int dc = dist_code(t.distance);
        bits.put(codes.dist_codes[std::size_t(dc)], dist_lengths[dc]);
        bits.put(uint32_t(t.distance - DIST_BASE[std::size_t(dc)]), DIST_EXTRA[std::size_t(dc)]);
    }
    bits.put(codes.litlen_codes[END_OF_BLOCK], codes.lengths[END_OF_BLOCK]);
}

void fixed_codes(BlockCodes &codes)
{
    // The fixed code has 288 lit/len symbols; the two never used still take
    // their place among the 8-bit codes.
    constexpr int FIXED_LITLEN = 288;
    std::array<uint8_t, FIXED_LITLEN> lengths{};
    for (int s = 0; s < FIXED_LITLEN; ++s)
        lengths[std::size_t(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<uint16_t, FIXED_LITLEN> litlen_codes{};
    canonical_codes(lengths.data(), FIXED_LITLEN, litlen_codes.data());
    std::copy_n(lengths.begin(), LITLEN_SYMBOLS, codes.lengths.begin());
    std::copy_n(litlen_codes.begin(), LITLEN_SYMBOLS, codes.litlen_codes.begin());
    for (int s = 0; s < DIST_SYMBOLS; ++s)
        codes.lengths[std::size_t(LITLEN_SYMBOLS + s)] = 5;
    canonical_codes(codes.lengths.data() + LITLEN_SYMBOLS, DIST_SYMBOLS, codes.dist_codes.data());
}

} // namespace

// Bytes compressed as one block at most: a band of a bitmap is one block,
// and longer input stays within the encoder's int positions.
constexpr qsizetype MAX_BLOCK_INPUT = qsizetype(1) << 20;

void append_deflate_blocks(const uchar *bytes, qsizetype history, qsizetype length, int level, bool last, std::vector<uchar> &out)
{
    if (length <= 0)
        return;
    if (length > MAX_BLOCK_INPUT) {
        for (qsizetype from = 0; from < length; from += MAX_BLOCK_INPUT)
            append_deflate_blocks(bytes + from, from > 0 ? WINDOW : history, std::min(MAX_BLOCK_INPUT, length - from), level,
                                  last && from + MAX_BLOCK_INPUT >= length, out);
        return;
    }
    history = std::min<qsizetype>(history, WINDOW);
    thread_local Tokens tokens;
    tokenize(bytes - history, int(history), int(history + length), EFFORTS[std::size_t(effort_level(level))], tokens);

    std::array<uint32_t, LITLEN_SYMBOLS> litlen_freq{};
    std::array<uint32_t, DIST_SYMBOLS> dist_freq{};
    for (const Token &t : tokens) {
        if (t.distance == 0) {
            ++litlen_freq[t.length];
        } else {
            ++litlen_freq[std::size_t(257 + SYMBOLS.length_code[t.length])];
            ++dist_freq[std::size_t(dist_code(t.distance))];
        }
    }
    litlen_freq[END_OF_BLOCK] = 1;

    // The block's own codes, and the header that carries them.
    BlockCodes dynamic;
    bool dynamic_ok = code_lengths(litlen_freq.data(), LITLEN_SYMBOLS, MAX_CODE_BITS, dynamic.lengths.data())
                      && code_lengths(dist_freq.data(), DIST_SYMBOLS, MAX_CODE_BITS, dynamic.lengths.data() + LITLEN_SYMBOLS);
    dynamic.litlen_count = LITLEN_SYMBOLS;
    while (dynamic.litlen_count > 257 && dynamic.lengths[std::size_t(dynamic.litlen_count - 1)] == 0)
        --dynamic.litlen_count;
    dynamic.dist_count = DIST_SYMBOLS;
    while (dynamic.dist_count > 1 && dynamic.lengths[std::size_t(LITLEN_SYMBOLS + dynamic.dist_count - 1)] == 0)
        --dynamic.dist_count;
    // The lengths the header lists: lit/len then distances, back to back.
    std::array<uint8_t, LITLEN_SYMBOLS + DIST_SYMBOLS> listed{};
    std::copy_n(dynamic.lengths.begin(), dynamic.litlen_count, listed.begin());
    std::copy_n(dynamic.lengths.begin() + LITLEN_SYMBOLS, dynamic.dist_count, listed.begin() + dynamic.litlen_count);
    std::array<CodelenSymbol, LITLEN_SYMBOLS + DIST_SYMBOLS> rle{};
    const int rle_count = run_length_codes(listed.data(), dynamic.litlen_count + dynamic.dist_count, rle);
    std::array<uint32_t, CODELEN_SYMBOLS> codelen_freq{};
    for (int i = 0; i < rle_count; ++i)
        ++codelen_freq[rle[std::size_t(i)].symbol];
    std::array<uint8_t, CODELEN_SYMBOLS> codelen_lengths{};
    std::array<uint16_t, CODELEN_SYMBOLS> codelen_codes{};
    dynamic_ok = dynamic_ok && code_lengths(codelen_freq.data(), CODELEN_SYMBOLS, MAX_CODELEN_BITS, codelen_lengths.data());
    int codelen_count = CODELEN_SYMBOLS;
    while (codelen_count > 4 && codelen_lengths[std::size_t(CODELEN_ORDER[std::size_t(codelen_count - 1)])] == 0)
        --codelen_count;
    uint64_t dynamic_bits = UINT64_MAX;
    if (dynamic_ok) {
        canonical_codes(dynamic.lengths.data(), LITLEN_SYMBOLS, dynamic.litlen_codes.data());
        canonical_codes(dynamic.lengths.data() + LITLEN_SYMBOLS, DIST_SYMBOLS, dynamic.dist_codes.data());
        canonical_codes(codelen_lengths.data(), CODELEN_SYMBOLS, codelen_codes.data());
        dynamic_bits = 3 + 5 + 5 + 4 + 3 * uint64_t(codelen_count) + token_bits(dynamic, litlen_freq.data(), dist_freq.data());
        for (int s = 0; s < CODELEN_SYMBOLS; ++s)
            dynamic_bits += uint64_t(codelen_freq[std::size_t(s)]) * (codelen_lengths[std::size_t(s)] + CODELEN_EXTRA_BITS[s]);
    }
    BlockCodes fixed;
    fixed_codes(fixed);
    const uint64_t fixed_bits = 3 + token_bits(fixed, litlen_freq.data(), dist_freq.data());
    const qsizetype stored_blocks = (length + STORED_MAX - 1) / STORED_MAX;
    const uint64_t stored_bits = 8 * uint64_t(length + 5 * stored_blocks);

    const std::size_t at = out.size();
    const uint64_t block_bits = std::min({dynamic_bits, fixed_bits, stored_bits});
    // The block, and for a piece that is not the last an empty stored block
    // that brings it to a byte boundary.
    out.resize(at + std::size_t(block_bits / 8) + 8 + (last ? 0 : 5));
    uchar *p = out.data() + at;
    const uint32_t final_bit = last ? 1 : 0;
    if (block_bits == stored_bits) {
        for (qsizetype from = 0; from < length; from += STORED_MAX) {
            const int n = int(std::min<qsizetype>(STORED_MAX, length - from));
            *p++ = uchar(from + n >= length ? final_bit : 0); // BFINAL, BTYPE 00, then the padding to the byte
            *p++ = uchar(n);
            *p++ = uchar(n >> 8);
            *p++ = uchar(~n);
            *p++ = uchar(~n >> 8);
            std::memcpy(p, bytes + from, std::size_t(n));
            p += n;
        }
    } else {
        BitWriter bits(p);
        if (block_bits == dynamic_bits) {
            bits.put(final_bit | 2 << 1, 3); // BFINAL, BTYPE 10
            bits.put(uint32_t(dynamic.litlen_count - 257), 5);
            bits.put(uint32_t(dynamic.dist_count - 1), 5);
            bits.put(uint32_t(codelen_count - 4), 4);
            for (int i = 0; i < codelen_count; ++i)
                bits.put(codelen_lengths[std::size_t(CODELEN_ORDER[std::size_t(i)])], 3);
            for (int i = 0; i < rle_count; ++i) {
                const CodelenSymbol &c = rle[std::size_t(i)];
                bits.put(codelen_codes[c.symbol], codelen_lengths[c.symbol]);
                bits.put(c.extra, CODELEN_EXTRA_BITS[c.symbol]);
            }
            write_tokens(bits, tokens, dynamic);
        } else {
            bits.put(final_bit | 1 << 1, 3); // BFINAL, BTYPE 01
            write_tokens(bits, tokens, fixed);
        }
        if (!last)
            bits.put(0, 3); // BFINAL 0, BTYPE 00
        p = bits.finish();
        if (!last) {
            const uchar empty_stored[] = {0x00, 0x00, 0xFF, 0xFF};
            std::memcpy(p, empty_stored, sizeof empty_stored);
            p += sizeof empty_stored;
        }
    }
    out.resize(std::size_t(p - out.data()));
}

quint32 adler32_of(const uchar *bytes, qsizetype length)
{
#ifdef NVX_DEFLATE_SSE2
    // 16 bytes at a time: the sum of the bytes, and the sum of each weighted
    // by how many of the group's bytes it comes before (16 for the first),
    // in blocks short enough that no 32-bit lane overflows.
    constexpr uint32_t MOD = 65521;
    constexpr qsizetype BLOCK = 5552 / 16 * 16;
    uint32_t a = 1, b = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i first_weights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i last_weights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (length >= 16) {
        const qsizetype block = std::min(length, BLOCK) / 16 * 16;
        __m128i sums = zero, weighted = zero, earlier = zero;
        for (qsizetype i = 0; i < block; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
            earlier = _mm_add_epi32(earlier, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), first_weights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), last_weights));
        }
        alignas(16) uint32_t s[4], w[4], e[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(s), sums);
        _mm_store_si128(reinterpret_cast<__m128i *>(w), weighted);
        _mm_store_si128(reinterpret_cast<__m128i *>(e), earlier);
        // Each group adds 16 × the sum before it; the block adds `a` once a byte.
        b = uint32_t((b + uint64_t(a) * uint64_t(block) + 16 * (uint64_t(e[0]) + e[2]) + uint64_t(w[0]) + w[1] + w[2] + w[3])
                     % MOD);
        a = uint32_t((a + uint64_t(s[0]) + s[2]) % MOD);
        bytes += block;
        length -= block;
    }
    for (; length > 0; --length, ++bytes) {
        a = (a + *bytes) % MOD;
        b = (b + a) % MOD;
    }
    return b << 16 | a;
#else
    return quint32(adler32(adler32(0, nullptr, 0), bytes, uInt(length)));
#endif
}

std::array<uchar, 2> zlib_stream_header(int level)
{
    // CMF: deflate with a 32 KiB window; FLG: the level's class, and check
    // bits that make the pair a multiple of 31.
    level = effort_level(level);
    const unsigned level_class = level == 6 ? 2 : level < 2 ? 0 : level < 6 ? 1 : 3;
    const unsigned cmf = 0x78;
    unsigned flg = level_class << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {uchar(cmf), uchar(flg)};
}

void append_zlib_stream(const uchar *bytes, qsizetype length, int level, std::vector<uchar> &out)
{
    if (length <= 0)
        return;
    const std::array<uchar, 2> header = zlib_stream_header(level);
    out.insert(out.end(), header.begin(), header.end());
    append_deflate_blocks(bytes, 0, length, level, true, out);
    const quint32 adler = adler32_of(bytes, length);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uchar(adler >> shift));
}
