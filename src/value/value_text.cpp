#include <battlefx/value_text.hpp>

#include "value/document_builder.hpp"
#include "value/value_layout.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace battlefx {

namespace {

using detail::Tag;

// ---- writing ------------------------------------------------------------------------------------

// Whether a table is reachable from itself anywhere below `root`; asked only once the writer has
// gone deeper than the text allows, to tell a cycle from a plain deep tree. Iterative, so that
// neither answer costs stack.
bool hasCycle(const Value& root) {
    enum class Mark : unsigned char { OnPath, Done };
    std::unordered_map<const void*, Mark> marks;
    struct Frame {
        const Value* table;
        std::size_t next;  // own entries' keys and values, then the prototype's
    };
    std::vector<Frame> path;
    auto enter = [&](const Value& v) {
        if (!v.isTable()) return false;
        auto [it, fresh] = marks.try_emplace(v.identity(), Mark::OnPath);
        if (!fresh) return it->second == Mark::OnPath;
        path.push_back({&v, 0});
        return false;
    };
    if (enter(root)) return true;
    while (!path.empty()) {
        Frame& f = path.back();
        const auto own = f.table->entries();
        const auto proto = f.table->prototypeEntries();
        const std::size_t total = 2 * (own.size() + proto.size());
        if (f.next == total) {
            marks[f.table->identity()] = Mark::Done;
            path.pop_back();
            continue;
        }
        const std::size_t i = f.next++;
        const Entry& e = i / 2 < own.size() ? own[i / 2] : proto[i / 2 - own.size()];
        if (enter(i % 2 == 0 ? e.key : e.value)) return true;
    }
    return false;
}

// Which bytes a string writes escaped.
constexpr auto kEscaped = [] {
    std::array<bool, 256> e{};
    e['"'] = e['\\'] = e['\n'] = e['\r'] = e[0] = true;
    return e;
}();

// The text being written: a buffer of the thread's, kept from one call to the next for its
// capacity (up to kKeptBuffer) and never zero-filled, from which the caller's string is copied
// once at its exact size.
struct WriteBuffer {
    char* data = nullptr;
    std::size_t capacity = 0;

    WriteBuffer() = default;
    WriteBuffer(const WriteBuffer&) = delete;
    WriteBuffer& operator=(const WriteBuffer&) = delete;
    ~WriteBuffer() { std::free(data); }
};
thread_local WriteBuffer tWriteBuffer;
constexpr std::size_t kKeptBuffer = 8 << 20;

inline void store8(char* out, std::uint64_t w) noexcept { std::memcpy(out, &w, 8); }

constexpr std::uint64_t kZeros = 0x3030303030303030ull;  // '0' in every byte

// The eight decimal digits of n < 10^8 as byte values 0..9, the first digit in the lowest byte
// (the order in which they are written on a little-endian machine). The digits are split in the
// lanes of one word, 4 + 4, then 2 + 2 in each half and 1 + 1 in each quarter, each split a
// multiply and a shift: the products stay inside their lanes, and the quotients are exact for
// the lanes' ranges (below 10^4 and below 100).
inline std::uint64_t digits8(std::uint32_t n) noexcept {
    std::uint64_t v = (n / 10000) | (std::uint64_t{n % 10000} << 32);
    const std::uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007f0000007full;
    v = hundreds | ((v - hundreds * 100) << 16);
    const std::uint64_t tens = ((v * 103) >> 10) & 0x000f000f000f000full;
    return tens | ((v - tens * 10) << 8);
}

// The digits of n < 10^8 with no leading zeros ("0" for zero) at out, in one store of eight
// bytes; returns the end.
inline char* writeUpTo8(char* out, std::uint32_t n) noexcept {
    const std::uint64_t d = digits8(n);
    // The leading zeros are the low zero bytes; the last digit always stays.
    const int lead = std::countr_zero(d | (std::uint64_t{1} << 56)) / 8;
    store8(out, (d >> (8 * lead)) + kZeros);
    return out + 8 - lead;
}

// The digits in an SSE2 register where the 64-bit moves between it and the general registers are
// there (x86-64), in two words elsewhere.
#if defined(__SSE2__) && defined(__x86_64__)
#define BATTLEFX_SSE2_DIGITS 1
#else
#define BATTLEFX_SSE2_DIGITS 0
#endif

// The 14 digits of q, 10^13 <= q < 10^14, as text in 16 bytes (two '0' after the last), and how
// many of them the number keeps: the trailing zeros go.
struct Digits14 {
#if BATTLEFX_SSE2_DIGITS
    __m128i text;
#else
    std::uint64_t w0, w1;  // digits 0..7, digits 8..13
#endif
    int kept;

