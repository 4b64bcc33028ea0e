/*
 * Keeps each value in two words and each table in a shared, reference-counted block. Numbers,
 * booleans and short strings sit in the Value itself; long strings, tables, functions and userdata
 * are heap objects counted by retain and release. Copies of a Table are handles to the same data,
 * so a change made through one is seen through the others. Entries are added through insert, which
 * keeps the entry order, the sequence and the index in step, and locate relies on all three. The
 * find methods go on to the prototype, the get methods do not. The counts are atomic, but table
 * contents have no lock.
 */
#include <battlefx/value.hpp>

#include <atomic>
#include <bit>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

namespace battlefx {
namespace detail {

// A shared immutable string: the count, the length and the bytes in one allocation.
struct StringData {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    // The text starts right behind the struct. No terminating zero is stored, so the length has to
    // come from size.
    char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
};

struct FunctionData {
    std::atomic<std::uint32_t> refs;
    Callable fn;
};

struct UserdataData {
    std::atomic<std::uint32_t> refs;
    std::shared_ptr<void> object;
};

// A table: its entries in insertion order, in one array that is allocated with the table itself
// when the size is known up front (the reader knows it), elsewhere when the table outgrows it.
//
// Lookup takes three paths. The first `sequence` entries have the keys 1..sequence in order, so
// an integer key in that range is found by position; an array-like table needs nothing else.
// The other entries are scanned when there are few of them, and otherwise found through an open
// addressing index of entry positions (position + 1; 0 is an empty slot).
struct TableData {
    std::atomic<std::uint32_t> refs{1};
    // Between operations sequence <= size <= capacity. Only the first size entries are
    // constructed; the rest of the array is raw memory.
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint32_t sequence = 0;
    std::uint32_t indexMask = 0;  // index slots - 1; 0 when there is no index
    bool inlineEntries = false;   // entries live in this allocation, right after the struct
    bool jsonArray = false;
    Entry* entries = nullptr;
    std::uint32_t* index = nullptr;
    // Holds a counted reference: setPrototype takes it over, and freeTable, clear or the next
    // setPrototype gives it back.
    TableData* prototype = nullptr;
    TableData* nextDead = nullptr;  // the list of tables waiting to be freed, see releaseTable
};

}  // namespace detail

namespace {

using detail::FunctionData;
using detail::StringData;
using detail::TableData;
using detail::UserdataData;

// Up to this many entries beyond the sequence are scanned rather than indexed.
constexpr std::uint32_t kScanLimit = 16;

// The count starts at 1 and that reference belongs to the caller. With a capacity of 0 there is no
// array yet, and the first insert makes one through grow.
TableData* newTable(std::size_t capacity) {
    if (capacity > UINT32_MAX / 2) throw std::length_error("table too large");
    void* raw = ::operator new(sizeof(TableData) + capacity * sizeof(Entry));
    auto* t = new (raw) TableData();
    if (capacity > 0) {
        t->inlineEntries = true;
        t->capacity = static_cast<std::uint32_t>(capacity);
        t->entries = reinterpret_cast<Entry*>(static_cast<TableData*>(raw) + 1);
    }
    return t;
}

// Raising the count needs no ordering, since the caller already has a reference that keeps the
// table alive. Lowering it does: the thread that frees must see what the others wrote.
void retainTable(TableData* t) noexcept { t->refs.fetch_add(1, std::memory_order_relaxed); }

void destroyEntries(TableData* t) noexcept {
    for (std::uint32_t i = 0; i < t->size; ++i) t->entries[i].~Entry();
    t->size = 0;
    t->sequence = 0;
}

void releaseTable(TableData* t) noexcept;

// Runs from the loop in releaseTable, with freeingTables set. Tables released by the entries or
// the prototype therefore join the list instead of being freed inside this call.
void freeTable(TableData* t) noexcept {
    destroyEntries(t);
    // Inline entries belong to the table's own block and go with it at the end; an array made by
    // grow is a separate block.
    if (!t->inlineEntries) ::operator delete(t->entries);
    delete[] t->index;
    if (t->prototype) releaseTable(t->prototype);
    t->~TableData();
    ::operator delete(t);
}

// Freeing a table releases the tables it holds, which may free them in turn. Done recursively,
// a deep chain of nested tables would exhaust the stack; so the outermost release frees tables
// one at a time from a list that the inner releases only add to.
thread_local TableData* deadTables = nullptr;
thread_local bool freeingTables = false;

void releaseTable(TableData* t) noexcept {
    if (t->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The list is linked through the dead tables themselves, so queueing one allocates nothing and
    // can not fail.
    t->nextDead = deadTables;
    deadTables = t;
    if (freeingTables) return;
    freeingTables = true;
    while (deadTables) {
        TableData* next = deadTables;
        // Taken off the list before it is freed, because freeTable may push other tables onto the
        // front.
        deadTables = next->nextDead;
        freeTable(next);
    }
    freeingTables = false;
}

std::uint64_t mix(std::uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

std::uint64_t hashBytes(std::string_view s) noexcept {
    // The length is part of the seed because the last partial word is padded with zeros. Without
    // it, "a" and "a" followed by a zero byte would hash alike.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    std::size_t n = s.size();
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0x100000001B3ull;
    }
    return mix(h);
}

// False for nan, for fractions, and for every d when high is 0. The range test also makes the
// integer cast in locate well defined.
bool isIntegerIn(double d, std::uint32_t high) noexcept { return d >= 1.0 && d <= high && d == std::floor(d); }

}  // namespace

// ---- Value --------------------------------------------------------------------------------------

Value::Value(std::string_view bytes) {
    const std::size_t n = bytes.size();
    if (n <= kSmallCapacity) {
        // Gather the bytes with a few whole-word loads rather than a call to memcpy: the reader
        // makes one of these for nearly every key.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        // With little-endian loads, byte i of the text becomes byte i of the two words, which lets
        // asString point straight into the Value.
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
            // The load ends at the last byte so that it never reads past the text. For n = 10 it
            // covers bytes 2 to 9, and the shift by 48 bits leaves bytes 8 and 9.
            hi = load8(p + n - 8) >> (8 * (16 - n));  // bytes 8..n-1
        } else if (n == 8) {
            lo = load8(p);
        } else if (n >= 4) {
            // The two loads may overlap, which is harmless because the shared bytes land in the
            // same place. For n = 6 the second covers bytes 2 to 5 and is shifted by 16 bits, so
            // bytes 2 and 3 are merged with themselves.
            lo = load4(p) | (load4(p + n - 4) << (8 * (n - 4)));
        } else {
            for (std::size_t i = 0; i < n; ++i) lo |= std::uint64_t{p[i]} << (8 * i);
        }
        w0_ = lo;
        // The length sits in bits 48 to 55, where asString reads it back. Unused text bytes stay
        // zero, so equal short strings have equal words, and operator== depends on that.
        w1_ = hi | (std::uint64_t{n} << 48) | tagWord(Tag::SmallString);
        return;
    }
    if (bytes.size() > UINT32_MAX) throw std::length_error("string too large");
    void* raw = ::operator new(sizeof(StringData) + bytes.size());
    auto* s = new (raw) StringData{{1}, static_cast<std::uint32_t>(bytes.size())};
    std::memcpy(s->bytes(), bytes.data(), bytes.size());
    setPointer(s, Tag::HeapString);
}

Value::Value(const Table& table) noexcept {
    retainTable(table.data_);
    setPointer(table.data_, Tag::Table);
}

Value::Value(Table&& table) noexcept {
    // The handle's reference moves into the Value, so the count stays the same. The emptied Table
    // must be assigned again before its lookups or set are used, as they read data_ without a
    // test.
    setPointer(table.data_, Tag::Table);
    table.data_ = nullptr;
}

Value Value::function(Callable fn) {
    Value v;
    v.setPointer(new FunctionData{{1}, std::move(fn)}, Tag::Function);
    return v;
}

Value Value::userdata(std::shared_ptr<void> object) {
    Value v;
    v.setPointer(new UserdataData{{1}, std::move(object)}, Tag::Userdata);
    return v;
}

void Value::retain() const noexcept {
    switch (tag()) {
        case Tag::HeapString: pointer<StringData>()->refs.fetch_add(1, std::memory_order_relaxed); break;
        case Tag::Table: retainTable(pointer<TableData>()); break;
        case Tag::Function: pointer<FunctionData>()->refs.fetch_add(1, std::memory_order_relaxed); break;
        case Tag::Userdata: pointer<UserdataData>()->refs.fetch_add(1, std::memory_order_relaxed); break;
        default: break;
    }
}

void Value::release() noexcept {
    switch (tag()) {
        case Tag::HeapString: {
            auto* s = pointer<StringData>();
            if (s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                s->~StringData();
                ::operator delete(s);
            }
            break;
        }
        case Tag::Table: releaseTable(pointer<TableData>()); break;
        case Tag::Function: {
            auto* f = pointer<FunctionData>();
            if (f->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete f;
            break;
        }
        case Tag::Userdata: {
            auto* u = pointer<UserdataData>();
            if (u->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete u;
            break;
        }
        default: break;
    }
    w1_ = 0;
}

std::string_view Value::kindName() const noexcept {
    switch (kind()) {
        case Kind::Nil: return "nil";
        case Kind::Number: return "number";
        case Kind::Boolean: return "boolean";
        case Kind::String: return "string";
        case Kind::Table: return "table";
        case Kind::Function: return "function";
        case Kind::Userdata: return "userdata";
    }
    return "nil";
}

void Value::throwWrongKind(const char* wanted) const {
    throw std::logic_error(std::string("the value is a ") + std::string(kindName()) + ", not a " + wanted);
}

std::string_view Value::asString() const {
    // A short string is returned as a view into this Value, so the view ends when the Value is
    // destroyed or changed. A long string's view lasts as long as some reference keeps its block.
    if (tag() == Tag::SmallString)
        return {reinterpret_cast<const char*>(this), static_cast<std::size_t>((w1_ >> 48) & 0xff)};
    if (tag() == Tag::HeapString) {
        auto* s = pointer<StringData>();
        return {s->bytes(), s->size};
    }
    throwWrongKind("string");
}

Table Value::asTable() const {
    if (!isTable()) throwWrongKind("table");
    auto* t = pointer<TableData>();
    // The returned handle has its own reference and shares the data, so changing it changes the
    // table this Value holds.
    retainTable(t);
    return Table(t);
}

const Callable& Value::asFunction() const {
    if (!isFunction()) throwWrongKind("function");
    return pointer<FunctionData>()->fn;
}

const std::shared_ptr<void>& Value::asUserdata() const {
    if (!isUserdata()) throwWrongKind("userdata");
    return pointer<UserdataData>()->object;
}

const void* Value::identity() const noexcept {
    // Depends on the order of the tags: table, function and userdata must stay at or above
    // Tag::Table. Strings give null although long ones have a pointer, because they are compared
    // by content.
    return tag() >= Tag::Table ? pointer<void>() : nullptr;
}

bool operator==(const Value& a, const Value& b) noexcept {
    // Same words: the same small string, boolean, object or number bits (NaN excepted).
    if (a.w0_ == b.w0_ && a.w1_ == b.w1_) return !(a.isNumber() && std::isnan(a.asNumber()));
    // With different words, only two pairs can still be equal: the two zeros, and two heap strings
    // with the same bytes. Tables, functions and userdata are equal only when they are the same
    // object.
    switch (a.tag()) {
        case Value::Tag::Number: return b.isNumber() && a.asNumber() == b.asNumber();  // 0 == -0
        case Value::Tag::HeapString: return b.tag() == Value::Tag::HeapString && a.asString() == b.asString();
        default: return false;  // a small string and a heap string never hold the same bytes
    }
}

// ---- table lookup -------------------------------------------------------------------------------

namespace {

std::uint64_t hashKey(const Value& key) noexcept {
    switch (key.kind()) {
        case Value::Kind::Number: {
            double d = key.asNumber();
            if (d == 0.0) d = 0.0;  // 0 and -0 are one key
            return mix(std::bit_cast<std::uint64_t>(d));
        }
        case Value::Kind::Boolean: return key.asBoolean() ? 0x51ull : 0x50ull;
        // Must give the same hash as the string_view form of locate, which calls hashBytes
        // directly; otherwise a lookup by text would miss entries that are in the index.
        case Value::Kind::String: return hashBytes(key.asString());
        default: return mix(reinterpret_cast<std::uintptr_t>(key.identity()));
    }
}

void buildIndex(TableData* t) {
    // At least two slots per entry, as a power of two so that the mask can replace a division. For
    // 17 entries the count goes from 16 to 32 to 64, since 32 is still below 34.
    std::uint32_t slots = 16;
    while (slots < t->size * 2u) slots *= 2;
    auto* index = new std::uint32_t[slots]();
    const std::uint32_t mask = slots - 1;
    for (std::uint32_t i = 0; i < t->size; ++i) {
        std::uint64_t h = hashKey(t->entries[i].key) & mask;
        while (index[h] != 0) h = (h + 1) & mask;
        index[h] = i + 1;
    }
    // The old index is dropped only once the new one is complete, so a failed allocation above
    // leaves the table as it was.
    delete[] t->index;
    t->index = index;
    t->indexMask = mask;
}

void dropIndex(TableData* t) noexcept {
    delete[] t->index;
    t->index = nullptr;
    t->indexMask = 0;
}

// Position of `key` among the own entries, or -1.
std::int64_t locate(const TableData* t, const Value& key) noexcept {
    if (key.isNumber()) {
        const double d = key.asNumber();
        // Key 3 in a sequence of 5 is at position 2, with no comparison of keys. Numbers outside
        // the sequence go on to the index or the scan.
        if (isIntegerIn(d, t->sequence)) return static_cast<std::int64_t>(d) - 1;
    }
    if (t->index) {
        std::uint64_t h = hashKey(key) & t->indexMask;
        // Ends at the first empty slot. There is one because the index is kept at most half full.
        while (const std::uint32_t slot = t->index[h]) {
            if (t->entries[slot - 1].key == key) return slot - 1;
            h = (h + 1) & t->indexMask;
        }
        return -1;
    }
    for (std::uint32_t i = t->sequence; i < t->size; ++i)
        if (t->entries[i].key == key) return i;
    return -1;
}

// The same for a string key, without making a Value of it.
std::int64_t locate(const TableData* t, std::string_view key) noexcept {
    if (t->index) {
        std::uint64_t h = hashBytes(key) & t->indexMask;
        while (const std::uint32_t slot = t->index[h]) {
            const Value& k = t->entries[slot - 1].key;
            if (k.isString() && k.asString() == key) return slot - 1;
            h = (h + 1) & t->indexMask;
        }
        return -1;
    }
    // The sequence holds number keys only, so a string key can not be among its entries and the
    // scan starts after them.
    for (std::uint32_t i = t->sequence; i < t->size; ++i) {
        const Value& k = t->entries[i].key;
        if (k.isString() && k.asString() == key) return i;
    }
    return -1;
}

template <class Key>
const Value* findIn(const TableData* t, const Key& key) noexcept {
    std::int64_t at = locate(t, key);
    if (at >= 0) return &t->entries[at].value;
    // Goes one level up and no further: the prototype's own prototype is not asked. An own entry
    // hides one with the same key here.
    if (t->prototype) {
        at = locate(t->prototype, key);
        if (at >= 0) return &t->prototype->entries[at].value;
    }
    return nullptr;
}

void grow(TableData* t) {
    // Capacities run 0, 4, 8, 16 and so on. The new array is allocated before anything is moved,
    // so a failure leaves the old one in use.
    const std::uint32_t capacity = t->capacity < 4 ? 4 : t->capacity * 2;
    auto* entries = static_cast<Entry*>(::operator new(capacity * sizeof(Entry)));
    for (std::uint32_t i = 0; i < t->size; ++i) {
        new (&entries[i]) Entry(std::move(t->entries[i]));
        t->entries[i].~Entry();
    }
    if (!t->inlineEntries) ::operator delete(t->entries);
    t->entries = entries;
    t->capacity = capacity;
    t->inlineEntries = false;
}

void removeAt(TableData* t, std::uint32_t at) noexcept {
    // Closing the gap keeps insertion order, at a cost that grows with the number of entries after
    // it. Pointers and spans into the entries no longer match their old keys afterwards.
    for (std::uint32_t i = at; i + 1 < t->size; ++i) t->entries[i] = std::move(t->entries[i + 1]);
    t->entries[--t->size].~Entry();
    // Later keys no longer match their positions. Removing key 2 from 1, 2, 3, 4 leaves 1, 3, 4
    // with a sequence of 1, and 3 and 4 are now found by scan.
    if (t->sequence > at) t->sequence = at;
    // Every position after the gap has shifted, so an existing index is wrong and must be rebuilt
    // or dropped.
    if (t->size - t->sequence > kScanLimit) {
        try {
            buildIndex(t);
        } catch (...) {
            // Out of memory while shrinking: keep scanning instead.
            dropIndex(t);
        }
    } else {
        dropIndex(t);
    }
}

}  // namespace

const Value* Value::find(std::string_view key) const noexcept {
    return isTable() ? findIn(pointer<TableData>(), key) : nullptr;
}

const Value* Value::find(const Value& key) const noexcept {
    return isTable() ? findIn(pointer<TableData>(), key) : nullptr;
}

const Value* Value::get(const Value& key) const noexcept {
    if (!isTable()) return nullptr;
    const auto* t = pointer<TableData>();
    // Own entries only. The pointer handed out goes into the entry array, so adding or removing
    // entries can invalidate it.
    const std::int64_t at = locate(t, key);
    return at >= 0 ? &t->entries[at].value : nullptr;
}

std::span<const Entry> Value::entries() const noexcept {
    if (!isTable()) return {};
    const auto* t = pointer<TableData>();
    return {t->entries, t->size};
}

std::span<const Entry> Value::prototypeEntries() const noexcept {
    if (!isTable()) return {};
    const auto* p = pointer<TableData>()->prototype;
    if (!p) return {};
    return {p->entries, p->size};
}

// ---- Table --------------------------------------------------------------------------------------

Table::Table() : data_(newTable(0)) {}

Table Table::withCapacity(std::size_t capacity) { return Table(newTable(capacity)); }

Table::Table(const Table& other) noexcept : data_(other.data_) {
    if (data_) retainTable(data_);
}

Table& Table::operator=(const Table& other) noexcept {
    // Retaining before releasing matters when both handles share one table: the count then can not
    // reach 0 in between.
    if (other.data_) retainTable(other.data_);
    if (data_) releaseTable(data_);
    data_ = other.data_;
    return *this;
}

Table& Table::operator=(Table&& other) noexcept {
    if (this != &other) {
        if (data_) releaseTable(data_);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

Table::~Table() {
    if (data_) releaseTable(data_);
}

std::size_t Table::size() const noexcept { return data_->size; }

std::span<const Entry> Table::entries() const noexcept { return {data_->entries, data_->size}; }

const Value* Table::get(const Value& key) const noexcept {
    const std::int64_t at = locate(data_, key);
    return at >= 0 ? &data_->entries[at].value : nullptr;
}

const Value* Table::get(std::string_view key) const noexcept {
    const std::int64_t at = locate(data_, key);
    return at >= 0 ? &data_->entries[at].value : nullptr;
}

const Value* Table::find(const Value& key) const noexcept { return findIn(data_, key); }

const Value* Table::find(std::string_view key) const noexcept { return findIn(data_, key); }

namespace {

void checkKey(const Value& key) {
    if (key.isNil()) throw std::invalid_argument("a table key can not be nil");
    // Nan is not equal to itself, so an entry stored under it could never be found or replaced.
    if (key.isNumber() && std::isnan(key.asNumber())) throw std::invalid_argument("a table key can not be nan");
}

void insert(TableData* t, Value&& key, Value&& value) {
    // The common case of building an array: the next key of the sequence, nothing else held.
    const bool extendsSequence =
        t->sequence == t->size && key.isNumber() && key.asNumber() == static_cast<double>(t->size) + 1.0;
    // The lookup can be skipped here: when sequence equals size, the keys are exactly 1 to size,
    // so size + 1 can not be present yet.
    if (!extendsSequence) {
        const std::int64_t at = locate(t, key);
        if (at >= 0) {
            if (value.isNil())
                removeAt(t, static_cast<std::uint32_t>(at));
            else
                t->entries[at].value = std::move(value);
            return;
        }
    }
    // Nil for an absent key changes nothing, and nil for a present one removed it above. Nil is
    // therefore never stored by this function.
    if (value.isNil()) return;
    if (t->size == t->capacity) grow(t);
    new (&t->entries[t->size]) Entry{std::move(key), std::move(value)};
    const std::uint32_t at = t->size++;
    if (extendsSequence) {
        ++t->sequence;
        // No index needs updating: one is kept only while more than kScanLimit entries lie beyond
        // the sequence, and here there are none.
        return;
    }
    if (t->index) {
        // Keeps the index at most half full. With 64 slots, the 33rd entry makes 66 and leads to a
        // rebuild with 128.
        if (t->size * 2u > t->indexMask + 1) {
            buildIndex(t);
        } else {
            // Hashes the stored key, because the parameter was moved from when the entry was made.
            std::uint64_t h = hashKey(t->entries[at].key) & t->indexMask;
            while (t->index[h] != 0) h = (h + 1) & t->indexMask;
            t->index[h] = at + 1;
        }
    } else if (t->size - t->sequence > kScanLimit) {
        buildIndex(t);
    }
}

}  // namespace

void Table::set(Value key, Value value) {
    checkKey(key);
    insert(data_, std::move(key), std::move(value));
}

Table Table::fromEntries(std::span<Entry> entries) {
    // All keys are checked before the first move, so a bad key throws with the caller's entries
    // still intact.
    for (const Entry& e : entries) checkKey(e.key);
    Table t = withCapacity(entries.size());
    // A repeated key keeps its first position and takes the later value; a later nil removes it.
    for (Entry& e : entries) insert(t.data_, std::move(e.key), std::move(e.value));
    return t;
}

// The key comes from the number of all entries, so an array of 3 gets key 4. Appending nil adds
// nothing.
void Table::append(Value value) { set(Value(static_cast<double>(data_->size) + 1.0), std::move(value)); }

void Table::clear() noexcept {
    // Move the contents out first: releasing them may reach this very table again.
    TableData* t = data_;
    // An entry may hold the last other reference to this table. The extra one keeps t alive until
    // the end of the function.
    retainTable(t);
    const std::uint32_t size = t->size;
    Entry* entries = t->entries;
    const bool inlineEntries = t->inlineEntries;
    TableData* prototype = std::exchange(t->prototype, nullptr);
    if (!inlineEntries) {
        t->entries = nullptr;
        t->capacity = 0;
    }
    // Set before the entries are destroyed, so that neither a nested access nor the freeing of t
    // at the end meets entries that are already gone.
    t->size = 0;
    t->sequence = 0;
    dropIndex(t);
    for (std::uint32_t i = 0; i < size; ++i) entries[i].~Entry();
    if (!inlineEntries) ::operator delete(entries);
    if (prototype) releaseTable(prototype);
    releaseTable(t);
}

std::optional<Table> Table::prototype() const {
    if (!data_->prototype) return std::nullopt;
    retainTable(data_->prototype);
    return Table(data_->prototype);
}

void Table::setPrototype(std::optional<Table> prototype) noexcept {
    // Takes over the argument's reference, leaving it nothing to release. Setting the present
    // prototype again works too, as the argument's reference outlasts the release of the old one.
    // An empty optional removes the prototype.
    TableData* p = prototype ? std::exchange(prototype->data_, nullptr) : nullptr;
    if (data_->prototype) releaseTable(data_->prototype);
    data_->prototype = p;
}

bool Table::isJsonArray() const noexcept { return data_->jsonArray; }

// The flag is stored with the shared data, so every handle to the table sees it. clear does not
// reset it.
void Table::setJsonArray(bool array) noexcept { data_->jsonArray = array; }

}  // namespace battlefx
