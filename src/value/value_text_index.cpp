// Stage one of the two-stage reader: the index of a value text.
//
// It finds, 64 bytes at a time, the bytes that stage two has to look at, and writes their
// positions in order:
//  - outside strings, the brackets, braces, "=" and ",", and the first byte of every other token
//    (a number, true, false, or anything else, which stage two then refuses);
//  - every quote that opens or closes a string;
//  - inside a string, each backslash that starts an escape and each line break, so that a string
//    whose next position is its closing quote is known to be plain bytes.
// Which bytes lie inside strings follows from the quotes that no backslash escapes. Stage two
// then reads white space and the plain bytes of strings not at all, and a string's length is the
// distance to its next position.
//
// Each kernel sorts the 64 bytes of a block into the masks below with the instructions of one
// set; what follows from the masks is the same plain arithmetic on 64-bit words for all of them.
#include "value/value_text_read.hpp"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#define BATTLEFX_X86_KERNELS 1
#else
#define BATTLEFX_X86_KERNELS 0
#endif

namespace battlefx::detail {

namespace {

constexpr std::size_t kBlock = 64;

// Bytes of one block of 64, bit i standing for byte i.
struct BlockMasks {
    std::uint64_t quote = 0;       // "
    std::uint64_t backslash = 0;   // the backslash
    std::uint64_t lineBreak = 0;   // line feed, carriage return
    std::uint64_t space = 0;       // white space: space, tab, line feed, carriage return
    std::uint64_t structural = 0;  // { } [ ] = ,
};

// What a block hands on to the next one.
struct Carry {
    std::uint64_t escaped = 0;     // 1: the next block's first byte follows an odd run of backslashes
    std::uint64_t inString = 0;    // all ones: the block ended inside a string
    std::uint64_t tokenEnded = 1;  // 1: the block's last byte ends a token (the text's start does)
};

// The bytes that a backslash escapes: each one after an odd run of backslashes. Adding a run's
// first bit to the run carries to the byte after it; that byte is escaped when the run's length
// is odd, that is when its first and the byte after it lie at positions of different parity.
[[gnu::always_inline]] inline std::uint64_t escapedBytes(std::uint64_t backslash, Carry& carry) noexcept {
    constexpr std::uint64_t kEven = 0x5555555555555555ull;
    const std::uint64_t escapedFirst = carry.escaped;
    if (backslash == 0) {  // most blocks
        carry.escaped = 0;
        return escapedFirst;
    }
    backslash &= ~escapedFirst;  // an escaped backslash escapes nothing
    const std::uint64_t starts = backslash & ~(backslash << 1);
    const std::uint64_t evenStarts = starts & kEven, oddStarts = starts & ~kEven;
    const std::uint64_t afterEven = (backslash + evenStarts) & ~backslash;
    std::uint64_t afterOdd;
    carry.escaped = __builtin_add_overflow(backslash, oddStarts, &afterOdd) ? 1 : 0;
    afterOdd &= ~backslash;
    return (afterEven & ~kEven) | (afterOdd & kEven) | escapedFirst;
}

// Bit i set where an odd number of the bits 0..i are.
[[gnu::always_inline]] inline std::uint64_t prefixXor(std::uint64_t x) noexcept {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// The positions of a block that go into the index, one bit each.
[[gnu::always_inline]] inline std::uint64_t positionsOf(const BlockMasks& m, Carry& carry) noexcept {
    const std::uint64_t escaped = escapedBytes(m.backslash, carry);
    const std::uint64_t quote = m.quote & ~escaped;
    // From each opening quote up to its closing one, the closing one left out.
    const std::uint64_t inside = prefixXor(quote) ^ carry.inString;
    carry.inString = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
    const std::uint64_t ends = m.structural | m.space | quote;  // what ends a token
    const std::uint64_t tokenStarts = ~ends & ~inside & ((ends << 1) | carry.tokenEnded);
    carry.tokenEnded = ends >> 63;
    const std::uint64_t stringStops = (m.backslash | m.lineBreak) & ~escaped & inside;
    return (m.structural & ~inside) | quote | tokenStarts | stringStops;
}

// Writes base + the position of each set bit, in order. Eight go out at a time, whether or not
// there are as many, so that the index needs 16 entries of room past its end.
[[gnu::always_inline]] inline std::uint32_t* writePositions(std::uint64_t bits, std::uint32_t base, std::uint32_t* out) noexcept {
    const int count = std::popcount(bits);
    auto eight = [&](std::uint32_t* at) {
        for (int i = 0; i < 8; ++i) {
            at[i] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
            bits &= bits - 1;
        }
    };
    eight(out);
    if (count > 8) {
        eight(out + 8);
        for (int i = 16; i < count; ++i) {
            out[i] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
            bits &= bits - 1;
        }
    }
    return out + count;
}

// The last bytes of a text, padded with white space to a whole block.
struct Tail {
    alignas(64) char bytes[kBlock];
    Tail(const char* p, std::size_t n) noexcept {
        std::memset(bytes, ' ', kBlock);
        std::memcpy(bytes, p, n);
    }
};

// ---- the kernels ------------------------------------------------------------------------------------
//
// Each has the same shape: `masks` sorts one block, and the loop indexes the whole blocks and then
// the padded tail.

// Portable: a table of each byte's kinds.
enum Kinds : std::uint8_t { kQuote = 1, kBackslash = 2, kLineBreak = 4, kSpace = 8, kStructural = 16 };
constexpr auto kKinds = [] {
    std::array<std::uint8_t, 256> k{};
    k['"'] = kQuote;
    k['\\'] = kBackslash;
    k['\n'] = k['\r'] = kLineBreak | kSpace;
    k[' '] = k['\t'] = kSpace;
    for (unsigned char c : {'{', '}', '[', ']', '=', ','}) k[c] = kStructural;
    return k;
}();

BlockMasks masksPortable(const char* p) noexcept {
    BlockMasks m;
    for (std::size_t i = 0; i < kBlock; ++i) {
        const unsigned k = kKinds[static_cast<unsigned char>(p[i])];
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (k & kQuote) m.quote |= bit;
        if (k & kBackslash) m.backslash |= bit;
        if (k & kLineBreak) m.lineBreak |= bit;
        if (k & kSpace) m.space |= bit;
        if (k & kStructural) m.structural |= bit;
    }
    return m;
}

std::uint32_t* indexPortable(const char* text, std::size_t size, std::uint32_t* out, Carry& carry) noexcept {
    std::size_t at = 0;
    for (; at + kBlock <= size; at += kBlock)
        out = writePositions(positionsOf(masksPortable(text + at), carry), static_cast<std::uint32_t>(at), out);
    if (at < size) {
        const Tail tail(text + at, size - at);
        out = writePositions(positionsOf(masksPortable(tail.bytes), carry), static_cast<std::uint32_t>(at), out);
    }
    return out;
}

#if BATTLEFX_X86_KERNELS

// SSE2: four pieces of 16 bytes. In this kernel and the next two the brackets and braces are
// found with one pair of compares: setting bit 5 turns '[' and ']' into '{' and '}', and no other
// byte into either.
struct Masks16 {
    unsigned quote, backslash, lineBreak, space, structural;
};

[[gnu::always_inline]] inline Masks16 masksSse2Piece(const char* p) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    auto bits = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); };
    const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i lineBreak = _mm_or_si128(is('\n'), is('\r'));
    const __m128i space = _mm_or_si128(lineBreak, _mm_or_si128(is(' '), is('\t')));
    const __m128i brackets = _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')), _mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
    const __m128i structural = _mm_or_si128(brackets, _mm_or_si128(is('='), is(',')));
    return {bits(is('"')), bits(is('\\')), bits(lineBreak), bits(space), bits(structural)};
}

