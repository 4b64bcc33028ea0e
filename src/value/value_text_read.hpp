// What the two readers of the value text share: the reading of numbers and strings, the shortcuts
// for an entry as the writer lays it out, and the check of a table's keys. Private to the library.
#pragma once

#include "value/document_builder.hpp"
#include "value/value_layout.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace battlefx::detail {

constexpr double kExactPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool isDigit(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }

// A decimal number the fast path can not take exactly: the long way, through the C library in
// the "C" locale (std::from_chars first; it reports what is out of range without a value).
[[gnu::noinline]] inline double slowNumber(const char* begin, const char* end, bool negative) {
    double d = 0;
    const auto r = std::from_chars(begin, end, d, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == end) return negative ? -d : d;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    std::string copy(begin, end);
    d = strtod_l(copy.c_str(), nullptr, cLocale);  // infinity on overflow, subnormal or 0 below
    return negative ? -d : d;
}

// Which bytes are white space between tokens.
constexpr auto kSpace = [] {
    std::array<bool, 256> e{};
    e[' '] = e['\n'] = e['\t'] = e['\r'] = true;
    return e;
}();

// The first byte in [p, end) that ends the plain run of a string: a quote, a backslash or a line
// break; end when there is none.
inline const char* stringStop(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (const int mask = _mm_movemask_epi8(hit)) return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && *p != '"' && *p != '\\' && *p != '\n' && *p != '\r') ++p;
    return p;
}


// What a step of the reader gives when the text is no value there: a word no value has.
constexpr RawValue kNoValue{0, ~std::uint64_t{0}};
inline bool failed(RawValue v) noexcept { return v.w1 == kNoValue.w1; }

// The entries of the tables being read, innermost last. Kept between calls on a thread for
// its capacity.
struct Scratch {
    RawEntry* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { ::operator delete(data); }

    [[gnu::always_inline]] void push(RawValue key, RawValue value) {
        if (size == capacity) grow();
        data[size++] = {key, value};
    }
    [[gnu::noinline]] void grow() {
        const std::size_t more = capacity < 64 ? 64 : capacity * 2;
        auto* bigger = static_cast<RawEntry*>(::operator new(more * sizeof(RawEntry)));
        if (size > 0) std::memcpy(bigger, data, size * sizeof(RawEntry));
        ::operator delete(data);
        data = bigger;
        capacity = more;
    }
};

// Whether a table being read may give a key twice, found as its entries come, so that the
// builder takes the entries of a table that gives each key once in one copy.
//
// The keys beyond the leading sequence (1, 2, ... in order) set a bit each in a 64-bit filter;
// only when a key's bit is already set are the keys before it compared with it. The words of a
// small string, a boolean and a number (but for the sign of zero) are equal exactly when the keys
// are (no NaN comes from a text), so the comparison is one of words. A table from the text is a
// key of its own. A long string, a number among 1..sequence and a key found twice leave the
// keys to the builder, which looks at each (as it would for any table).
//
// The comparison looks at no more than kKeysCompared keys: in a wider table the filter soon has
// every bit set, and comparing each key with all those before it would take time growing with the
// square of the table's size. Such a table's keys are left to the builder too, which indexes them.
class KeyCheck {
 public:
    bool repeated() const noexcept { return repeated_; }

    // The key `k` of the entry after `before`, the entries beyond the sequence so far.
    [[gnu::always_inline]] void add(RawValue k, const RawEntry* before, const RawEntry* end, std::size_t sequence) noexcept {
        if (repeated_) return;
        std::uint64_t w0 = k.w0;
        switch (static_cast<Tag>(k.w1 >> 56)) {
            case Tag::SmallString:
            case Tag::Boolean: break;
            case Tag::Number: {
                const double d = DocumentBuilder::asNumber(k);
                if (d >= 1.0 && d <= static_cast<double>(sequence) && d == std::floor(d)) {
                    repeated_ = true;
                    return;
                }
                w0 = canonical(k);
                break;
            }
            case Tag::Table: return;
            default: repeated_ = true; return;
        }
        addWords(w0, k.w1, before, end);
    }

    // A key that is a small string, which the shortcut read as such: no look at its kind, nor at
    // whether a repeat was found already (the answer stays; one branch less for every key).
    [[gnu::always_inline]] void addSmallString(RawValue k, const RawEntry* before, const RawEntry* end) noexcept {
        addWords(k.w0, k.w1, before, end);
    }

