#include <battlefx/value_text.hpp>

#include "context/document_builder.hpp"
#include "context/value_layout.hpp"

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

// Writes into the caller's string, through a raw cursor: the string's whole capacity is used
// and doubles when it runs out; `finish` cuts it to the text.
class Writer {
 public:
    Writer(const Value& root, std::string& out) : root_(root), out_(out) {
        out_.resize(std::max<std::size_t>(out_.capacity(), 256));
        p_ = out_.data();
        end_ = p_ + out_.size();
    }

    void finish() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }

    // Reads the words of each value in place: the writer visits every value of the tree.
    void write(const Value& v) {
        using detail::ValueAccess;
        switch (ValueAccess::kind(v)) {
            case Value::Kind::Number: writeNumber(ValueAccess::number(v)); break;
            case Value::Kind::Boolean:
                if (ValueAccess::boolean(v)) put("true", 4);
                else put("false", 5);
                break;
            case Value::Kind::String: writeString(ValueAccess::string(v)); break;
            case Value::Kind::Table: writeTable(v); break;
            default:
                throw ValueTextError("can not serialize a " + std::string(v.kindName()) + " type.");
        }
    }

 private:
    void room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
    }
    void grow(std::size_t n) {
        const std::size_t used = static_cast<std::size_t>(p_ - out_.data());
        out_.resize(std::max(out_.size() * 2, used + n));
        p_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    void put(const char* s, std::size_t n) {
        room(n);
        std::memcpy(p_, s, n);
        p_ += n;
    }
    void put(char c) {
        room(1);
        *p_++ = c;
    }

    void writeNumber(double d) {
        room(32);
        // Whole numbers of up to 14 digits print as integers under the 14-digit rule.
        if (d == std::trunc(d) && std::abs(d) < 1e14) {
            if (d == 0 && std::signbit(d)) *p_++ = '-';
            p_ = std::to_chars(p_, end_, static_cast<std::int64_t>(d)).ptr;
            return;
        }
        if (std::isnan(d)) throw ValueTextError("can not serialize a nan number.");
        if (std::isinf(d)) {
            put(d > 0 ? "1e+999" : "-1e+999", d > 0 ? 6 : 7);
            return;
        }
        char* const fast = fixed14(p_, d);
        p_ = fast ? fast : std::to_chars(p_, end_, d, std::chars_format::general, 14).ptr;
    }

    // The 14-digit text of a number that is not whole, in fixed notation (1e-4 <= |d| < 1e14,
    // where the general notation is fixed), without the general formatter: the number scaled to
    // a 14-digit integer. The scaling rounds once, by at most 0.012 of a unit of the last digit,
    // so the integer is the correctly rounded one unless the scaled number lies that close to a
    // half; then (and outside the range) this gives up, returning nullptr.
    static char* fixed14(char* out, double d) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                            1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
        const double a = std::abs(d);
        if (!(a >= 1e-4 && a < 1e14)) return nullptr;
        int e = 0;  // a in [10^e, 10^(e+1)), e in -4..13
        if (a >= 1) {
            while (e < 13 && a >= kPow10[e + 1]) ++e;
        } else {
            e = -1;
            while (e > -4 && a * kPow10[-e] < 1) --e;
        }
        const int shift = 13 - e;  // 0..17
        const double scaled = a * kPow10[shift];
        double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::abs(fraction - 0.5) < 0.02) return nullptr;
        if (fraction > 0.5) whole += 1;
        auto q = static_cast<std::uint64_t>(whole);
        if (q >= 100000000000000ull) {  // rounded up to the next power of ten
            q /= 10;
            ++e;
            if (e > 13) return nullptr;
        }
        if (q < 10000000000000ull) return nullptr;  // the magnitude was misjudged
        char digits[14];
        for (int i = 13; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + q % 10);
            q /= 10;
        }
        int last = 13;  // the last digit kept: trailing zeros of the fraction go
        while (last > 0 && digits[last] == '0' && last > e) --last;
        char* p = out;
        if (d < 0) *p++ = '-';
        if (e >= 0) {
            std::memcpy(p, digits, static_cast<std::size_t>(e) + 1);
            p += e + 1;
            if (last > e) {
                *p++ = '.';
                std::memcpy(p, digits + e + 1, static_cast<std::size_t>(last - e));
                p += last - e;
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            for (int i = -1; i > e; --i) *p++ = '0';
            std::memcpy(p, digits, static_cast<std::size_t>(last) + 1);
            p += last + 1;
        }
        return p;
    }

    void writeString(std::string_view s) {
        // Room for every byte escaped at its longest ("\000").
        room(s.size() * 4 + 2);
        char* p = p_;
        *p++ = '"';
        for (const char c : s) {
            if (!kEscaped[static_cast<unsigned char>(c)]) {
                *p++ = c;
                continue;
            }
            *p++ = '\\';
            switch (c) {
                case '\r': *p++ = 'r'; break;
                case '\0':
                    std::memcpy(p, "000", 3);
                    p += 3;
                    break;
                default: *p++ = c; break;  // " \ and the line feed follow the backslash as they are
            }
        }
        *p++ = '"';
        p_ = p;
    }

    void writeEntry(const Entry& e) {
        put('[');
        write(e.key);
        put("]=", 2);
        write(e.value);
        put(",\n", 2);
    }

    void writeTable(const Value& t) {
        const void* id = t.identity();
        for (int i = 0; i < depth_; ++i)
            if (open_[i] == id) throw ValueTextError("can not serialize a cyclic table.");
        if (depth_ == kMaxValueTextNesting) {
            if (hasCycle(root_)) throw ValueTextError("can not serialize a cyclic table.");
            throw ValueTextError("can not serialize a table nested deeper than " +
                                 std::to_string(kMaxValueTextNesting) + " levels.");
        }
        open_[depth_++] = id;
        put("{\n", 2);
        for (const Entry& e : t.entries()) writeEntry(e);
        for (const Entry& e : t.prototypeEntries())
            if (!t.get(e.key)) writeEntry(e);
        put('}');
        --depth_;
    }

    const Value& root_;
    std::string& out_;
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