    explicit Digits14(std::uint64_t q) noexcept {
        const auto hi = static_cast<std::uint32_t>(q / 100000000);  // 6 digits
        const auto lo = static_cast<std::uint32_t>(q - std::uint64_t{hi} * 100000000);  // 8 digits
#if BATTLEFX_SSE2_DIGITS
        // Both halves at once, in 16-bit lanes: each half divided by 10^4 (a 32-bit multiply),
        // each quarter spread over four lanes, which divide it by 10^3, 10^2, 10 and 1 (two
        // multiplies by fixed reciprocals); a digit is its lane's quotient less ten times the
        // quotient of the lane before.
        const __m128i x = _mm_unpacklo_epi64(_mm_cvtsi32_si128(static_cast<int>(hi)),
                                             _mm_cvtsi32_si128(static_cast<int>(lo)));
        const __m128i q4 = _mm_srli_epi64(_mm_mul_epu32(x, _mm_set1_epi32(static_cast<int>(0xd1b71759))), 45);
        const __m128i r4 = _mm_sub_epi32(x, _mm_mul_epu32(q4, _mm_set1_epi32(10000)));
        // The four quarters (each below 10^4), times 4, in 16-bit lanes, each in four lanes.
        const __m128i quarters = _mm_or_si128(q4, _mm_slli_epi64(r4, 32));
        const __m128i times4 = _mm_slli_epi16(_mm_packs_epi32(quarters, quarters), 2);
        const __m128i pairs = _mm_unpacklo_epi16(times4, times4);
        const __m128i a = _mm_unpacklo_epi32(pairs, pairs);  // the high half's quarters
        const __m128i b = _mm_unpackhi_epi32(pairs, pairs);  // the low half's
        const __m128i reciprocals = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
        const __m128i shifts = _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
        const __m128i ten = _mm_set1_epi16(10);
        const __m128i pa = _mm_mulhi_epu16(_mm_mulhi_epu16(a, reciprocals), shifts);
        const __m128i pb = _mm_mulhi_epu16(_mm_mulhi_epu16(b, reciprocals), shifts);
        const __m128i da = _mm_sub_epi16(pa, _mm_slli_epi64(_mm_mullo_epi16(pa, ten), 16));
        const __m128i db = _mm_sub_epi16(pb, _mm_slli_epi64(_mm_mullo_epi16(pb, ten), 16));
        const __m128i values = _mm_srli_si128(_mm_packus_epi16(da, db), 2);  // hi had two leading zeros
        const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(values, _mm_setzero_si128())));
        kept = std::bit_width(~zeros & 0x3fffu);  // digit 0 is never zero
        text = _mm_add_epi8(values, _mm_set1_epi8('0'));
#else
        const std::uint64_t h = digits8(hi) >> 16;  // digits 0..5
        const std::uint64_t l = digits8(lo);        // digits 6..13
        w0 = (h | (l << 48)) + kZeros;
        w1 = (l >> 16) + kZeros;
        kept = l != 0 ? 14 - std::countl_zero(l) / 8 : 6 - (std::countl_zero(h) - 16) / 8;
#endif
    }

    char first() const noexcept {
#if BATTLEFX_SSE2_DIGITS
        return static_cast<char>(_mm_cvtsi128_si32(text));
#else
        return static_cast<char>(w0);
#endif
    }

    // The 16 bytes at out.
    void store(char* out) const noexcept {
#if BATTLEFX_SSE2_DIGITS
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), text);
#else
        store8(out, w0);
        store8(out + 8, w1);
#endif
    }

    // The digits from the second on, 16 bytes at out.
    void storeFromSecond(char* out) const noexcept {
#if BATTLEFX_SSE2_DIGITS
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_srli_si128(text, 1));
#else
        store8(out, (w0 >> 8) | (w1 << 56));
        store8(out + 8, w1 >> 8);
#endif
    }

    // The digits from digit k on (0 < k < 14), 16 bytes at out.
    void storeFrom(char* out, int k) const noexcept {
#if BATTLEFX_SSE2_DIGITS
        const auto w0 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(text));
        const auto w1 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(text, text)));
#endif
        if (k < 8) {
            store8(out, (w0 >> (8 * k)) | (w1 << (64 - 8 * k)));
            store8(out + 8, w1 >> (8 * k));
        } else {
            store8(out, w1 >> (8 * (k - 8)));
            store8(out + 8, 0);
        }
    }
};

// The doubles nearest to 10^0 .. 10^308 (exact up to 10^22).
constexpr double kPow10[] = {1e0,1e1,1e2,1e3,1e4,1e5,1e6,1e7,1e8,1e9,1e10,1e11,1e12,1e13,1e14,1e15,1e16,1e17,1e18,1e19,1e20,1e21,1e22,1e23,1e24,1e25,1e26,1e27,1e28,1e29,1e30,1e31,1e32,1e33,1e34,1e35,1e36,1e37,1e38,1e39,1e40,1e41,1e42,1e43,1e44,1e45,1e46,1e47,1e48,1e49,1e50,1e51,1e52,1e53,1e54,1e55,1e56,1e57,1e58,1e59,1e60,1e61,1e62,1e63,1e64,1e65,1e66,1e67,1e68,1e69,1e70,1e71,1e72,1e73,1e74,1e75,1e76,1e77,1e78,1e79,1e80,1e81,1e82,1e83,1e84,1e85,1e86,1e87,1e88,1e89,1e90,1e91,1e92,1e93,1e94,1e95,1e96,1e97,1e98,1e99,1e100,1e101,1e102,1e103,1e104,1e105,1e106,1e107,1e108,1e109,1e110,1e111,1e112,1e113,1e114,1e115,1e116,1e117,1e118,1e119,1e120,1e121,1e122,1e123,1e124,1e125,1e126,1e127,1e128,1e129,1e130,1e131,1e132,1e133,1e134,1e135,1e136,1e137,1e138,1e139,1e140,1e141,1e142,1e143,1e144,1e145,1e146,1e147,1e148,1e149,1e150,1e151,1e152,1e153,1e154,1e155,1e156,1e157,1e158,1e159,1e160,1e161,1e162,1e163,1e164,1e165,1e166,1e167,1e168,1e169,1e170,1e171,1e172,1e173,1e174,1e175,1e176,1e177,1e178,1e179,1e180,1e181,1e182,1e183,1e184,1e185,1e186,1e187,1e188,1e189,1e190,1e191,1e192,1e193,1e194,1e195,1e196,1e197,1e198,1e199,1e200,1e201,1e202,1e203,1e204,1e205,1e206,1e207,1e208,1e209,1e210,1e211,1e212,1e213,1e214,1e215,1e216,1e217,1e218,1e219,1e220,1e221,1e222,1e223,1e224,1e225,1e226,1e227,1e228,1e229,1e230,1e231,1e232,1e233,1e234,1e235,1e236,1e237,1e238,1e239,1e240,1e241,1e242,1e243,1e244,1e245,1e246,1e247,1e248,1e249,1e250,1e251,1e252,1e253,1e254,1e255,1e256,1e257,1e258,1e259,1e260,1e261,1e262,1e263,1e264,1e265,1e266,1e267,1e268,1e269,1e270,1e271,1e272,1e273,1e274,1e275,1e276,1e277,1e278,1e279,1e280,1e281,1e282,1e283,1e284,1e285,1e286,1e287,1e288,1e289,1e290,1e291,1e292,1e293,1e294,1e295,1e296,1e297,1e298,1e299,1e300,1e301,1e302,1e303,1e304,1e305,1e306,1e307,1e308};

