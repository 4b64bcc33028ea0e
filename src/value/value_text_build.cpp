// Stage two of the two-stage reader: the document, built from the index of stage one.
//
// It takes the positions of the index one after the other, as the grammar expects them: a value
// where a value goes, then "]" and "=" after a key, "," or "}" after an entry's value. Between two
// positions there is only white space, or the rest of a token whose first byte was a position, or
// the plain bytes of a string, so that nothing else needs a look: a number or a word has to take
// its token whole (the byte after it ends a token), and the text must be used up when the index
// is. What it builds, it builds as the one-pass reader does, with the same shortcuts for the
// writer's layout and the same builder, which takes a table's entries in one copy.
#include "value/value_text_read.hpp"

#include <battlefx/value_text.hpp>

#include <limits>

namespace battlefx::detail {

namespace {

// The bytes that end a token: white space, structure and quotes.
constexpr auto kEndsToken = [] {
    std::array<bool, 256> e{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '{', '}', '[', ']', '=', ',', '"'}) e[c] = true;
    return e;
}();

// Bytes that the number shortcuts may read from a number's first byte.
constexpr std::ptrdiff_t kNumberSlack = 48;

class IndexWalker {
 public:
    IndexWalker(std::string_view text, const TextIndex& index, Scratch& scratch, DocumentBuilder& builder)
        : text_(text.data()),
          end_(text.data() + text.size()),
          next_(index.positions),
          last_(index.positions + index.size),
          scratch_(scratch),
          builder_(builder) {
        builder_.watch(&cursor_, text_, end_);
    }
    ~IndexWalker() { builder_.watch(nullptr, nullptr, nullptr); }
    IndexWalker(const IndexWalker&) = delete;
    IndexWalker& operator=(const IndexWalker&) = delete;

    // Exactly one value, white space around it allowed.
    RawValue readAll() {
        if (next_ == last_) return kNoValue;
        const RawValue v = value(take());
        return next_ == last_ ? v : kNoValue;
    }

 private:
    // The next position's byte; the index must not be used up.
    const char* take() noexcept {
        cursor_ = text_ + *next_++;
        return cursor_;
    }
    // Whether a token that ends just before p was taken whole.
    bool tokenEnds(const char* p) const noexcept { return p == end_ || kEndsToken[static_cast<unsigned char>(*p)]; }

    [[gnu::always_inline]] RawValue value(const char* p) {
        switch (*p) {
            case '{': return table();
            case '"': return string(p);
            case 't': return word(p, "true", true);
            case 'f': return word(p, "false", false);
            default: return number(p);
        }
    }

    RawValue word(const char* p, std::string_view w, bool b) const noexcept {
        if (static_cast<std::size_t>(end_ - p) < w.size() || std::memcmp(p, w.data(), w.size()) != 0) return kNoValue;
        return tokenEnds(p + w.size()) ? DocumentBuilder::boolean(b) : kNoValue;
    }

    [[gnu::always_inline]] RawValue number(const char* p) {
        RawValue v;
        const char* end = nullptr;
        if (end_ - p >= kNumberSlack) {
            end = commaNumber(p, v);
            if (!end) end = shortcutNumber(p, v);
        }
        if (!end) end = readNumber(p, end_, v);
        return end && tokenEnds(end) ? v : kNoValue;
    }

    // From the opening quote at p. The next position is the closing quote of a string of plain
    // bytes; otherwise it is the string's first escape or line break, which the long way reads.
    [[gnu::always_inline]] RawValue string(const char* p) {
        if (next_ == last_) return kNoValue;
        const char* const begin = p + 1;
        const char* const stop = text_ + *next_;
        if (*stop == '"') {
            ++next_;
            const auto n = static_cast<std::size_t>(stop - begin);
            if (n <= kSmallCapacity && end_ - begin >= 16) return DocumentBuilder::shortString(begin, n);
            return builder_.string(std::string_view(begin, n));
        }
        return escapedString(begin, stop);
    }

