// The dynamic value that the client hands to the context: buff data, records, settings.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace battlefx {

class Value;
class Table;
struct Entry;

namespace detail {
struct TableData;
struct StringData;
struct FunctionData;
struct UserdataData;
struct Arena;
struct ValueAccess;
class DocumentBuilder;
}  // namespace detail

/// A callable held in a value. It has no text; calling it is the client's business.
using Callable = std::function<Value(std::span<const Value>)>;

/// One value of the client's data model: absent ("nil"), a number (64-bit IEEE), a boolean, a
/// string of bytes (zero bytes allowed), a table, a callable or an opaque host object.
///
/// Numbers, booleans and strings are values proper (strings are immutable and shared on copy).
/// Tables, callables and host objects are handles: a copy refers to the same object, and two of
/// them are equal only when they are the same object. The size is 16 bytes; strings of up to 14
/// bytes are held inline without allocation.
///
/// Reference counts are atomic, so copies may be handed to other threads; a table itself is not
/// synchronised. A table that is made reachable from itself is never freed (as with
/// std::shared_ptr); `Table::clear` breaks such a cycle.
///
/// The tables and long strings of a document that `deserialize` reads share one block of memory:
/// a handle to any part of the document keeps the whole block alive, and the block goes in one
/// piece when the last such handle does. A value from outside that is stored into such a
/// document and itself holds parts of the same document (a table of them, a callable capturing
/// them) keeps it alive as a cycle would, until it is taken out again or the table is cleared.
class Value {
 public:
    enum class Kind : std::uint8_t { Nil, Number, Boolean, String, Table, Function, Userdata };

    /// Absent.
    Value() noexcept = default;
    /// A number; any arithmetic type but bool converts to double.
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
    explicit Value(T number) noexcept
        : w0_(std::bit_cast<std::uint64_t>(static_cast<double>(number))), w1_(tagWord(Tag::Number)) {}
    explicit Value(bool boolean) noexcept : w0_(boolean ? 1 : 0), w1_(tagWord(Tag::Boolean)) {}
    /// A string holding a copy of `bytes` (any bytes, zeros included).
    explicit Value(std::string_view bytes) {
        if (bytes.size() <= kSmallCapacity) setSmallString(bytes);
        else makeHeapString(bytes);
    }
    explicit Value(const char* text) : Value(std::string_view(text)) {}
    explicit Value(const std::string& bytes) : Value(std::string_view(bytes)) {}
    /// The table itself (not a copy of its entries).
    Value(const Table& table) noexcept;  // NOLINT(google-explicit-constructor)
    Value(Table&& table) noexcept;       // NOLINT(google-explicit-constructor)
    /// A callable.
    static Value function(Callable fn);
    /// An opaque host object; the value keeps it alive.
    static Value userdata(std::shared_ptr<void> object);