// The 14-digit integer nearest to `scaled` (the number scaled by 10^shift, exactly so up to
// 10^22), which lies exactly halfway between two: the exact product (or quotient) before its
// rounding says which way, its error found with a fused multiply-add. 0 at an exact tie and where
// the power of ten is not exact, to leave the number to the exact formatter.
[[gnu::noinline]] std::uint64_t roundHalfway(double a, double scaled, int shift) noexcept {
    if (shift < -22 || shift > 22) return 0;
    const double power = kPow10[shift >= 0 ? shift : -shift];
    // The exact value less the scaled one has the sign of `error`.
    const double error = shift >= 0 ? std::fma(a, power, -scaled) : std::fma(-scaled, power, a);
    if (error == 0) return 0;
    return static_cast<std::uint64_t>(std::floor(scaled)) + (error > 0);
}

// The text of a number that is not whole below 10^14, as the general notation with 14
// significant digits writes it, or nullptr to leave it to the exact formatter.
//
// The number is scaled by a power of ten to a 14-digit integer and rounded to the nearest one.
// Up to 10^22 the power is exact, so the scaled number is the exact product (or quotient)
// rounded once, to less than half a unit of its last bit; a half lies on a whole bit (the scaled
// number is below 2^47), so a fraction other than exactly one half rounds as the exact value
// would, and at exactly one half the exact value decides (roundHalfway). Beyond 10^22 the power's
// own rounding adds as much again, so the scaled number is off by less than 0.023; its rounding
// is then the right one unless the fraction lies within 0.03 of a half. This gives up there, at
// an exact tie, at very small magnitudes, on infinities and NaN, and when the power of ten was
// misjudged.
//
// Where the shortest digits of a number are 14 or fewer, they are what this gives: the 14-digit
// rounding of such a number is its shortest form padded with zeros.
//
// Whole words are stored past the end of the text (what lies there is overwritten by what
// follows, or left past the end); at most 32 bytes from `out` are touched.
[[gnu::noinline]] char* formatNumber14(char* out, double d) noexcept {
    const double a = std::abs(d);
    if (!(a >= 1e-290)) return nullptr;
    // The decimal exponent x, 10^x <= a < 10^(x+1): floor(e2 * log10(2)), or one more, found
    // when the scaled number comes out at 10^14 or more (exactly then, with an exact power).
    const int e2 = static_cast<int>(std::bit_cast<std::uint64_t>(a) >> 52) - 1023;
    int x = (e2 * 78913) >> 18;
    int shift = 13 - x;  // -295 .. 303
    auto scale = [&] { return shift >= 0 ? a * kPow10[shift] : a / kPow10[-shift]; };
    double scaled = scale();
    if (scaled >= 1e14) [[unlikely]] {
        ++x;
        --shift;
        scaled = scale();
    }
    // Adding 2^52 rounds to the nearest integer (halves to even), the integer in the low bits.
    constexpr double kTwo52 = 0x1p52;
    const double rounded = scaled + kTwo52;
    std::uint64_t q = std::bit_cast<std::uint64_t>(rounded) - std::bit_cast<std::uint64_t>(kTwo52);
    const double fraction = std::abs(scaled - (rounded - kTwo52));  // 0 .. 0.5
    if (fraction > 0.47) [[unlikely]] {
        if (fraction == 0.5) {
            q = roundHalfway(a, scaled, shift);
        } else if (shift < -22 || shift > 22) {
            return nullptr;
        }
    }
    // Outside 10^13 .. 10^14: misjudged, given up, or rounded up to the next power of ten.
    if (q - 10000000000000ull >= 90000000000000ull) [[unlikely]] return nullptr;
    const Digits14 digits(q);
    const int kept = digits.kept;
    char* p = out;
    *p = '-';
    p += d < 0;
    if (x >= 0) {
        if (x < 14) {
            const int whole = x + 1;  // digits before the point
            digits.store(p);
            if (kept <= whole) return p + whole;
            p[whole] = '.';
            digits.storeFrom(p + whole + 1, whole);
            return p + kept + 1;
        }
    } else if (x >= -4) {
        store8(p, 0x3030303030302e30ull);  // "0.000000"
        p += 1 - x;
        digits.store(p);
        return p + kept;
    }
    p[0] = digits.first();
    p[1] = '.';
    digits.storeFromSecond(p + 2);
    p += kept > 1 ? kept + 1 : 1;
    p[0] = 'e';
    p[1] = x < 0 ? '-' : '+';
    const auto ax = static_cast<std::uint32_t>(x < 0 ? -x : x);  // 5 .. 308
    if (ax >= 100) {
        const std::uint32_t h = ax * 5243 >> 19, r = ax - h * 100, t = r * 103 >> 10;
        const std::uint32_t w = (h + '0') | ((t + '0') << 8) | ((r - t * 10 + '0') << 16);
        std::memcpy(p + 2, &w, 4);
        return p + 5;
    }
    const std::uint32_t t = ax * 103 >> 10;
    const std::uint32_t w = (t + '0') | ((ax - t * 10 + '0') << 8);
    std::memcpy(p + 2, &w, 4);
    return p + 4;
}