 private:
    // A key of the words `w0` (canonical) and `w1`, which sets a bit of the filter.
    [[gnu::always_inline]] void addWords(std::uint64_t w0, std::uint64_t w1, const RawEntry* before, const RawEntry* end) noexcept {
        const std::uint64_t bit = std::uint64_t{1} << (((w0 ^ w1) * 0x9E3779B97F4A7C15ull) >> 58);
        if (filter_ & bit) {
            if (end - before > kKeysCompared) {
                repeated_ = true;
                return;
            }
            for (const RawEntry* e = before; e != end; ++e) {
                if (canonical(e->key) == w0 && e->key.w1 == w1) {
                    repeated_ = true;
                    return;
                }
            }
        }
        filter_ |= bit;
    }

    // The first word of a key, with -0 as 0.
    static std::uint64_t canonical(RawValue k) noexcept {
        return DocumentBuilder::isNumber(k) && DocumentBuilder::asNumber(k) == 0.0 ? 0 : k.w0;
    }

    static constexpr std::ptrdiff_t kKeysCompared = 16;

    std::uint64_t filter_ = 0;
    bool repeated_ = false;
};

// Bytes that the reader may look at past the start of a token, unchecked, when at least this
// many are left: the layout that the writer makes is read on that footing, everything else
// (and the last bytes of a text) with a check at every byte.
constexpr std::ptrdiff_t kSlack = 32;

// ---- the shortcut: an entry as the writer lays it out ----------------------------------------------
//
// An entry that the writer made, `[key]=value,` and a line feed, is read by the functions below
// while at least kShortcut bytes of the text are left from its "[": they look at whole blocks of 16
// bytes, without a check of the end at each byte. The key takes at most 19 bytes of them with its
// brackets and "]=" (a string of up to 14 bytes or up to 15 digits), and a value at most 33 from
// there (a 16-byte block after a string's quote; two after a number's sign, and its exponent
// within them). Whatever the shortcut does not take it declines, having read nothing, and the
// reader's general steps take it from the same place; what it takes, it reads to the same value.
constexpr std::ptrdiff_t kShortcut = 64;

// Bit i of each mask stands for byte i of the 16 at p.
#if defined(__SSE2__)
// What a short string's plain bytes before its closing quote may not be, for the shortcut: a
// backslash, or any control byte (a line break among them; the others, which a string may hold,
// are declined too, and read the general way).
inline unsigned escapeOrControlMask(__m128i v) noexcept {
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))));
}
// The decimal digits: a byte less '0' is at most 9, unsigned.
inline unsigned digitMask(const char* p) noexcept {
    const __m128i d = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
}
// The bytes other than digits that may stand in a number: a point, a sign and an exponent's letter.
inline unsigned numberSignMask(const char* p) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));  // 'E' as 'e'
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')), _mm_cmpeq_epi8(lower, _mm_set1_epi8('e'))));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#else
inline unsigned digitMask(const char* p) noexcept {
    unsigned m = 0;
    for (int i = 0; i < 16; ++i) m |= unsigned{isDigit(p[i])} << i;
    return m;
}
inline unsigned numberSignMask(const char* p) noexcept {
    unsigned m = 0;
    for (int i = 0; i < 16; ++i) {
        const char c = p[i];
        m |= unsigned{c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'} << i;
    }
    return m;
}
#endif

// The value of the `n` digits that are the first bytes of w, 0 <= n <= 8. The digits are moved to
// the top of a word, whose lower bytes then stand for leading zeros, and added up in three
// multiplications (pairs, fours, the eight) instead of one per digit.
inline std::uint64_t eightDigits(std::uint64_t w, int n) noexcept {
    w -= 0x3030303030303030ull;  // the bytes past the digits may borrow, but only from above them
    const int shift = 4 * (8 - n);
    w = (w << shift) << shift;   // two shifts, so that n = 0 moves all 64 bits out
    w = w * 10 + (w >> 8);
    w = (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
    return w & 0xFFFFFFFFull;
}

inline std::uint64_t load8(const char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The value of the `n` digits at p, 0 <= n <= 16, with 16 bytes at p to read.
inline std::uint64_t digitsValue(const char* p, int n) noexcept {
    if (n <= 8) return eightDigits(load8(p), n);
    return eightDigits(load8(p), n - 8) * 100000000u + eightDigits(load8(p + n - 8), 8);
}

// The value of the `n` digits at p (fewer than 8) with a point after the first `whole` of them:
// they fit one word with the point, which goes, the digits after it moving down by one byte, and
// the word is added up once.
[[gnu::always_inline]] inline std::uint64_t digitsAroundPoint(const char* p, int whole, int n) noexcept {
    const std::uint64_t w = load8(p);
    const std::uint64_t before = (std::uint64_t{1} << (8 * whole)) - 1;
    return eightDigits((w & before) | ((w >> 8) & ~before), n);
}

constexpr std::uint64_t kPowersOf10[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000,
                                         10000000000000000000u};

// A string of at most 14 bytes with no escape, from its opening quote at p: the end of its closing
// quote, or nullptr.
inline const char* shortcutString(const char* p, RawValue& out) noexcept {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    // The end comes from the quotes alone, and the escapes and control bytes are only checked to
    // come after it: the reader's next steps wait for the end, not for the check.
    const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    const int n = std::countr_zero(quotes | 0x10000u);
    if (n > static_cast<int>(kSmallCapacity) || (escapeOrControlMask(v) & ((1u << n) - 1)) != 0) return nullptr;
    // The bytes of the string and zeros after them, as the small string's words hold them.
    alignas(16) static constexpr unsigned char kKeep[32] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                            0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    const __m128i bytes = _mm_and_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - n)));
    out.w0 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes));
    out.w1 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes))) |
             (std::uint64_t(n) << 48) | tagWord(Tag::SmallString);
    return p + n + 2;