// Bytes that the reader may look at past the start of a token, unchecked, when at least this
// many are left: the layout that the writer makes is read on that footing, everything else
// (and the last bytes of a text) with a check at every byte.
constexpr std::ptrdiff_t kSlack = 32;

// Reads one document. Every step returns the raw words of what it read (kNoValue when the text
// is no value there), so that they stay in registers; the strings and tables among them are
// parts of the builder's block and need no letting go of when the reader gives up.
class Reader {
 public:
    Reader(const char* begin, const char* end, Scratch& scratch, DocumentBuilder& builder)
        : p_(begin), end_(end), scratch_(scratch), builder_(builder) {}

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
        skipSpace();
        return value();
    }

    // "{" then entries "[key]=value" each followed by "," (the last comma may be left out), "}".
    // Each step first tries the exact bytes the writer puts there, then the general form.
    [[gnu::noinline]] RawValue table() {
        ++p_;
        if (++depth_ > kMaxValueTextNesting) return kNoValue;
        const std::size_t base = scratch_.size;
        std::size_t sequence = 0;  // leading entries with the keys 1, 2, ... in order
        while (true) {
            skipSpace();
            if (p_ == end_) return kNoValue;
            if (*p_ == '}') break;
            if (*p_ != '[') return kNoValue;
            ++p_;
            const RawValue k = key();
            if (failed(k)) return kNoValue;
            if (end_ - p_ >= 2 && p_[0] == ']' && p_[1] == '=') {
                p_ += 2;
            } else if (!expect(']') || !expect('=')) {
                return kNoValue;
            }
            if (p_ != end_ && kSpace[static_cast<unsigned char>(*p_)]) skipSpace();
            const RawValue v = value();
            if (failed(v)) return kNoValue;
            if (sequence == scratch_.size - base && DocumentBuilder::isNumber(k) &&
                DocumentBuilder::asNumber(k) == static_cast<double>(sequence + 1))
                ++sequence;
            scratch_.push(k, v);
            if (end_ - p_ >= 2 && p_[0] == ',' && p_[1] == '\n') {
                p_ += 2;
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
        const RawValue t = builder_.table(scratch_.data + base, scratch_.size - base, sequence);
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

// The text of the last serialize on this thread, kept for its capacity: writing into a buffer that
// is already there, and then copying the text out once at its exact size, is cheaper than
// growing a fresh one. A buffer grown past kKeptBuffer is let go of.
thread_local std::string tWriteBuffer;
constexpr std::size_t kKeptBuffer = 8 << 20;

}  // namespace

bool serializeInto(std::string& out, const Value& value) {
    out.clear();
    if (value.isNil()) return false;
    try {
        Writer w(value, out);
        w.write(value);
        w.finish();
    } catch (...) {
        out.clear();
        throw;
    }
    return true;
}

std::optional<std::string> serialize(const Value& value) {
    if (value.isNil()) return std::nullopt;
    std::string& buffer = tWriteBuffer;
    serializeInto(buffer, value);
    std::string text(buffer);
    if (buffer.capacity() > kKeptBuffer) std::string().swap(buffer);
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