[[gnu::always_inline]] inline BlockMasks masksSse2(const char* p) noexcept {
    BlockMasks m;
    for (int piece = 0; piece < 4; ++piece) {
        const Masks16 q = masksSse2Piece(p + 16 * piece);
        const int shift = 16 * piece;
        m.quote |= std::uint64_t{q.quote} << shift;
        m.backslash |= std::uint64_t{q.backslash} << shift;
        m.lineBreak |= std::uint64_t{q.lineBreak} << shift;
        m.space |= std::uint64_t{q.space} << shift;
        m.structural |= std::uint64_t{q.structural} << shift;
    }
    return m;
}

std::uint32_t* indexSse2(const char* text, std::size_t size, std::uint32_t* out, Carry& carry) noexcept {
    std::size_t at = 0;
    for (; at + kBlock <= size; at += kBlock)
        out = writePositions(positionsOf(masksSse2(text + at), carry), static_cast<std::uint32_t>(at), out);
    if (at < size) {
        const Tail tail(text + at, size - at);
        out = writePositions(positionsOf(masksSse2(tail.bytes), carry), static_cast<std::uint32_t>(at), out);
    }
    return out;
}

// AVX2: two halves of 32 bytes, the same compares as SSE2.
struct Masks32 {
    std::uint32_t quote, backslash, lineBreak, space, structural;
};

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i isAvx2(__m256i v, char c) noexcept {
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c));
}
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t bitsAvx2(__m256i x) noexcept {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
}