#else
    const char* q = stringStop(p + 1, p + 17);
    const auto n = static_cast<std::size_t>(q - (p + 1));
    if (n > kSmallCapacity || *q != '"') return nullptr;
    out = DocumentBuilder::shortString(p + 1, n);
    return q + 1;
#endif
}

// The value of the `n` digits at p, 0 <= n <= 19, with 19 bytes at p to read.
inline std::uint64_t manyDigits(const char* p, int n) noexcept {
    if (n <= 16) return digitsValue(p, n);
    return digitsValue(p, n - 16) * kPowersOf10[16] + digitsValue(p + n - 16, 16);
}

// A number from its first byte at p: an optional minus, digits with perhaps a point among them (a
// digit on one side of it at least), at most 19 in all, and an optional exponent of up to three
// digits; the mantissa at most 2^53 and the power of ten it is scaled by within 10^-22..10^22, so
// that both are exact doubles and one division or multiplication rounds correctly, as the general
// reader's quick case does (and its long way, which rounds correctly too). The end, or nullptr.
inline const char* shortcutNumber(const char* p, RawValue& out) noexcept {
    // Where the number ends, found at once as the first byte that can be no part of one; the
    // reading below must end there too. The next entry waits for this end alone, rather than for
    // the sign, the digits, the point and the exponent one after the other.
    const std::uint64_t digitsAtP = digitMask(p) | (std::uint64_t{digitMask(p + 16)} << 16);
    const std::uint64_t signs = numberSignMask(p) | (std::uint64_t{numberSignMask(p + 16)} << 16);
    const char* const token = p + std::countr_zero(~(digitsAtP | signs));
    const bool negative = *p == '-';
    const char* const q = p + negative;
    // The digits among the 31 bytes at q (32 without a sign). Within 19 digits, the byte after
    // them lies inside these, and so is known to be no digit.
    const std::uint64_t digits = digitsAtP >> negative;
    const int whole = std::countr_zero(~digits);
    if (whole > 19) return nullptr;
    const char* end = q + whole;
    std::uint64_t m;
    int scale = 0;
    if (*end == '.') {
        const int fraction = std::countr_zero(~(digits >> (whole + 1)));
        const int n = whole + fraction;
        if (n == 0 || n > 19) return nullptr;
        if (n < 8) {
            m = digitsAroundPoint(q, whole, n);
        } else {
            m = manyDigits(q, whole) * kPowersOf10[fraction] + manyDigits(end + 1, fraction);
        }
        end += 1 + fraction;
        scale = -fraction;
    } else {
        if (whole == 0) return nullptr;
        m = manyDigits(q, whole);
    }
    if ((*end | 0x20) == 'e') {
        const char* e = end + 1;
        const bool negativeExponent = *e == '-';
        e += *e == '-' || *e == '+';
        if (!isDigit(e[0])) return nullptr;
        int x = e[0] - '0';
        int n = 1;
        for (; n < 4 && isDigit(e[n]); ++n) x = x * 10 + (e[n] - '0');
        if (n == 4) return nullptr;
        scale += negativeExponent ? -x : x;
        end = e + n;
    }
    if (m > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return nullptr;
    if (end != token) return nullptr;
    double d = static_cast<double>(m);
    d = scale < 0 ? d / kExactPowersOf10[-scale] : d * kExactPowersOf10[scale];
    out = DocumentBuilder::number(negative ? -d : d);
    return token;
}

// The common number of the writer's layout, read from one mask of 16 bytes: an optional minus,
// then digits with perhaps a point among them (a digit on one side of it at least), then the
// entry's comma. A run of digits that reaches the mask's last byte may go on past it, but then
// the byte found where the number ends is a digit, not the comma, and the number is declined.
// With a point among the 16 bytes there are at most 15 digits, an exact double, and so is the
// power of ten of the fraction, so one division rounds correctly, as in shortcutNumber; a whole
// number of 16 digits is rounded once, in its conversion, as the long way rounds it. The comma,
// or nullptr for anything else, which shortcutNumber then looks at.
[[gnu::always_inline]] inline const char* commaNumber(const char* p, RawValue& out) noexcept {
    const bool negative = *p == '-';
    const char* const q = p + negative;
    const unsigned digits = digitMask(q);
    const int whole = std::countr_zero(~digits);  // 16 at most: the mask has 16 bits
    const char* end = q + whole;
    std::uint64_t m;
    int fraction = 0;
    if (*end == '.') {
        fraction = std::countr_zero(~(digits >> (whole + 1)));
        const int n = whole + fraction;
        if (n == 0) return nullptr;
        if (n < 8) {
            m = digitsAroundPoint(q, whole, n);
        } else {
            m = digitsValue(q, whole) * kPowersOf10[fraction] + digitsValue(end + 1, fraction);
        }
        end += 1 + fraction;
    } else {
        if (whole == 0) return nullptr;
        m = digitsValue(q, whole);
    }
    if (*end != ',') return nullptr;
    double d = static_cast<double>(m);
    if (fraction > 0) d /= kExactPowersOf10[fraction];
    out = DocumentBuilder::number(negative ? -d : d);
    return end;
}

// A key of 1 to 15 digits from p, followed by "]": the end of the digits, or nullptr.
inline const char* shortcutIndex(const char* p, RawValue& out) noexcept {
    const int n = std::countr_zero(~digitMask(p));
    if (n == 0 || n == 16 || p[n] != ']') return nullptr;
    out = DocumentBuilder::number(static_cast<double>(digitsValue(p, n)));
    return p + n;
}

// Whether the two bytes at p are "]=", which end the key of an entry.
inline bool keyEnd(const char* p) noexcept {
    std::uint16_t have;
    std::memcpy(&have, p, 2);
    return have == (std::uint16_t{'='} << 8 | ']');
}

// [+-] digits [. digits] [(e|E) [+-] digits], with a digit before or after the point, from p: the
// end of the number, its value in `out`; nullptr when there is no number at p.
const char* readNumber(const char* p, const char* end, RawValue& out);

// The rest of a string that holds escapes, from `p`, the first of them (`begin` is the string's
// first byte): the end of its closing quote, its bytes in `buffer`; nullptr when the string is not
// one (a bad escape, a line break, or no closing quote).
const char* readEscapedString(const char* begin, const char* p, const char* end, std::string& buffer);

// The entries of the tables being read, kept on the thread between calls.
Scratch& threadScratch() noexcept;

// ---- the readers ----------------------------------------------------------------------------------
//
// Two readers read the same texts to the same values, which the tests and the fuzzer hold them
// to: the one-pass reader (value_text.cpp), which `deserialize` uses, and the two-stage reader,
// whose stage one (value_text_index.cpp) finds the bytes that matter and whose stage two
// (value_text_build.cpp) walks them and builds the document. The one-pass reader is the faster
// of the two on the benchmark's corpora (bench/value_text_bench.cpp prints both).

/// The kernels of stage one, one per instruction set.
enum class IndexKernel : std::uint8_t { Portable, Sse2, Avx2, Avx512 };

/// "portable", "sse2", "avx2" or "avx512".
std::string_view kernelName(IndexKernel kernel) noexcept;
std::optional<IndexKernel> kernelNamed(std::string_view name) noexcept;

/// The kernels this machine runs, the portable one first and the widest last.
std::span<const IndexKernel> availableKernels() noexcept;

/// The kernel of the two-stage reader: the one `forceKernel` set, else the one the environment
/// variable BATTLEFX_VALUE_TEXT_KERNEL names if the machine runs it, else the widest. The
/// environment is read once.
IndexKernel activeKernel() noexcept;

/// Makes activeKernel give `kernel` (which must be available), or again the default for none.
void forceKernel(std::optional<IndexKernel> kernel) noexcept;

/// The positions of the bytes that matter in a text, as stage one finds them.
struct TextIndex {
    std::uint32_t* positions = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

    TextIndex() = default;
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;
    ~TextIndex();
};

/// Stage one: fills `index` with the positions of `text`'s bytes that matter, in order. False
/// when the text ends inside a string, which no value text does. Throws std::bad_alloc. `text`
/// is shorter than 2^32 bytes.
bool indexText(IndexKernel kernel, std::string_view text, TextIndex& index);

/// The value of `text` as `deserialize` gives it, read by the one-pass reader.
Value readOnePass(std::string_view text) noexcept;

/// The same, read in two stages, stage one with `kernel` (which must be available).
Value readTwoStage(std::string_view text, IndexKernel kernel) noexcept;

}  // namespace battlefx::detail
