// The dynamic value that the client hands to the context: buff data, records, settings.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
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
struct TableData;    // the library's own
struct ValueAccess;  // the library's own
}  // namespace detail

/// A callable held in a value. It has no text; calling it is the client's business.
using Callable = std::function<Value(std::span<const Value>)>;

/// One value of the client's data model: absent ("nil"), a number (64-bit IEEE), a boolean, a
/// string of bytes (zero bytes allowed), a table, a callable or an opaque host object.
///
/// Numbers, booleans and strings are values proper (strings are immutable and shared on copy).
/// Tables, callables and host objects are handles: a copy refers to the same object, and two of
/// them are equal only when they are the same object. A value is 16 bytes; a string of up to 14
/// bytes is held in the value itself, without allocation (which is why a view of a string lasts
/// only as long as the value object that gave it: see asString).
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
    explicit Value(T number) noexcept {
        setNumber(static_cast<double>(number));
    }
    explicit Value(bool boolean) noexcept;
    /// A string holding a copy of `bytes` (any bytes, zeros included).
    explicit Value(std::string_view bytes);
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
        if (w1_ != 0) retain();
    }
    /// Leaves `other` absent.
    Value(Value&& other) noexcept : w0_(other.w0_), w1_(other.w1_) { other.w0_ = other.w1_ = 0; }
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
        if (w1_ != 0) release();
    }
    void swap(Value& other) noexcept {
        std::swap(w0_, other.w0_);
        std::swap(w1_, other.w1_);
    }

    Kind kind() const noexcept;
    /// "nil", "number", "boolean", "string", "table", "function" or "userdata".
    std::string_view kindName() const noexcept;

    bool isNil() const noexcept { return kind() == Kind::Nil; }
    bool isNumber() const noexcept { return kind() == Kind::Number; }
    bool isBoolean() const noexcept { return kind() == Kind::Boolean; }
    bool isString() const noexcept { return kind() == Kind::String; }
    bool isTable() const noexcept { return kind() == Kind::Table; }
    bool isFunction() const noexcept { return kind() == Kind::Function; }
    bool isUserdata() const noexcept { return kind() == Kind::Userdata; }

    /// The payload of each kind. Each throws std::logic_error when the value is of another kind.
    double asNumber() const;
    bool asBoolean() const;
    /// The bytes, as std::string's data() gives them: the view is valid while this value object
    /// holds this string, and ends when it is destroyed, assigned to or moved from. A value
    /// inside a table is an entry of that table, and entries move when the table changes (set,
    /// append, clear, as a std::vector's elements do when it grows), so a view of a table's key
    /// or value ends with the next change of the table. A copy of the value is a value of its
    /// own: a view of the original does not last as long as the copy. To keep the bytes, copy
    /// them (`std::string(v.asString())`) or keep the value itself.
    std::string_view asString() const;
    Table asTable() const;
    /// The callable and the host object are shared by every copy; the reference lasts as long
    /// as any of them does.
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
    friend struct detail::ValueAccess;
    void setNumber(double number) noexcept;
    void retain() const noexcept;
    void release() noexcept;
    [[noreturn]] void throwWrongKind(const char* wanted) const;

    // Two words, so that a copy is two moves; what they hold is the library's own business. An
    // absent value is two zero words and holds nothing.
    std::uint64_t w0_ = 0;
    std::uint64_t w1_ = 0;
};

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
///
/// The entries live in one array that moves as a std::vector's does: the span of `entries`, the
/// pointers that `get` and `find` give, and views of the strings among them last until the
/// table (or, for what `find` found there, its prototype) next changes, through any handle.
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
    friend struct detail::ValueAccess;
    explicit Table(detail::TableData* data) noexcept : data_(data) {}
    detail::TableData* data_;
};

}  // namespace battlefx