[[gnu::target("avx2"), gnu::always_inline]] inline Masks32 masksAvx2Half(const char* p) noexcept {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i folded = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
    const __m256i lineBreak = _mm256_or_si256(isAvx2(v, '\n'), isAvx2(v, '\r'));
    const __m256i space = _mm256_or_si256(lineBreak, _mm256_or_si256(isAvx2(v, ' '), isAvx2(v, '\t')));
    const __m256i brackets = _mm256_or_si256(isAvx2(folded, '{'), isAvx2(folded, '}'));
    const __m256i structural = _mm256_or_si256(brackets, _mm256_or_si256(isAvx2(v, '='), isAvx2(v, ',')));
    return {bitsAvx2(isAvx2(v, '"')), bitsAvx2(isAvx2(v, '\\')), bitsAvx2(lineBreak), bitsAvx2(space), bitsAvx2(structural)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline BlockMasks masksAvx2(const char* p) noexcept {
    const Masks32 lo = masksAvx2Half(p), hi = masksAvx2Half(p + 32);
    auto join = [](std::uint32_t l, std::uint32_t h) { return std::uint64_t{l} | (std::uint64_t{h} << 32); };
    return {join(lo.quote, hi.quote), join(lo.backslash, hi.backslash), join(lo.lineBreak, hi.lineBreak),
            join(lo.space, hi.space), join(lo.structural, hi.structural)};
}

[[gnu::target("avx2")]] std::uint32_t* indexAvx2(const char* text, std::size_t size, std::uint32_t* out, Carry& carry) noexcept {
    std::size_t at = 0;
    for (; at + kBlock <= size; at += kBlock)
        out = writePositions(positionsOf(masksAvx2(text + at), carry), static_cast<std::uint32_t>(at), out);
    if (at < size) {
        const Tail tail(text + at, size - at);
        out = writePositions(positionsOf(masksAvx2(tail.bytes), carry), static_cast<std::uint32_t>(at), out);
    }
    return out;
}

// AVX-512: the whole block in one register, its compares giving the 64-bit masks themselves.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline std::uint64_t isAvx512(__m512i v, char c) noexcept {
    return static_cast<std::uint64_t>(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)));
}

