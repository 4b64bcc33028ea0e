// The builder of the documents that the value text reader makes: their strings and tables in one
// block of memory that they share (see Value). Private to the library.
#pragma once

#include "value/value_layout.hpp"

#include <battlefx/value.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace battlefx::detail {

/// The two words of a value, as a reader of whole documents passes them around (in registers)
/// before they become a Value.
struct RawValue {
    std::uint64_t w0;
    std::uint64_t w1;
};
/// An entry of two raw values; laid out as Entry is.
struct RawEntry {
    RawValue key;
    RawValue value;
};
static_assert(sizeof(RawEntry) == sizeof(Entry));

/// Makes the strings and tables of one document in a single block of memory. For readers of
/// whole documents, which build every table bottom-up from its complete list of entries.
///
/// What it makes comes as raw values that hold no count of the block: they are parts of the
/// block, which the builder keeps alive until it goes. `document` turns the one raw value that
/// the reader keeps into a Value; everything else it made is freed with the block once that
/// value (and whatever refers into the block) is gone. A raw value is never destroyed, so a
/// reader that gives up simply forgets what it made.
class DocumentBuilder {
 public:
    /// `textSize` sizes the first piece of the block; nothing is allocated until it is needed.
    explicit DocumentBuilder(std::size_t textSize) noexcept : textSize_(textSize) {}
    ~DocumentBuilder();
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    static RawValue number(double d) noexcept { return {std::bit_cast<std::uint64_t>(d), tagWord(Tag::Number)}; }
    static RawValue boolean(bool b) noexcept { return {b ? 1u : 0u, tagWord(Tag::Boolean)}; }
    /// A string of `bytes`.
    RawValue string(std::string_view bytes);
    /// A string of the `n` bytes at `p`, n at most 14, where 16 bytes from `p` may be read:
    /// two whole-word loads, without branching on the length.
    static RawValue shortString(const char* p, std::size_t n) noexcept {
        std::uint64_t lo, hi;
        std::memcpy(&lo, p, 8);
        std::memcpy(&hi, p + 8, 8);
        const unsigned loBits = n >= 8 ? 64 : static_cast<unsigned>(8 * n);
        const unsigned hiBits = n > 8 ? static_cast<unsigned>(8 * (n - 8)) : 0;
        lo &= loBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << loBits) - 1;
        hi &= (std::uint64_t{1} << hiBits) - 1;  // hiBits is at most 48
        return {lo, hi | (std::uint64_t{n} << 48) | tagWord(Tag::SmallString)};
    }
    static bool isNumber(RawValue v) noexcept { return v.w1 == tagWord(Tag::Number); }
    static double asNumber(RawValue v) noexcept { return std::bit_cast<double>(v.w0); }

    /// A table of the `count` entries at `entries` (copied word for word; the caller's copies are
    /// then dead), as if set one after the other: a repeated key keeps its first place and
    /// takes the later value. The first `sequence` entries must have the keys 1, 2, ... in
    /// order. Every key must be valid (neither absent nor NaN) and every value present, and
    /// every string and table among them made by this builder.
    ///
    /// `distinct` says that the caller has made sure that no key is given twice (and so that no
    /// key after the sequence is one of 1..sequence): the entries are then taken in one copy,
    /// without a look at any key. When false, each key is looked at, as `Table::set` would.
    RawValue table(const RawEntry* entries, std::size_t count, std::size_t sequence, bool distinct);

    /// The value that the reader hands out: `root`, made by this builder, now counted.
    Value document(RawValue root) noexcept;

    /// Lets the builder size the pieces of its block by what is left to read, so that little of
    /// the last one goes unused: while set, `*cursor` is how far the reader has come in
    /// [begin, end). A null cursor ends it.
    void watch(const char* const* cursor, const char* begin, const char* end) noexcept {
        cursor_ = cursor;
        textBegin_ = begin;
        textEnd_ = end;
    }

 private:
    // table's way for what its quick case does not take.
    [[gnu::noinline]] RawValue anyTable(const RawEntry* entries, std::size_t count, std::size_t sequence, bool distinct);
    TableData* placeTable(void* raw, std::size_t count) noexcept;
    // The next `bytes` (a multiple of 8) of the current piece, or nullptr when it has no room.
    void* takeFromPiece(std::size_t bytes) noexcept;
    void* allocate(std::size_t bytes);
    [[gnu::noinline]] void* allocatePiece(std::size_t bytes);  // allocate's way when the piece is full
    std::size_t nextPieceSize(std::size_t bytes) const noexcept;

    Arena* arena_ = nullptr;
    std::size_t textSize_;
    bool handedOut_ = false;  // document() gave out a value that holds a count of the block
    std::size_t allocated_ = 0;  // bytes of the block handed out so far
    const char* const* cursor_ = nullptr;
    const char* textBegin_ = nullptr;
    const char* textEnd_ = nullptr;
};

}  // namespace battlefx::detail