// Writes into the thread's buffer through a raw cursor; the buffer doubles when it runs out.
class Writer {
 public:
    Writer(const Value& root, WriteBuffer& buffer) : root_(root), buffer_(buffer) {
        if (buffer_.capacity < 256) grow(256);
        p_ = buffer_.data;
        end_ = p_ + buffer_.capacity;
    }

    std::string_view text() const noexcept {
        return {buffer_.data, static_cast<std::size_t>(p_ - buffer_.data)};
    }

    // Reads the words of each value in place: the writer visits every value of the tree.
    void write(const Value& v) {
        if (bounded(v)) {
            room(kBoundedText);
            p_ = writeBounded(p_, v);
            return;
        }
        switch (ValueAccess::tag(v)) {
            case Tag::HeapString:
            case Tag::ArenaString: writeString(ValueAccess::string(v)); break;
            case Tag::Table: writeTable(v); break;
            default:
                throw ValueTextError("can not serialize a " + std::string(v.kindName()) + " type.");
        }
    }

 private:
    using ValueAccess = detail::ValueAccess;

    // The longest text of a number, a boolean or a small string (every byte escaped as "\000").
    static constexpr std::size_t kBoundedText = 2 + 4 * detail::kSmallCapacity;
    static_assert(kBoundedText >= 32);

    // A number, a boolean or a small string: a value whose text is at most kBoundedText bytes.
    static bool bounded(const Value& v) noexcept {
        const Tag tag = ValueAccess::tag(v);
        return tag == Tag::Number || tag == Tag::Boolean || tag == Tag::SmallString;
    }

    // The text of a bounded value at p, with room for it already made; returns the end. The
    // pieces of an entry pass the cursor from one to the next and store it once at the end.
    static char* writeBounded(char* p, const Value& v) {
        switch (ValueAccess::tag(v)) {
            case Tag::Number: return writeNumber(p, ValueAccess::number(v));
            case Tag::Boolean:
                if (ValueAccess::boolean(v)) {
                    std::memcpy(p, "true", 4);
                    return p + 4;
                }
                std::memcpy(p, "false", 5);
                return p + 5;
            default: return writeSmallString(p, v);
        }
    }

    void room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
    }
    [[gnu::noinline]] void grow(std::size_t n) {
        const std::size_t used = buffer_.data ? static_cast<std::size_t>(p_ - buffer_.data) : 0;
        const std::size_t capacity = std::max(buffer_.capacity * 2, used + n);
        auto* bigger = static_cast<char*>(std::malloc(capacity));
        if (!bigger) throw std::bad_alloc();
        if (used > 0) std::memcpy(bigger, buffer_.data, used);
        std::free(buffer_.data);
        buffer_.data = bigger;
        buffer_.capacity = capacity;
        p_ = bigger + used;
        end_ = bigger + capacity;
    }

    // With room for 32 bytes made.
    static char* writeNumber(char* p, double d) {
        // Whole numbers of up to 14 digits print as integers under the 14-digit rule.
        if (std::abs(d) < 1e14) {
            const auto i = static_cast<std::int64_t>(d);
            if (static_cast<double>(i) == d) {
                *p = '-';
                p += std::signbit(d);  // negative, or negative zero
                const auto u = static_cast<std::uint64_t>(i < 0 ? -i : i);
                if (u < 10) {  // counts, flags and the first keys of arrays
                    *p = static_cast<char>('0' + u);
                    return p + 1;
                }
                if (u < 100000000) return writeUpTo8(p, static_cast<std::uint32_t>(u));
                const auto hi = static_cast<std::uint32_t>(u / 100000000);  // below 10^6
                p = writeUpTo8(p, hi);
                store8(p, digits8(static_cast<std::uint32_t>(u - std::uint64_t{hi} * 100000000)) + kZeros);
                return p + 8;
            }
        }
        if (char* const fast = formatNumber14(p, d)) return fast;
        return writeOtherNumber(p, d);
    }

    [[gnu::noinline]] static char* writeOtherNumber(char* p, double d) {
        if (std::isnan(d)) throw ValueTextError("can not serialize a nan number.");
        if (std::isinf(d)) {
            const std::string_view t = d > 0 ? "1e+999" : "-1e+999";
            std::memcpy(p, t.data(), t.size());
            return p + t.size();
        }
        return std::to_chars(p, p + 32, d, std::chars_format::general, 14).ptr;
    }

    // Writes the escape of byte c at p (c one of kEscaped) and returns the end.
    static char* escape(char* p, char c) noexcept {
        *p++ = '\\';
        switch (c) {
            case '\r': *p++ = 'r'; break;
            case '\0':
                std::memcpy(p, "000", 3);
                p += 3;
                break;
            default: *p++ = c; break;  // " \ and the line feed follow the backslash as they are
        }
        return p;
    }

#if defined(__SSE2__)
    // Which of the 16 bytes at p need an escape, one bit each.
    static unsigned escapeMask(const char* p) noexcept {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                         _mm_cmpeq_epi8(v, _mm_setzero_si128())));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    }