    Value(const Value& other) noexcept : w0_(other.w0_), w1_(other.w1_) {
        if (counted()) retain();
    }
    Value(Value&& other) noexcept : w0_(other.w0_), w1_(other.w1_) { other.w1_ = 0; }
    Value& operator=(const Value& other) noexcept {
        Value copy(other);
        swap(copy);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        Value taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~Value() {
        if (counted()) release();
    }
    void swap(Value& other) noexcept {
        std::swap(w0_, other.w0_);
        std::swap(w1_, other.w1_);
    }

    Kind kind() const noexcept {
        constexpr Kind kinds[] = {Kind::Nil,    Kind::Number, Kind::Boolean,  Kind::String,  Kind::String,
                                  Kind::String, Kind::Table,  Kind::Function, Kind::Userdata};
        return kinds[static_cast<std::uint8_t>(tag())];
    }
    /// "nil", "number", "boolean", "string", "table", "function" or "userdata".
    std::string_view kindName() const noexcept;

    bool isNil() const noexcept { return tag() == Tag::Nil; }
    bool isNumber() const noexcept { return tag() == Tag::Number; }
    bool isBoolean() const noexcept { return tag() == Tag::Boolean; }
    bool isString() const noexcept { return tag() >= Tag::SmallString && tag() <= Tag::ArenaString; }
    bool isTable() const noexcept { return tag() == Tag::Table; }
    bool isFunction() const noexcept { return tag() == Tag::Function; }
    bool isUserdata() const noexcept { return tag() == Tag::Userdata; }

    /// The payload of each kind. Each throws std::logic_error when the value is of another kind.
    double asNumber() const {
        if (!isNumber()) throwWrongKind("number");
        return std::bit_cast<double>(w0_);
    }
    bool asBoolean() const {
        if (!isBoolean()) throwWrongKind("boolean");
        return w0_ != 0;
    }
    /// The bytes; the view lives as long as this value or a copy of it.
    std::string_view asString() const;
    Table asTable() const;
    const Callable& asFunction() const;
    const std::shared_ptr<void>& asUserdata() const;

    /// Lookup of a string key in a table: its own entries, then its prototype's (one level).
    /// nullptr when this is not a table or the key is missing.
    const Value* find(std::string_view key) const noexcept;
    /// The same for any key.
    const Value* find(const Value& key) const noexcept;
    /// Lookup among the table's own entries only; nullptr when this is not a table.
    const Value* get(const Value& key) const noexcept;

    /// The table's own entries in insertion order; empty when this is not a table.
    std::span<const Entry> entries() const noexcept;
    /// The own entries of the table's prototype; empty when there is none (or this is no table).
    std::span<const Entry> prototypeEntries() const noexcept;
    /// The object a table, callable or host object refers to; nullptr for the other kinds.
    const void* identity() const noexcept;

    /// Raw equality: numbers by value (0 == -0, NaN equals nothing), booleans and strings by
    /// content, tables, callables and host objects by identity; absent equals absent.
    friend bool operator==(const Value& a, const Value& b) noexcept;

 private:
    friend class Table;
    friend class detail::DocumentBuilder;
    friend struct detail::ValueAccess;
    // HeapString and everything after it are reference counted; an ArenaString counts the block
    // of the document it belongs to.
    enum class Tag : std::uint8_t {
        Nil, Number, Boolean, SmallString, HeapString, ArenaString, Table, Function, Userdata
    };
    static constexpr std::size_t kSmallCapacity = 14;

    static constexpr std::uint64_t tagWord(Tag tag) noexcept { return std::uint64_t(tag) << 56; }
    Tag tag() const noexcept { return static_cast<Tag>(w1_ >> 56); }
    bool counted() const noexcept { return tag() >= Tag::HeapString; }
    template <class P>
    P* pointer() const noexcept {
        return reinterpret_cast<P*>(static_cast<std::uintptr_t>(w0_));
    }
    template <class P>
    void setPointer(P* p, Tag tag) noexcept {
        w0_ = reinterpret_cast<std::uintptr_t>(p);
        w1_ = tagWord(tag);
    }
    void retain() const noexcept;
    void release() noexcept;
    void makeHeapString(std::string_view bytes);
    // Gathers the bytes with a few whole-word loads rather than a call to memcpy: the reader
    // makes one of these for nearly every key.
    void setSmallString(std::string_view bytes) noexcept {
        const std::size_t n = bytes.size();
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        auto load8 = [](const unsigned char* q) {
            std::uint64_t w;
            std::memcpy(&w, q, 8);
            return w;
        };
        auto load4 = [](const unsigned char* q) {
            std::uint32_t w;
            std::memcpy(&w, q, 4);
            return std::uint64_t{w};
        };
        std::uint64_t lo = 0, hi = 0;
        if (n > 8) {
            lo = load8(p);
            hi = load8(p + n - 8) >> (8 * (16 - n));  // bytes 8..n-1
        } else if (n == 8) {
            lo = load8(p);
        } else if (n >= 4) {
            lo = load4(p) | (load4(p + n - 4) << (8 * (n - 4)));
        } else if (n > 0) {  // the first, middle and last byte cover 1 to 3 bytes
            lo = std::uint64_t{p[0]} | (std::uint64_t{p[n / 2]} << (8 * (n / 2))) |
                 (std::uint64_t{p[n - 1]} << (8 * (n - 1)));
        }
        w0_ = lo;
        w1_ = hi | (std::uint64_t{n} << 48) | tagWord(Tag::SmallString);
    }
    [[noreturn]] void throwWrongKind(const char* wanted) const;

    // Two words, so that a copy is two moves. w0_ holds the number's bits, the boolean (0 or 1)
    // or the pointer; w1_ holds the tag in its top byte. A small string fills bytes 0..13 of the
    // object (on the little-endian machines this runs on) and keeps its length in byte 14; the
    // unused bytes are zero, so that equal small strings are equal words.
    std::uint64_t w0_ = 0;
    std::uint64_t w1_ = 0;
};

static_assert(sizeof(Value) == 16);
static_assert(std::endian::native == std::endian::little, "the small string layout assumes little-endian");

/// One entry of a table. Both key and value are present.
struct Entry {
    Value key;
    Value value;
};

/// A handle to a table: its entries in insertion order and an optional prototype, a second table
/// that `find` consults for keys the table lacks (one level only).
///
/// Keys may be numbers, booleans, strings, tables, callables or host objects; numbers compare by
/// value (1 and 1.0 are one key, so are 0 and -0), strings by bytes, the others by identity.
/// Absent and NaN are no keys. Copying the handle shares the table.
class Table {
 public:
    /// A new empty table.
    Table();
    /// A new empty table with room for `capacity` entries.
    static Table withCapacity(std::size_t capacity);
    /// A new table of `entries`, moved out of the span, as if set one after the other.
    static Table fromEntries(std::span<Entry> entries);