    [[gnu::noinline]] RawValue escapedString(const char* begin, const char* stop) {
        const char* const end = readEscapedString(begin, stop, end_, buffer_);
        if (!end) return kNoValue;
        while (next_ != last_ && text_ + *next_ < end) ++next_;  // the string's escapes and quote
        return builder_.string(std::string_view(buffer_));
    }

    // The key of an entry from its first byte p; a string of up to 14 plain bytes or a number of
    // up to 15 digits followed by "]" taken by the shortcuts. `smallString` says the former.
    [[gnu::always_inline]] RawValue key(const char* p, bool& smallString) {
        RawValue k;
        if (end_ - p >= kShortcut) {
            if (*p == '"') {
                if (shortcutString(p, k)) {
                    ++next_;  // its closing quote
                    smallString = true;
                    return k;
                }
            } else if (shortcutIndex(p, k)) {
                return k;
            }
        }
        return value(p);
    }

    // "{" then entries "[key]=value" each followed by "," (the last comma may be left out), "}".
    [[gnu::noinline]] RawValue table() {
        if (++depth_ > kMaxValueTextNesting) return kNoValue;
        const std::size_t base = scratch_.size;
        std::size_t sequence = 0;  // leading entries with the keys 1, 2, ... in order
        KeyCheck keys;
        while (true) {
            if (next_ == last_) return kNoValue;
            const char* p = take();
            if (*p == '}') break;
            if (*p != '[' || next_ == last_) return kNoValue;
            bool smallString = false;
            const RawValue k = key(take(), smallString);
            if (failed(k)) return kNoValue;
            // "]", "=" and a value's first byte.
            if (last_ - next_ < 3 || text_[next_[0]] != ']' || text_[next_[1]] != '=') return kNoValue;
            next_ += 2;
            const RawValue v = value(take());
            if (failed(v)) return kNoValue;
            const std::size_t n = scratch_.size - base;
            if (smallString)
                keys.addSmallString(k, scratch_.data + base + sequence, scratch_.data + base + n);
            else if (sequence == n && DocumentBuilder::isNumber(k) &&
                     DocumentBuilder::asNumber(k) == static_cast<double>(sequence + 1))
                ++sequence;
            else
                keys.add(k, scratch_.data + base + sequence, scratch_.data + base + n, sequence);
            scratch_.push(k, v);
            if (next_ == last_) return kNoValue;
            const char c = *take();
            if (c == '}') break;
            if (c != ',') return kNoValue;
        }
        --depth_;
        const RawValue t = builder_.table(scratch_.data + base, scratch_.size - base, sequence, !keys.repeated());
        scratch_.size = base;
        return t;
    }

    const char* const text_;
    const char* const end_;
    const std::uint32_t* next_;
    const std::uint32_t* const last_;
    const char* cursor_ = nullptr;  // the last position taken, for the builder's sizing
    Scratch& scratch_;
    DocumentBuilder& builder_;
    std::string buffer_;
    int depth_ = 0;
};

// The index of the thread, kept between calls for its capacity up to kKeptIndex positions.
thread_local TextIndex tIndex;
constexpr std::size_t kKeptIndex = std::size_t{2} << 20;

void trimIndex() noexcept {
    if (tIndex.capacity > kKeptIndex) {
        std::free(tIndex.positions);
        tIndex.positions = nullptr;
        tIndex.capacity = 0;
    }
}

}  // namespace

Value readTwoStage(std::string_view text, IndexKernel kernel) noexcept {
    if (text.empty()) return {};
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return readOnePass(text);
    Scratch& scratch = threadScratch();
    const std::size_t base = scratch.size;
    DocumentBuilder builder(text.size());
    RawValue root = kNoValue;
    try {
        if (indexText(kernel, text, tIndex)) {
            IndexWalker walker(text, tIndex, scratch, builder);
            root = walker.readAll();
        }
    } catch (...) {
        // Only running out of memory gets here; a text that can not be held is no value.
        root = kNoValue;
    }
    trimIndex();
    // What the tables left open held is part of the block, freed with it.
    scratch.size = base;
    if (failed(root)) return {};
    return builder.document(root);
}

}  // namespace battlefx::detail