#endif

    // A string held in the value itself, with room made: its bytes are the first of the value's
    // 16, so one look at all 16 finds whether any needs an escape, and when none does they go
    // out in one copy (the bytes past the string are overwritten by the closing quote and after).
    static char* writeSmallString(char* p, const Value& v) {
        const std::string_view s(reinterpret_cast<const char*>(&v), (ValueAccess::word1(v) >> 48) & 0xff);
#if defined(__SSE2__)
        const unsigned used = (1u << s.size()) - 1;
        if ((escapeMask(s.data()) & used) == 0) {
            p[0] = '"';
            std::memcpy(p + 1, s.data(), 16);
            p[1 + s.size()] = '"';
            return p + 2 + s.size();
        }
#endif
        return writeBytes(p, s);
    }

    // Quote, bytes with escapes, quote; room for every byte escaped must be there.
    static char* writeBytes(char* p, std::string_view s) noexcept {
        *p++ = '"';
        const char* q = s.data();
        const char* const end = q + s.size();
#if defined(__SSE2__)
        // Sixteen bytes at a time while none needs an escape.
        while (end - q >= 16) {
            const unsigned mask = escapeMask(q);
            if (mask == 0) {
                std::memcpy(p, q, 16);
                p += 16;
                q += 16;
                continue;
            }
            const int plain = std::countr_zero(mask);
            std::memcpy(p, q, 16);
            p = escape(p + plain, q[plain]);
            q += plain + 1;
        }
#endif
        for (; q != end; ++q) {
            if (!kEscaped[static_cast<unsigned char>(*q)]) {
                *p++ = *q;
                continue;
            }
            p = escape(p, *q);
        }
        *p++ = '"';
        return p;
    }

    void writeString(std::string_view s) {
        // Room for every byte escaped at its longest ("\000"), and for whole 16-byte copies.
        room(s.size() * 4 + 18);
        p_ = writeBytes(p_, s);
    }

    // An entry of a bounded key and value is written after one check of the room.
    void writeEntry(const Entry& e) {
        if (bounded(e.key) && bounded(e.value)) {
            room(2 * kBoundedText + 5);
            char* p = p_;
            *p++ = '[';
            p = writeBounded(p, e.key);
            std::memcpy(p, "]=", 2);
            p = writeBounded(p + 2, e.value);
            std::memcpy(p, ",\n", 2);
            p_ = p + 2;
            return;
        }
        room(1);
        *p_++ = '[';
        write(e.key);
        room(2);
        std::memcpy(p_, "]=", 2);
        p_ += 2;
        write(e.value);
        room(2);
        std::memcpy(p_, ",\n", 2);
        p_ += 2;
    }

    [[gnu::noinline]] void writeTable(const Value& t) {
        const void* id = t.identity();
        for (int i = 0; i < depth_; ++i)
            if (open_[i] == id) throw ValueTextError("can not serialize a cyclic table.");
        if (depth_ == kMaxValueTextNesting) {
            if (hasCycle(root_)) throw ValueTextError("can not serialize a cyclic table.");
            throw ValueTextError("can not serialize a table nested deeper than " +
                                 std::to_string(kMaxValueTextNesting) + " levels.");
        }
        open_[depth_++] = id;
        room(2);
        std::memcpy(p_, "{\n", 2);
        p_ += 2;
        for (const Entry& e : t.entries()) writeEntry(e);
        for (const Entry& e : t.prototypeEntries())
            if (!t.get(e.key)) writeEntry(e);
        room(1);
        *p_++ = '}';
        --depth_;
    }

    const Value& root_;
    WriteBuffer& buffer_;
    char* p_;
    char* end_;
    const void* open_[kMaxValueTextNesting];  // the tables being written, outermost first
    int depth_ = 0;
};

// ---- reading ------------------------------------------------------------------------------------

constexpr double kExactPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }

// A decimal number the fast path can not take exactly: the long way, through the C library in
// the "C" locale (std::from_chars first; it reports what is out of range without a value).
[[gnu::noinline]] double slowNumber(const char* begin, const char* end, bool negative) {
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
const char* stringStop(const char* p, const char* end) noexcept {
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

using detail::DocumentBuilder;
using detail::RawEntry;
using detail::RawValue;

// What a step of the reader gives when the text is no value there: a word no value has.
constexpr RawValue kNoValue{0, ~std::uint64_t{0}};
bool failed(RawValue v) noexcept { return v.w1 == kNoValue.w1; }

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
    if (n > static_cast<int>(detail::kSmallCapacity) || (escapeOrControlMask(v) & ((1u << n) - 1)) != 0) return nullptr;
    // The bytes of the string and zeros after them, as the small string's words hold them.
    alignas(16) static constexpr unsigned char kKeep[32] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                            0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    const __m128i bytes = _mm_and_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - n)));
    out.w0 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes));
    out.w1 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes))) |
             (std::uint64_t(n) << 48) | detail::tagWord(Tag::SmallString);
    return p + n + 2;
#else
    const char* q = stringStop(p + 1, p + 17);
    const auto n = static_cast<std::size_t>(q - (p + 1));
    if (n > detail::kSmallCapacity || *q != '"') return nullptr;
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