    Table(const Table& other) noexcept;
    Table(Table&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    Table& operator=(const Table& other) noexcept;
    Table& operator=(Table&& other) noexcept;
    ~Table();

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    /// The own entries in insertion order.
    std::span<const Entry> entries() const noexcept;

    /// Own entries only; nullptr when missing.
    const Value* get(const Value& key) const noexcept;
    const Value* get(std::string_view key) const noexcept;
    /// Own entries, then the prototype's own entries.
    const Value* find(const Value& key) const noexcept;
    const Value* find(std::string_view key) const noexcept;

    /// Sets the value under `key`. An existing key keeps its position and takes the new value; a
    /// new key goes last; an absent `value` removes the entry. Throws std::invalid_argument for an
    /// absent or NaN key.
    void set(Value key, Value value);
    void set(std::string_view key, Value value) { set(Value(key), std::move(value)); }
    /// Sets the value under the key size() + 1 (an array-like table grows by one).
    void append(Value value);
    /// Removes every entry and the prototype.
    void clear() noexcept;

    std::optional<Table> prototype() const;
    void setPrototype(std::optional<Table> prototype) noexcept;

    /// Marks a table that stands for a JSON array, so that an empty one writes back as [].
    bool isJsonArray() const noexcept;
    void setJsonArray(bool array) noexcept;

    const void* identity() const noexcept { return data_; }
    friend bool operator==(const Table& a, const Table& b) noexcept { return a.data_ == b.data_; }

 private:
    friend class Value;
    friend class detail::DocumentBuilder;
    friend struct detail::ValueAccess;
    explicit Table(detail::TableData* data) noexcept : data_(data) {}
    detail::TableData* data_;
};

namespace detail {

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

/// Makes the strings and tables of one document in a single block of memory that they share
/// (see Value). For readers of whole documents, which build every table bottom-up from its
/// complete list of entries; not meant for other use.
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

    static RawValue number(double d) noexcept {
        return {std::bit_cast<std::uint64_t>(d), Value::tagWord(Value::Tag::Number)};
    }
    static RawValue boolean(bool b) noexcept { return {b ? 1u : 0u, Value::tagWord(Value::Tag::Boolean)}; }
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
        return {lo, hi | (std::uint64_t{n} << 48) | Value::tagWord(Value::Tag::SmallString)};
    }
    static bool isNumber(RawValue v) noexcept { return v.w1 == Value::tagWord(Value::Tag::Number); }
    static double asNumber(RawValue v) noexcept { return std::bit_cast<double>(v.w0); }

    /// A table of the `count` entries at `entries` (copied word for word; the caller's copies are
    /// then dead), as if set one after the other: a repeated key keeps its first place and
    /// takes the later value. The first `sequence` entries must have the keys 1, 2, ... in
    /// order. Every key must be valid (neither absent nor NaN) and every value present, and
    /// every string and table among them made by this builder.
    RawValue table(const RawEntry* entries, std::size_t count, std::size_t sequence);

    /// The value that the reader hands out: `root`, made by this builder, now counted.
    Value document(RawValue root) noexcept;

 private:
    void* allocate(std::size_t bytes);

    Arena* arena_ = nullptr;
    std::size_t textSize_;
    bool handedOut_ = false;  // document() gave out a value that holds a count of the block
};

}  // namespace detail

}  // namespace battlefx