[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline BlockMasks masksAvx512(const char* p) noexcept {
    const __m512i v = _mm512_loadu_si512(p);
    const __m512i folded = _mm512_or_si512(v, _mm512_set1_epi8(0x20));
    BlockMasks m;
    m.quote = isAvx512(v, '"');
    m.backslash = isAvx512(v, '\\');
    m.lineBreak = isAvx512(v, '\n') | isAvx512(v, '\r');
    m.space = m.lineBreak | isAvx512(v, ' ') | isAvx512(v, '\t');
    m.structural = isAvx512(folded, '{') | isAvx512(folded, '}') | isAvx512(v, '=') | isAvx512(v, ',');
    return m;
}

[[gnu::target("avx512f,avx512bw")]] std::uint32_t* indexAvx512(const char* text, std::size_t size, std::uint32_t* out, Carry& carry) noexcept {
    std::size_t at = 0;
    for (; at + kBlock <= size; at += kBlock)
        out = writePositions(positionsOf(masksAvx512(text + at), carry), static_cast<std::uint32_t>(at), out);
    if (at < size) {
        const Tail tail(text + at, size - at);
        out = writePositions(positionsOf(masksAvx512(tail.bytes), carry), static_cast<std::uint32_t>(at), out);
    }
    return out;
}

#endif  // BATTLEFX_X86_KERNELS

// ---- the choice of kernel ------------------------------------------------------------------------------

struct Kernels {
    IndexKernel list[4];
    std::size_t count = 0;
};

const Kernels& machineKernels() noexcept {
    static const Kernels kernels = [] {
        Kernels k;
        k.list[k.count++] = IndexKernel::Portable;
#if BATTLEFX_X86_KERNELS
        k.list[k.count++] = IndexKernel::Sse2;  // every x86-64 has it
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) k.list[k.count++] = IndexKernel::Avx2;
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) k.list[k.count++] = IndexKernel::Avx512;
#endif
        return k;
    }();
    return kernels;
}

bool available(IndexKernel kernel) noexcept {
    for (IndexKernel k : availableKernels())
        if (k == kernel) return true;
    return false;
}

IndexKernel defaultKernel() noexcept {
    static const IndexKernel chosen = [] {
        if (const char* name = std::getenv("BATTLEFX_VALUE_TEXT_KERNEL")) {
            if (const auto named = kernelNamed(name); named && available(*named)) return *named;
        }
        return availableKernels().back();
    }();
    return chosen;
}

constexpr int kNotForced = -1;
std::atomic<int> gForced{kNotForced};

}  // namespace

std::string_view kernelName(IndexKernel kernel) noexcept {
    switch (kernel) {
        case IndexKernel::Portable: return "portable";
        case IndexKernel::Sse2: return "sse2";
        case IndexKernel::Avx2: return "avx2";
        case IndexKernel::Avx512: return "avx512";
    }
    return "portable";
}

std::optional<IndexKernel> kernelNamed(std::string_view name) noexcept {
    for (IndexKernel k : {IndexKernel::Portable, IndexKernel::Sse2, IndexKernel::Avx2, IndexKernel::Avx512})
        if (kernelName(k) == name) return k;
    return std::nullopt;
}

std::span<const IndexKernel> availableKernels() noexcept {
    const Kernels& k = machineKernels();
    return {k.list, k.count};
}

IndexKernel activeKernel() noexcept {
    const int forced = gForced.load(std::memory_order_relaxed);
    return forced == kNotForced ? defaultKernel() : static_cast<IndexKernel>(forced);
}

void forceKernel(std::optional<IndexKernel> kernel) noexcept {
    gForced.store(kernel ? static_cast<int>(*kernel) : kNotForced, std::memory_order_relaxed);
}

TextIndex::~TextIndex() { std::free(positions); }

bool indexText(IndexKernel kernel, std::string_view text, TextIndex& index) {
    // A position per byte at most, and room for whole groups of eight past the last.
    const std::size_t needed = text.size() + 16;
    if (index.capacity < needed) {
        std::free(index.positions);
        index.positions = nullptr;
        index.capacity = 0;
        index.positions = static_cast<std::uint32_t*>(std::malloc(needed * sizeof(std::uint32_t)));
        if (!index.positions) throw std::bad_alloc();
        index.capacity = needed;
    }
    Carry carry;
    std::uint32_t* const out = index.positions;
    std::uint32_t* end = out;
    switch (kernel) {
#if BATTLEFX_X86_KERNELS
        case IndexKernel::Avx512: end = indexAvx512(text.data(), text.size(), out, carry); break;
        case IndexKernel::Avx2: end = indexAvx2(text.data(), text.size(), out, carry); break;
        case IndexKernel::Sse2: end = indexSse2(text.data(), text.size(), out, carry); break;
#endif
        default: end = indexPortable(text.data(), text.size(), out, carry); break;
    }
    index.size = static_cast<std::size_t>(end - out);
    return carry.inString == 0;
}

}  // namespace battlefx::detail