// Reads one document. Every step returns the raw words of what it read (kNoValue when the text
// is no value there), so that they stay in registers; the strings and tables among them are
// parts of the builder's block and need no letting go of when the reader gives up.
//
// It reads in one pass. A reader in two stages, a SIMD index of the structure 64 bytes at a time
// and then a walk of the index that built the same document, was slower on the benchmark's
// corpora: the index alone took about half as long as simdjson's whole parse of the battle
// records, and the walk alone about as long as this reader's whole read.
class Reader {
 public:
    Reader(const char* begin, const char* end, Scratch& scratch, DocumentBuilder& builder)
        : p_(begin), end_(end), scratch_(scratch), builder_(builder) {
        builder_.watch(&p_, begin, end);
    }
    ~Reader() { builder_.watch(nullptr, nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Exactly one value, white space around it allowed.
    RawValue readAll() {
        skipSpace();
        const RawValue v = value();
        if (failed(v)) return v;
        skipSpace();
        return p_ == end_ ? v : kNoValue;
    }

 private:
    [[gnu::always_inline]] void skipSpace() noexcept {
        while (p_ != end_ && kSpace[static_cast<unsigned char>(*p_)]) ++p_;
    }

    [[gnu::always_inline]] RawValue value() {
        if (p_ == end_) return kNoValue;
        switch (*p_) {
            case '{': return table();
            case '"': return string();
            case 't': return word("true", true);
            case 'f': return word("false", false);
            default: return number();
        }
    }

    RawValue word(std::string_view w, bool b) noexcept {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0)
            return kNoValue;
        p_ += w.size();
        return DocumentBuilder::boolean(b);
    }

    // A number as the writer makes it, with room to read: an optional minus, at most 19 digits
    // in all with perhaps a point among them, no exponent, and a mantissa of at most 2^53 (an
    // exact double), so that one division rounds correctly. kNoValue, having read nothing, for
    // anything else.
    [[gnu::always_inline]] RawValue plainNumber() noexcept {
        const char* p = p_;
        const bool negative = *p == '-';
        p += negative;
        std::uint64_t m = 0;
        int n = 0;
        for (; n < 19 && isDigit(p[n]); ++n) m = m * 10 + static_cast<unsigned>(p[n] - '0');
        const int whole = n;
        int fraction = 0;
        if (p[n] == '.') {
            const char* const f = p + n + 1;
            for (; n + fraction < 19 && isDigit(f[fraction]); ++fraction)
                m = m * 10 + static_cast<unsigned>(f[fraction] - '0');
            p = f + fraction;
        } else {
            p += n;
        }
        const char next = *p;
        if (whole + fraction == 0 || isDigit(next) || next == 'e' || next == 'E' || m > (std::uint64_t{1} << 53))
            return kNoValue;
        double d = static_cast<double>(m);
        if (fraction > 0) d /= kExactPowersOf10[fraction];
        p_ = p;
        return DocumentBuilder::number(negative ? -d : d);
    }

    // [+-] digits [. digits] [(e|E) [+-] digits], with a digit before or after the point.
    [[gnu::always_inline]] RawValue number() {
        if (end_ - p_ >= kSlack) {
            const RawValue v = plainNumber();
            if (!failed(v)) return v;
        }
        return generalNumber();
    }

    [[gnu::noinline]] RawValue generalNumber() {
        const char* p = p_;
        bool negative = false;
        if (p != end_ && (*p == '-' || *p == '+')) negative = *p++ == '-';
        const char* const digits = p;
        std::uint64_t mantissa = 0;
        std::int64_t significant = 0;  // digits in the mantissa from the first non-zero one
        std::int64_t scale = 0;        // the power of ten the mantissa's last digit stands for
        bool any = false;
        for (; p != end_ && isDigit(*p); ++p) {
            any = true;
            if (mantissa != 0 || *p != '0') {
                if (++significant <= 19) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
                else ++scale;
            }
        }
        if (p != end_ && *p == '.') {
            ++p;
            for (; p != end_ && isDigit(*p); ++p) {
                any = true;
                if (mantissa != 0 || *p != '0') {
                    if (++significant <= 19) {
                        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
                        --scale;
                    }
                } else {
                    --scale;
                }
            }
        }
        if (!any) return kNoValue;
        if (p != end_ && (*p == 'e' || *p == 'E')) {
            ++p;
            bool negativeExponent = false;
            if (p != end_ && (*p == '-' || *p == '+')) negativeExponent = *p++ == '-';
            if (p == end_ || !isDigit(*p)) return kNoValue;
            // Held past any scale the digits can make up for (a text is far shorter than 10^15
            // digits), so that a capped exponent never meets the digits' scale halfway.
            std::int64_t exponent = 0;
            for (; p != end_ && isDigit(*p); ++p)
                if (exponent < 1000000000000000) exponent = exponent * 10 + (*p - '0');
            scale += negativeExponent ? -exponent : exponent;
        }
        double d;
        if (mantissa == 0) {
            d = 0.0;
        } else if (significant <= 15 && scale >= -22 && scale <= 22) {
            // Both the mantissa and the power of ten are exact doubles, so one operation rounds
            // correctly.
            d = static_cast<double>(mantissa);
            d = scale < 0 ? d / kExactPowersOf10[-scale] : d * kExactPowersOf10[scale];
        } else {
            d = slowNumber(digits, p, false);
        }
        p_ = p;
        return DocumentBuilder::number(negative ? -d : d);
    }

    [[gnu::always_inline]] RawValue string() {
        const char* const begin = ++p_;
        const char* p = stringStop(begin, end_);
        if (p == end_) return kNoValue;
        if (*p == '"') {  // no escape: the bytes as they stand
            const auto n = static_cast<std::size_t>(p - begin);
            p_ = p + 1;
            if (n <= 14 && end_ - begin >= 16) return DocumentBuilder::shortString(begin, n);
            return builder_.string(std::string_view(begin, n));
        }
        return escapedString(begin, p);
    }

    // The rest of a string that holds escapes, from `p`, the first of them.
    [[gnu::noinline]] RawValue escapedString(const char* begin, const char* p) {
        buffer_.assign(begin, p);
        while (true) {
            if (p == end_) return kNoValue;
            const char c = *p++;
            if (c == '"') break;
            if (c == '\n' || c == '\r') return kNoValue;  // a line break inside a string is escaped
            if (c != '\\') {
                buffer_ += c;
                continue;
            }
            if (p == end_) return kNoValue;
            const char e = *p++;
            switch (e) {
                case '"':
                case '\\':
                case '\n': buffer_ += e; break;
                case 'r': buffer_ += '\r'; break;
                case '\r':
                    // The escaped line feed of a text that went through a CRLF conversion.
                    if (p == end_ || *p != '\n') return kNoValue;
                    ++p;
                    buffer_ += '\n';
                    break;
                default: {
                    if (!isDigit(e)) return kNoValue;
                    int byte = e - '0';
                    for (int i = 1; i < 3 && p != end_ && isDigit(*p); ++i) byte = byte * 10 + (*p++ - '0');
                    if (byte > 255) return kNoValue;
                    buffer_ += static_cast<char>(byte);
                }
            }
        }
        p_ = p;
        return builder_.string(std::string_view(buffer_));
    }

    bool expect(char c) noexcept {
        skipSpace();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    // The key of an entry, from just after its "[" to just before the "]". A key of 1 to 15
    // digits standing alone (as the writer makes the keys of an array) is read in place.
    [[gnu::always_inline]] RawValue key() {
        if (end_ - p_ >= kSlack && isDigit(*p_)) {
            std::uint64_t m = 0;
            int n = 0;
            for (; n < 15 && isDigit(p_[n]); ++n) m = m * 10 + static_cast<unsigned>(p_[n] - '0');
            if (p_[n] == ']') {
                p_ += n;
                return DocumentBuilder::number(static_cast<double>(m));
            }
        }
        if (p_ != end_ && *p_ == '"') return string();
        skipSpace();
        return value();
    }

    // Whether the two bytes at p_ are `pair` (first byte first), when two are left.
    [[gnu::always_inline]] bool at2(const char (&pair)[3]) const noexcept {
        if (end_ - p_ < 2) return false;
        std::uint16_t have, want;
        std::memcpy(&have, p_, 2);
        std::memcpy(&want, pair, 2);
        return have == want;
    }

    // The value of an entry whose key the shortcut took, with kShortcut - 19 bytes left at least.
    [[gnu::always_inline]] RawValue shortcutValue() {
        RawValue v;
        switch (*p_) {
            case '"':
                if (const char* end = shortcutString(p_, v)) {
                    p_ = end;
                    return v;
                }
                return string();
            case '{': return table();
            case 't': return word("true", true);
            case 'f': return word("false", false);
            default:
                if (const char* end = commaNumber(p_, v)) {
                    p_ = end;
                    return v;
                }
                if (const char* end = shortcutNumber(p_, v)) {
                    p_ = end;
                    return v;
                }
                skipSpace();
                return value();
        }
    }

    // "{" then entries "[key]=value" each followed by "," (the last comma may be left out), "}".
    // Each step first tries the exact bytes the writer puts there, then the general form.
    [[gnu::noinline]] RawValue table() {
        ++p_;
        if (++depth_ > kMaxValueTextNesting) return kNoValue;
        if (p_ != end_ && *p_ == '\n') ++p_;  // the writer's line feed after the brace
        const std::size_t base = scratch_.size;
        std::size_t sequence = 0;  // leading entries with the keys 1, 2, ... in order
        KeyCheck keys;
        while (true) {
            RawValue k, v;
            const char* keyAt = p_ + 1;
            bool stringKey = false;
            const char* keyEnds = nullptr;
            if (end_ - p_ >= kShortcut && *p_ == '[') {
                stringKey = *keyAt == '"';
                keyEnds = stringKey ? shortcutString(keyAt, k) : shortcutIndex(keyAt, k);
                if (keyEnds && !keyEnd(keyEnds)) keyEnds = nullptr;
            }
            if (keyEnds) {
                p_ = keyEnds + 2;
                v = shortcutValue();
            } else {
                stringKey = false;
                skipSpace();
                if (p_ == end_) return kNoValue;
                if (*p_ == '}') break;
                if (*p_ != '[') return kNoValue;
                ++p_;
                k = key();
                if (failed(k)) return kNoValue;
                if (at2("]=")) {
                    p_ += 2;
                } else if (!expect(']') || !expect('=')) {
                    return kNoValue;
                }
                if (p_ != end_ && kSpace[static_cast<unsigned char>(*p_)]) skipSpace();
                v = value();
            }
            if (failed(v)) return kNoValue;
            const std::size_t n = scratch_.size - base;
            if (stringKey)  // a small string, as the shortcut found
                keys.addSmallString(k, scratch_.data + base + sequence, scratch_.data + base + n);
            else if (sequence == n && DocumentBuilder::isNumber(k) &&
                DocumentBuilder::asNumber(k) == static_cast<double>(sequence + 1))
                ++sequence;
            else
                keys.add(k, scratch_.data + base + sequence, scratch_.data + base + n, sequence);
            scratch_.push(k, v);
            if (at2(",\n")) {
                p_ += 2;
                if (p_ != end_ && *p_ == '}') break;  // the writer's last entry
                continue;
            }
            skipSpace();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
            } else if (p_ == end_ || *p_ != '}') {
                return kNoValue;
            }
        }
        ++p_;
        --depth_;
        const RawValue t = builder_.table(scratch_.data + base, scratch_.size - base, sequence, !keys.repeated());
        scratch_.size = base;
        return t;
    }

    const char* p_;
    const char* const end_;
    Scratch& scratch_;
    DocumentBuilder& builder_;
    std::string buffer_;
    int depth_ = 0;
};

thread_local Scratch tScratch;

}  // namespace

namespace {

// The text of `value` in the thread's buffer, valid until the next call on the thread.
std::string_view writeText(const Value& value) {
    Writer w(value, tWriteBuffer);
    w.write(value);
    return w.text();
}

// Lets go of a buffer grown past kKeptBuffer once its text has been copied out.
void trimWriteBuffer() noexcept {
    WriteBuffer& buffer = tWriteBuffer;
    if (buffer.capacity > kKeptBuffer) {
        std::free(buffer.data);
        buffer.data = nullptr;
        buffer.capacity = 0;
    }
}

}  // namespace

bool serializeInto(std::string& out, const Value& value) {
    out.clear();
    if (value.isNil()) return false;
    out.assign(writeText(value));
    trimWriteBuffer();
    return true;
}

std::optional<std::string> serialize(const Value& value) {
    if (value.isNil()) return std::nullopt;
    std::string text(writeText(value));
    trimWriteBuffer();
    return text;
}

Value deserialize(std::string_view text) noexcept {
    if (text.empty()) return {};
    Scratch& scratch = tScratch;
    const std::size_t base = scratch.size;
    DocumentBuilder builder(text.size());
    RawValue root = kNoValue;
    try {
        Reader r(text.data(), text.data() + text.size(), scratch, builder);
        root = r.readAll();
    } catch (...) {
        // Only running out of memory gets here; a text that can not be held is no value.
        root = kNoValue;
    }
    // What the tables left open held is part of the block, freed with it.
    scratch.size = base;
    if (failed(root)) return {};
    return builder.document(root);
}

namespace {

// The value text grammar of Reader, step by step with no value built, saying where the text
// first stops being a value.
class Explainer {
 public:
    explicit Explainer(std::string_view text) : begin_(text.data()), p_(begin_), end_(begin_ + text.size()) {}

    std::optional<ValueTextFault> run() {
        if (p_ == end_) return fault(p_, "the text is empty");
        skipSpace();
        if (!value()) return fault_;
        skipSpace();
        if (p_ != end_) return fault(p_, "text after the value");
        return std::nullopt;
    }

 private:
    std::optional<ValueTextFault> fault(const char* at, std::string reason) {
        ValueTextFault f;
        f.offset = static_cast<std::size_t>(at - begin_);
        for (const char* q = begin_; q != at; ++q) {
            if (*q == '\n') {
                ++f.line;
                f.column = 1;
            } else {
                ++f.column;
            }
        }
        f.reason = std::move(reason);
        return f;
    }
    bool fail(const char* at, std::string reason) {
        fault_ = fault(at, std::move(reason));
        return false;
    }
    bool atEnd() const noexcept { return p_ == end_; }
    // "expected X" there, or "expected X, found the end of the text".
    bool expected(std::string_view what) {
        std::string reason = "expected " + std::string(what);
        if (atEnd()) reason += ", found the end of the text";
        return fail(p_, std::move(reason));
    }

    void skipSpace() noexcept {
        while (p_ != end_ && kSpace[static_cast<unsigned char>(*p_)]) ++p_;
    }

    bool value() {
        if (atEnd()) return expected("a value");
        switch (*p_) {
            case '{': return table();
            case '"': return string();
            case 't': return word("true");
            case 'f': return word("false");
            default: return number();
        }
    }

    bool word(std::string_view w) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0)
            return expected("a value");
        p_ += w.size();
        return true;
    }

    bool digits(const char*& q) const noexcept {
        const char* const from = q;
        while (q != end_ && isDigit(*q)) ++q;
        return q != from;
    }

    bool number() {
        const char* q = p_;
        const bool sign = *q == '-' || *q == '+';
        q += sign;
        bool any = digits(q);
        if (q != end_ && *q == '.') {
            ++q;
            any = digits(q) || any;
        }
        if (!any) {
            if (!sign) return expected("a value");
            p_ = q;
            return expected("a digit");
        }
        if (q != end_ && (*q == 'e' || *q == 'E')) {
            ++q;
            if (q != end_ && (*q == '-' || *q == '+')) ++q;
            if (!digits(q)) {
                p_ = q;
                return expected("a digit of the exponent");
            }
        }
        p_ = q;
        return true;
    }

    bool string() {
        ++p_;
        while (true) {
            if (atEnd()) return fail(p_, "the text ends inside a string");
            const char c = *p_;
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c == '\n' || c == '\r')
                return fail(p_, "a line break inside a string (written as a backslash and a line feed, or \\r)");
            if (c != '\\') {
                ++p_;
                continue;
            }
            const char* const escape = p_++;
            if (atEnd()) return fail(p_, "the text ends inside a string");
            const char e = *p_++;
            if (e == '"' || e == '\\' || e == '\n' || e == 'r') continue;
            if (e == '\r') {
                if (!atEnd() && *p_ == '\n') {
                    ++p_;
                    continue;
                }
                return fail(escape, "a backslash and a carriage return with no line feed after it");
            }
            if (!isDigit(e)) return fail(escape, std::string("unknown escape \\") + e);
            int byte = e - '0';
            for (int i = 1; i < 3 && !atEnd() && isDigit(*p_); ++i) byte = byte * 10 + (*p_++ - '0');
            if (byte > 255) return fail(escape, "the escape \\" + std::to_string(byte) + " is beyond a byte (255)");
        }
    }

    bool expect(char c) {
        skipSpace();
        if (atEnd() || *p_ != c) return expected(std::string("'") + c + "'");
        ++p_;
        return true;
    }

    bool table() {
        const char* const open = p_++;
        if (++depth_ > kMaxValueTextNesting)
            return fail(open, "tables nested deeper than " + std::to_string(kMaxValueTextNesting) + " levels");
        while (true) {
            skipSpace();
            if (!atEnd() && *p_ == '}') break;
            if (atEnd() || *p_ != '[') return expected("'[' or '}'");
            ++p_;
            skipSpace();
            if (!value() || !expect(']') || !expect('=')) return false;
            skipSpace();
            if (!value()) return false;
            skipSpace();
            if (!atEnd() && *p_ == ',') {
                ++p_;
            } else if (atEnd() || *p_ != '}') {
                return expected("',' or '}'");
            }
        }
        ++p_;
        --depth_;
        return true;
    }

    const char* const begin_;
    const char* p_;
    const char* const end_;
    int depth_ = 0;
    std::optional<ValueTextFault> fault_;
};

}  // namespace

std::optional<ValueTextFault> explainValueText(std::string_view text) { return Explainer(text).run(); }

Value deserialize(const Value& input) {
    switch (input.kind()) {
        case Value::Kind::Nil: return {};
        case Value::Kind::String: return deserialize(input.asString());
        case Value::Kind::Boolean: return Value(input.asBoolean());
        case Value::Kind::Number: {
            const double d = input.asNumber();
            if (std::isnan(d)) return {};  // NaN has no text to read
            if (std::isinf(d)) return input;
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 14);
            return deserialize(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
        }
        default:
            throw ValueTextError("can not deserialize a " + std::string(input.kindName()) + " type.");
    }
}

}  // namespace battlefx
