#include <battlefx/value.hpp>

#include "value/document_builder.hpp"
#include "value/value_layout.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace battlefx {
namespace detail {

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
//
// A table of a document block (`arena` set) is counted by its block, not by `refs`. Its entries
// and prototype hold no count when they refer to the same block (so that the block's parts do
// not keep one another alive); everything else that they refer to they count as usual, and such
// a table is put on its block's list, to be let go of when the block goes.
//
// The header is 56 bytes, a document holds one per table, and it is written once for each when
// the document is read: the three flags share a word with the capacity, and the index keeps its
// slot mask in the word before its first slot.
struct TableData {
    std::atomic<std::uint32_t> refs{1};
    std::uint32_t size = 0;
    std::uint32_t capacity : 29 = 0;
    std::uint32_t inlineEntries : 1 = 0;  // entries live in this allocation (or the block), not on their own
    std::uint32_t jsonArray : 1 = 0;
    std::uint32_t listed : 1 = 0;         // on its block's list
    std::uint32_t sequence = 0;
    Entry* entries = nullptr;
    std::uint32_t* index = nullptr;       // slots; index[-1] is their number - 1
    TableData* prototype = nullptr;
    // A heap table: the list of tables waiting to be freed (see releaseTable). A block's table:
    // the block's list of tables to let go of.
    TableData* next = nullptr;
    Arena* arena = nullptr;
};
static_assert(sizeof(TableData) == 56);

// The most entries a table holds (the capacity's bits).
constexpr std::size_t kMaxEntries = (std::size_t{1} << 29) - 1;

// The slot mask of a table's index, which it must have.
inline std::uint32_t indexMask(const TableData* t) noexcept { return t->index[-1]; }

// Sets the capacity, at most kMaxEntries.
inline void setCapacity(TableData* t, std::size_t capacity) noexcept {
    t->capacity = static_cast<std::uint32_t>(capacity & kMaxEntries);
}

// Lets go of an index (nullptr for none).
inline void deleteIndex(std::uint32_t* index) noexcept {
    if (index) delete[] (index - 1);
}

// One block of a document: pieces of memory that are handed out in order and freed together.
// `refs` counts the handles to any of its tables and strings from outside the block.
struct Arena {
    std::atomic<std::uint64_t> refs;
    std::atomic<TableData*> listed{nullptr};
    char* cur = nullptr;
    char* end = nullptr;
    void* pieces = nullptr;  // each piece starts with a pointer to the one made before it
    std::size_t nextPiece = 0;
    Arena* nextDead = nullptr;
};

// The block a value belongs to; nullptr for one that belongs to none.
inline Arena* arenaOf(const Value& v) noexcept {
    switch (ValueAccess::tag(v)) {
        case Tag::ArenaString: return ValueAccess::pointer<ArenaString>(v)->arena;
        case Tag::Table: return ValueAccess::pointer<TableData>(v)->arena;
        default: return nullptr;
    }
}

}  // namespace detail

namespace {

using detail::Arena;
using detail::ArenaString;
using detail::FunctionData;
using detail::StringData;
using detail::TableData;
using detail::deleteIndex;
using detail::indexMask;
using detail::kMaxEntries;
using detail::setCapacity;
using detail::Tag;
using detail::UserdataData;
using detail::ValueAccess;

// Up to this many entries beyond the sequence are scanned rather than indexed.
constexpr std::uint32_t kScanLimit = 16;

TableData* newTable(std::size_t capacity) {
    if (capacity > kMaxEntries) throw std::length_error("table too large");
    void* raw = ::operator new(sizeof(TableData) + capacity * sizeof(Entry));
    auto* t = new (raw) TableData();
    if (capacity > 0) {
        t->inlineEntries = true;
        setCapacity(t, capacity);
        t->entries = reinterpret_cast<Entry*>(static_cast<TableData*>(raw) + 1);
    }
    return t;
}

void retainArena(Arena* a) noexcept { a->refs.fetch_add(1, std::memory_order_relaxed); }

void retainTable(TableData* t) noexcept {
    if (t->arena) retainArena(t->arena);
    else t->refs.fetch_add(1, std::memory_order_relaxed);
}

void destroyEntries(TableData* t) noexcept {
    for (std::uint32_t i = 0; i < t->size; ++i) t->entries[i].~Entry();
    t->size = 0;
    t->sequence = 0;
}

void releaseTable(TableData* t) noexcept;

// Whether `v`, held by table `t`, refers to t's own block and so holds no count.
bool uncountedIn(const TableData* t, const Value& v) noexcept {
    return t->arena && ValueAccess::counted(v) && detail::arenaOf(v) == t->arena;
}

// Empties a key or value that table `t` held, letting go of it unless it held no count.
void drop(TableData* t, Value& v) noexcept {
    if (uncountedIn(t, v)) ValueAccess::forget(v);
    else v = Value();
}

// Whether a prototype of `t` refers to t's own block and so holds no count.
bool uncountedPrototype(const TableData* t) noexcept {
    return t->prototype && t->arena && t->prototype->arena == t->arena;
}

// Puts a table of a block on its block's list, once. Tables of one block may be changed on
// different threads, so the list is pushed to without a lock.
void list(TableData* t) noexcept {
    if (!t->arena || t->listed) return;
    t->listed = true;
    TableData* head = t->arena->listed.load(std::memory_order_relaxed);
    do {
        t->next = head;
    } while (!t->arena->listed.compare_exchange_weak(head, t, std::memory_order_release, std::memory_order_relaxed));
}

void freeTable(TableData* t) noexcept {
    destroyEntries(t);
    if (!t->inlineEntries) ::operator delete(t->entries);
    deleteIndex(t->index);
    if (t->prototype) releaseTable(t->prototype);
    t->~TableData();
    ::operator delete(t);
}

// What a listed table of a dying block refers to outside the block.
void letGo(Arena* a, TableData* t) noexcept {
    for (std::uint32_t i = 0; i < t->size; ++i) {
        drop(t, t->entries[i].key);
        drop(t, t->entries[i].value);
    }
    t->size = 0;
    if (!t->inlineEntries) ::operator delete(t->entries);
    deleteIndex(t->index);
    if (t->prototype && t->prototype->arena != a) releaseTable(t->prototype);
    t->prototype = nullptr;
}

// Each piece of a block starts with this header.
struct PieceHeader {
    void* before;      // the piece made before it in the same block, or the next cached one
    std::size_t size;  // of the whole piece
};
static_assert(sizeof(PieceHeader) == 16);

// Pieces of blocks that went, kept on the thread that let go of them for the next document it
// reads, up to kCachedPieceBytes: fresh memory from the system costs a page fault per page, and
// a document of a few megabytes is read in about the time those take.
//
// Under AddressSanitizer nothing is kept, so that it sees a block that went as freed memory, and
// reports a read through a view into a document that is gone.
#if defined(__SANITIZE_ADDRESS__)
#define BATTLEFX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BATTLEFX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(BATTLEFX_ADDRESS_SANITIZER)
constexpr std::size_t kCachedPieceBytes = 0;
#else
constexpr std::size_t kCachedPieceBytes = 8 << 20;
#endif

struct PieceCache {
    PieceHeader* head = nullptr;
    std::size_t bytes = 0;
    ~PieceCache();
};
thread_local PieceCache tPieces;
thread_local bool tPiecesGone = false;  // the cache was destroyed (thread exit)

PieceCache::~PieceCache() {
    tPiecesGone = true;
    while (head) {
        PieceHeader* next = static_cast<PieceHeader*>(head->before);
        ::operator delete(head);
        head = next;
    }
}

// A piece of at least `size` bytes, from the cache when one there is no more than twice as large.
PieceHeader* newPiece(std::size_t size) {
    if (!tPiecesGone) {
        PieceCache& cache = tPieces;
        for (PieceHeader** at = &cache.head; *at; at = reinterpret_cast<PieceHeader**>(&(*at)->before)) {
            PieceHeader* piece = *at;
            if (piece->size >= size && piece->size / 2 <= size) {
                *at = static_cast<PieceHeader*>(piece->before);
                cache.bytes -= piece->size;
                return piece;
            }
        }
    }
    auto* piece = static_cast<PieceHeader*>(::operator new(size));
    piece->size = size;
    return piece;
}

void freePiece(PieceHeader* piece) noexcept {
    if (!tPiecesGone) {
        PieceCache& cache = tPieces;
        if (cache.bytes + piece->size <= kCachedPieceBytes) {
            piece->before = cache.head;
            cache.head = piece;
            cache.bytes += piece->size;
            return;
        }
    }
    ::operator delete(piece);
}

void freeArena(Arena* a) noexcept {
    for (TableData* t = a->listed.load(std::memory_order_acquire); t;) {
        TableData* next = t->next;
        letGo(a, t);
        t = next;
    }
    auto* piece = static_cast<PieceHeader*>(a->pieces);  // the block itself lives in the first piece, freed last
    while (piece) {
        auto* before = static_cast<PieceHeader*>(piece->before);
        freePiece(piece);
        piece = before;
    }
}

// Freeing a table releases the tables it holds, which may free them in turn. Done recursively,
// a deep chain of nested tables would exhaust the stack; so the outermost release frees tables
// (and document blocks) one at a time from lists that the inner releases only add to.
thread_local TableData* deadTables = nullptr;
thread_local Arena* deadArenas = nullptr;
thread_local bool freeingTables = false;

void freeDead() noexcept {
    if (freeingTables) return;
    freeingTables = true;
    while (deadTables || deadArenas) {
        if (TableData* t = deadTables) {
            deadTables = t->next;
            freeTable(t);
        } else {
            Arena* a = deadArenas;
            deadArenas = a->nextDead;
            freeArena(a);
        }
    }
    freeingTables = false;
}

// Lets go of `n` counts of a block.
void releaseArena(Arena* a, std::uint64_t n = 1) noexcept {
    if (a->refs.fetch_sub(n, std::memory_order_acq_rel) != n) return;
    a->nextDead = deadArenas;
    deadArenas = a;
    freeDead();
}

void releaseTable(TableData* t) noexcept {
    if (t->arena) {
        releaseArena(t->arena);
        return;
    }
    if (t->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    t->next = deadTables;
    deadTables = t;
    freeDead();
}

// Table `t` takes `v` to hold: a value of t's own block gives up its count.
void adopt(TableData* t, const Value& v) noexcept {
    if (uncountedIn(t, v)) releaseArena(t->arena);  // never the last count: the caller holds t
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

bool isIntegerIn(double d, std::uint32_t high) noexcept { return d >= 1.0 && d <= high && d == std::floor(d); }

}  // namespace

// ---- Value --------------------------------------------------------------------------------------

void Value::setNumber(double number) noexcept {
    ValueAccess::setWords(*this, std::bit_cast<std::uint64_t>(number), detail::tagWord(Tag::Number));
}

Value::Value(bool boolean) noexcept { ValueAccess::setWords(*this, boolean ? 1 : 0, detail::tagWord(Tag::Boolean)); }

Value::Value(std::string_view bytes) {
    if (bytes.size() <= detail::kSmallCapacity) {
        const detail::Words w = detail::smallStringWords(bytes);
        ValueAccess::setWords(*this, w.w0, w.w1);
        return;
    }
    if (bytes.size() > UINT32_MAX) throw std::length_error("string too large");
    void* raw = ::operator new(sizeof(StringData) + bytes.size());
    auto* s = new (raw) StringData{{1}, static_cast<std::uint32_t>(bytes.size())};
    std::memcpy(s->bytes(), bytes.data(), bytes.size());
    ValueAccess::setPointer(*this, s, Tag::HeapString);
}

Value::Value(const Table& table) noexcept {
    retainTable(table.data_);
    ValueAccess::setPointer(*this, table.data_, Tag::Table);
}

Value::Value(Table&& table) noexcept {
    ValueAccess::setPointer(*this, table.data_, Tag::Table);
    table.data_ = nullptr;
}

Value Value::function(Callable fn) {
    Value v;
    ValueAccess::setPointer(v, new FunctionData{{1}, std::move(fn)}, Tag::Function);
    return v;
}

Value Value::userdata(std::shared_ptr<void> object) {
    Value v;
    ValueAccess::setPointer(v, new UserdataData{{1}, std::move(object)}, Tag::Userdata);
    return v;
}

void Value::retain() const noexcept {
    switch (ValueAccess::tag(*this)) {
        case Tag::HeapString:
            ValueAccess::pointer<StringData>(*this)->refs.fetch_add(1, std::memory_order_relaxed);
            break;
        case Tag::ArenaString: retainArena(ValueAccess::pointer<ArenaString>(*this)->arena); break;
        case Tag::Table: retainTable(ValueAccess::pointer<TableData>(*this)); break;
        case Tag::Function:
            ValueAccess::pointer<FunctionData>(*this)->refs.fetch_add(1, std::memory_order_relaxed);
            break;
        case Tag::Userdata:
            ValueAccess::pointer<UserdataData>(*this)->refs.fetch_add(1, std::memory_order_relaxed);
            break;
        default: break;
    }
}

void Value::release() noexcept {
    switch (ValueAccess::tag(*this)) {
        case Tag::HeapString: {
            auto* s = ValueAccess::pointer<StringData>(*this);
            if (s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                s->~StringData();
                ::operator delete(s);
            }
            break;
        }
        case Tag::ArenaString: releaseArena(ValueAccess::pointer<ArenaString>(*this)->arena); break;
        case Tag::Table: releaseTable(ValueAccess::pointer<TableData>(*this)); break;
        case Tag::Function: {
            auto* f = ValueAccess::pointer<FunctionData>(*this);
            if (f->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete f;
            break;
        }
        case Tag::Userdata: {
            auto* u = ValueAccess::pointer<UserdataData>(*this);
            if (u->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete u;
            break;
        }
        default: break;
    }
    ValueAccess::forget(*this);
}

Value::Kind Value::kind() const noexcept { return ValueAccess::kind(*this); }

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

double Value::asNumber() const {
    if (!isNumber()) throwWrongKind("number");
    return ValueAccess::number(*this);
}

bool Value::asBoolean() const {
    if (!isBoolean()) throwWrongKind("boolean");
    return ValueAccess::boolean(*this);
}

std::string_view Value::asString() const {
    if (!isString()) throwWrongKind("string");
    return ValueAccess::string(*this);
}

Table Value::asTable() const {
    if (!isTable()) throwWrongKind("table");
    auto* t = ValueAccess::pointer<TableData>(*this);
    retainTable(t);
    return Table(t);
}

const Callable& Value::asFunction() const {
    if (!isFunction()) throwWrongKind("function");
    return ValueAccess::pointer<FunctionData>(*this)->fn;
}

const std::shared_ptr<void>& Value::asUserdata() const {
    if (!isUserdata()) throwWrongKind("userdata");
    return ValueAccess::pointer<UserdataData>(*this)->object;
}

const void* Value::identity() const noexcept {
    return ValueAccess::tag(*this) >= Tag::Table ? ValueAccess::pointer<void>(*this) : nullptr;
}

bool operator==(const Value& a, const Value& b) noexcept {
    const Tag ta = ValueAccess::tag(a), tb = ValueAccess::tag(b);
    // Same words: the same small string, boolean, object or number bits (NaN excepted).
    if (ValueAccess::word0(a) == ValueAccess::word0(b) && ValueAccess::word1(a) == ValueAccess::word1(b))
        return !(ta == Tag::Number && std::isnan(ValueAccess::number(a)));
    switch (ta) {
        case Tag::Nil: return tb == Tag::Nil;
        case Tag::Number: return tb == Tag::Number && ValueAccess::number(a) == ValueAccess::number(b);  // 0 == -0
        case Tag::HeapString:
        case Tag::ArenaString:
            // A small string never holds the bytes of a longer one.
            return (tb == Tag::HeapString || tb == Tag::ArenaString) && ValueAccess::string(a) == ValueAccess::string(b);
        default: return false;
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
        case Value::Kind::String: return hashBytes(key.asString());
        default: return mix(reinterpret_cast<std::uintptr_t>(key.identity()));
    }
}

void buildIndex(TableData* t) {
    std::uint32_t slots = 16;
    while (slots < t->size * 2u) slots *= 2;
    auto* index = new std::uint32_t[slots + 1]() + 1;
    const std::uint32_t mask = slots - 1;
    index[-1] = mask;
    for (std::uint32_t i = 0; i < t->size; ++i) {
        std::uint64_t h = hashKey(t->entries[i].key) & mask;
        while (index[h] != 0) h = (h + 1) & mask;
        index[h] = i + 1;
    }
    deleteIndex(t->index);
    t->index = index;
}

void dropIndex(TableData* t) noexcept {
    deleteIndex(t->index);
    t->index = nullptr;
}

// Position of `key` among the own entries, or -1.
std::int64_t locate(const TableData* t, const Value& key) noexcept {
    if (key.isNumber()) {
        const double d = key.asNumber();
        if (isIntegerIn(d, t->sequence)) return static_cast<std::int64_t>(d) - 1;
    }
    if (t->index) {
        std::uint64_t h = hashKey(key) & indexMask(t);
        while (const std::uint32_t slot = t->index[h]) {
            if (t->entries[slot - 1].key == key) return slot - 1;
            h = (h + 1) & indexMask(t);
        }
        return -1;
    }
    for (std::uint32_t i = t->sequence; i < t->size; ++i)
        if (t->entries[i].key == key) return i;
    return -1;
}

// The same for a string key, without making a Value of it; a buff lookup of a choreography runs
// through here on the script thread. The short key in a table without an index, below; the rest
// in locateHashedOrLong.
std::int64_t locateHashedOrLong(const TableData* t, std::string_view key) noexcept;

// A short key in a table without an index, the usual buff lookup in a record's `ba`: a text this
// short is only ever held as a small string, whose two words are canonical (as operator== relies
// on), so comparing the words compares the texts. This path is kept apart from the rest and
// inlined into the callers, so that it runs without the hashed path's register saving. It
// compares four entries a round against a bound fixed before the loop (three entries short of
// the end), so that a round costs one compare of pointers besides the four of keys; the first
// word alone rejects an entry, the second is read only on a match.
inline std::int64_t locate(const TableData* t, std::string_view key) noexcept {
    if (t->index || key.size() > detail::kSmallCapacity) return locateHashedOrLong(t, key);
    const detail::Words w = detail::smallStringWords(key);
    const Entry* const first = t->entries;
    const Entry* const end = first + t->size;
    const auto is = [w](const Entry* e) {
        return ValueAccess::word0(e->key) == w.w0 && ValueAccess::word1(e->key) == w.w1;
    };
    const Entry* e = first + t->sequence;
    if (end - e >= 4) {
        for (const Entry* const last4 = end - 4;; e += 4) {
            if (is(e)) return e - first;
            if (is(e + 1)) return e + 1 - first;
            if (is(e + 2)) return e + 2 - first;
            if (is(e + 3)) return e + 3 - first;
            if (e + 4 > last4) break;
        }
        e += 4;
    }
    for (; e != end; ++e)
        if (is(e)) return e - first;
    return -1;
}

// The key's words are read here directly. Keys of one table often share their start ("920010",
// "920090"), so two keys of one length are compared from their last byte, which tells most of
// them apart at once; short keys without a library call. Kept out of line (see locate).
[[gnu::noinline]] std::int64_t locateHashedOrLong(const TableData* t, std::string_view key) noexcept {
    const auto matches = [key](const Value& k) {
        if (ValueAccess::kind(k) != Value::Kind::String) return false;
        const std::string_view s = ValueAccess::string(k);
        if (s.size() != key.size()) return false;
        if (s.size() > 16) return s == key;
        for (std::size_t i = s.size(); i-- > 0;)
            if (s[i] != key[i]) return false;
        return true;
    };
    if (t->index) {
        std::uint64_t h = hashBytes(key) & indexMask(t);
        while (const std::uint32_t slot = t->index[h]) {
            if (matches(t->entries[slot - 1].key)) return slot - 1;
            h = (h + 1) & indexMask(t);
        }
        return -1;
    }
    for (std::uint32_t i = t->sequence; i < t->size; ++i)
        if (matches(t->entries[i].key)) return i;
    return -1;
}

template <class Key>
const Value* findIn(const TableData* t, const Key& key) noexcept {
    std::int64_t at = locate(t, key);
    if (at >= 0) return &t->entries[at].value;
    if (t->prototype) {
        at = locate(t->prototype, key);
        if (at >= 0) return &t->prototype->entries[at].value;
    }
    return nullptr;
}

void grow(TableData* t) {
    if (t->capacity == kMaxEntries) throw std::length_error("table too large");
    const auto capacity = static_cast<std::uint32_t>(std::min<std::size_t>(t->capacity < 4 ? 4 : t->capacity * 2u, kMaxEntries));
    auto* entries = static_cast<Entry*>(::operator new(capacity * sizeof(Entry)));
    for (std::uint32_t i = 0; i < t->size; ++i) {
        new (&entries[i]) Entry(std::move(t->entries[i]));
        t->entries[i].~Entry();
    }
    if (!t->inlineEntries) ::operator delete(t->entries);
    t->entries = entries;
    setCapacity(t, capacity);
    t->inlineEntries = false;
}

void removeAt(TableData* t, std::uint32_t at) noexcept {
    drop(t, t->entries[at].key);
    drop(t, t->entries[at].value);
    for (std::uint32_t i = at; i + 1 < t->size; ++i) t->entries[i] = std::move(t->entries[i + 1]);
    t->entries[--t->size].~Entry();
    if (t->sequence > at) t->sequence = at;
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
    return ValueAccess::tag(*this) == Tag::Table ? findIn(ValueAccess::pointer<TableData>(*this), key) : nullptr;
}

const Value* Value::find(const Value& key) const noexcept {
    return isTable() ? findIn(ValueAccess::pointer<TableData>(*this), key) : nullptr;
}

const Value* Value::get(const Value& key) const noexcept {
    if (!isTable()) return nullptr;
    const auto* t = ValueAccess::pointer<TableData>(*this);
    const std::int64_t at = locate(t, key);
    return at >= 0 ? &t->entries[at].value : nullptr;
}

std::span<const Entry> Value::entries() const noexcept {
    if (!isTable()) return {};
    const auto* t = ValueAccess::pointer<TableData>(*this);
    return {t->entries, t->size};
}

std::span<const Entry> Value::prototypeEntries() const noexcept {
    if (!isTable()) return {};
    const auto* p = ValueAccess::pointer<TableData>(*this)->prototype;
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
    if (key.isNumber() && std::isnan(key.asNumber())) throw std::invalid_argument("a table key can not be nan");
}

void insert(TableData* t, Value&& key, Value&& value) {
    list(t);
    // The common case of building an array: the next key of the sequence, nothing else held.
    const bool extendsSequence =
        t->sequence == t->size && key.isNumber() && key.asNumber() == static_cast<double>(t->size) + 1.0;
    if (!extendsSequence) {
        const std::int64_t at = locate(t, key);
        if (at >= 0) {
            if (value.isNil()) {
                removeAt(t, static_cast<std::uint32_t>(at));
            } else {
                Value& held = t->entries[at].value;
                drop(t, held);
                held = std::move(value);
                adopt(t, held);
            }
            return;
        }
    }
    if (value.isNil()) return;
    if (t->size == t->capacity) grow(t);
    new (&t->entries[t->size]) Entry{std::move(key), std::move(value)};
    const std::uint32_t at = t->size++;
    adopt(t, t->entries[at].key);
    adopt(t, t->entries[at].value);
    if (extendsSequence) {
        ++t->sequence;
        return;
    }
    if (t->index) {
        if (t->size * 2u > indexMask(t) + 1) {
            buildIndex(t);
        } else {
            std::uint64_t h = hashKey(t->entries[at].key) & indexMask(t);
            while (t->index[h] != 0) h = (h + 1) & indexMask(t);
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
    for (const Entry& e : entries) checkKey(e.key);
    Table t = withCapacity(entries.size());
    for (Entry& e : entries) insert(t.data_, std::move(e.key), std::move(e.value));
    return t;
}

void Table::append(Value value) { set(Value(static_cast<double>(data_->size) + 1.0), std::move(value)); }

void Table::clear() noexcept {
    // Move the contents out first: releasing them may reach this very table again.
    TableData* t = data_;
    retainTable(t);
    const std::uint32_t size = t->size;
    Entry* entries = t->entries;
    const bool inlineEntries = t->inlineEntries;
    TableData* prototype = uncountedPrototype(t) ? nullptr : t->prototype;
    t->prototype = nullptr;
    if (!inlineEntries) {
        t->entries = nullptr;
        t->capacity = 0;
    }
    t->size = 0;
    t->sequence = 0;
    dropIndex(t);
    for (std::uint32_t i = 0; i < size; ++i) {
        drop(t, entries[i].key);
        drop(t, entries[i].value);
        entries[i].~Entry();
    }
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
    TableData* p = prototype ? std::exchange(prototype->data_, nullptr) : nullptr;
    TableData* t = data_;
    list(t);
    TableData* old = uncountedPrototype(t) ? nullptr : t->prototype;
    t->prototype = p;
    if (uncountedPrototype(t)) releaseArena(t->arena);  // never the last count: this handle holds one
    if (old) releaseTable(old);
}

bool Table::isJsonArray() const noexcept { return data_->jsonArray; }

void Table::setJsonArray(bool array) noexcept { data_->jsonArray = array; }

// ---- document blocks ----------------------------------------------------------------------------

namespace detail {

namespace {

// While a document is being built its values are handed out without touching the block's atomic
// count: the count starts this high, and the builder settles it once, when it is done.
constexpr std::uint64_t kBuildingBias = std::uint64_t{1} << 62;

// The first piece holds about what the text needs for a small document; later ones double up
// to kLargestPiece, so that little memory is left unused at the end.
constexpr std::size_t kSmallestPiece = 256;
constexpr std::size_t kFirstPieceCap = 64 * 1024;
constexpr std::size_t kLargestPiece = 1024 * 1024;
constexpr std::size_t kPieceHeader = sizeof(PieceHeader);

// A bit of a 64-bit filter of the keys a table holds; equal keys give the same bit.
std::uint64_t keyBit(const Value& key) noexcept {
    std::uint64_t h;
    switch (ValueAccess::tag(key)) {
        case Tag::Number: {
            double d = key.asNumber();
            if (d == 0.0) d = 0.0;  // 0 and -0 are one key
            h = std::bit_cast<std::uint64_t>(d);
            break;
        }
        case Tag::HeapString:
        case Tag::ArenaString: h = hashBytes(key.asString()); break;
        default: h = ValueAccess::word0(key) ^ (ValueAccess::word1(key) * 0x100000001B3ull); break;
    }
    return std::uint64_t{1} << ((h * 0x9E3779B97F4A7C15ull) >> 58);
}

}  // namespace

DocumentBuilder::~DocumentBuilder() {
    if (!arena_) return;
    // The value handed out holds a count; the bias goes.
    releaseArena(arena_, kBuildingBias - (handedOut_ ? 1 : 0));
}

inline void* DocumentBuilder::takeFromPiece(std::size_t bytes) noexcept {
    if (!arena_ || static_cast<std::size_t>(arena_->end - arena_->cur) < bytes) return nullptr;
    void* p = arena_->cur;
    arena_->cur += bytes;
    allocated_ += bytes;
    return p;
}

inline void* DocumentBuilder::allocate(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t{7};
    if (void* p = takeFromPiece(bytes)) [[likely]]
        return p;
    allocated_ += bytes;
    return allocatePiece(bytes);
}

void* DocumentBuilder::allocatePiece(std::size_t bytes) {
    if (!arena_) {
        const std::size_t want = std::clamp(textSize_ * 4, kSmallestPiece, kFirstPieceCap);
        PieceHeader* header = newPiece(kPieceHeader + sizeof(Arena) + std::max(want, bytes));
        const std::size_t size = header->size;
        char* piece = reinterpret_cast<char*>(header);
        header->before = nullptr;
        arena_ = new (piece + kPieceHeader) Arena{};
        arena_->refs.store(kBuildingBias, std::memory_order_relaxed);
        arena_->pieces = piece;
        arena_->cur = piece + kPieceHeader + sizeof(Arena);
        arena_->end = piece + size;
        arena_->nextPiece = std::min(want * 2, kLargestPiece);
    } else if (bytes > arena_->nextPiece / 2) {
        // A large table gets a piece of its own; the current piece goes on being filled.
        PieceHeader* header = newPiece(kPieceHeader + bytes);
        char* piece = reinterpret_cast<char*>(header);
        header->before = arena_->pieces;
        arena_->pieces = piece;
        return piece + kPieceHeader;
    } else {
        PieceHeader* header = newPiece(kPieceHeader + nextPieceSize(bytes));
        const std::size_t size = header->size;
        char* piece = reinterpret_cast<char*>(header);
        header->before = arena_->pieces;
        arena_->pieces = piece;
        arena_->cur = piece + kPieceHeader;
        arena_->end = piece + size;
        arena_->nextPiece = std::min(arena_->nextPiece * 2, kLargestPiece);
    }
    void* p = arena_->cur;
    arena_->cur += bytes;
    return p;
}

// The doubling size of the next piece, or less where the text left to read will not need that
// much: the bytes handed out so far per byte read, times the bytes left. Never below an eighth
// of the doubling size, so that a wrong guess costs at most eight times as many pieces, and
// never below `bytes`.
std::size_t DocumentBuilder::nextPieceSize(std::size_t bytes) const noexcept {
    const std::size_t doubling = arena_->nextPiece;
    if (!cursor_ || *cursor_ == textBegin_) return std::max(bytes, doubling);
    const auto read = static_cast<double>(*cursor_ - textBegin_);
    const auto left = static_cast<double>(textEnd_ - *cursor_);
    const double estimate = static_cast<double>(allocated_) / read * left + 4096;
    const auto wanted = static_cast<std::size_t>(std::min(estimate, static_cast<double>(doubling)));
    return std::max(bytes, std::max(wanted, doubling / 8));
}

RawValue DocumentBuilder::string(std::string_view bytes) {
    if (bytes.size() <= kSmallCapacity) {
        const Words w = smallStringWords(bytes);
        return {w.w0, w.w1};
    }
    if (bytes.size() > UINT32_MAX) throw std::length_error("string too large");
    auto* s = static_cast<ArenaString*>(allocate(sizeof(ArenaString) + bytes.size()));
    s->arena = arena_;
    s->size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(s->bytes(), bytes.data(), bytes.size());
    return {reinterpret_cast<std::uintptr_t>(s), tagWord(Tag::ArenaString)};
}

// The empty header of a table of this block at `raw`, with room for `count` entries after it.
inline TableData* DocumentBuilder::placeTable(void* raw, std::size_t count) noexcept {
    auto* t = new (raw) TableData();
    t->arena = arena_;
    if (count > 0) {
        t->inlineEntries = true;
        setCapacity(t, count);
        t->entries = reinterpret_cast<Entry*>(t + 1);
    }
    return t;
}

RawValue DocumentBuilder::table(const RawEntry* entries, std::size_t count, std::size_t sequence, bool distinct) {
    // Nearly every table a reader makes: distinct keys, few enough beyond the sequence to be
    // scanned, and room in the current piece. It is made without a call but the copy, and the
    // header is written before it, so that nothing needs keeping across the copy: the table is
    // found again from where its entries went, which memcpy returns.
    if (distinct && count - sequence <= kScanLimit && count <= kMaxEntries) {
        if (void* raw = takeFromPiece(sizeof(TableData) + count * sizeof(Entry))) {  // a multiple of 8
            TableData* t = placeTable(raw, count);
            t->size = static_cast<std::uint32_t>(count);
            t->sequence = static_cast<std::uint32_t>(sequence);
            void* const copied = std::memcpy(static_cast<void*>(t + 1), entries, count * sizeof(Entry));
            return {reinterpret_cast<std::uintptr_t>(static_cast<TableData*>(copied) - 1), tagWord(Tag::Table)};
        }
    }
    return anyTable(entries, count, sequence, distinct);
}

RawValue DocumentBuilder::anyTable(const RawEntry* entries, std::size_t count, std::size_t sequence, bool distinct) {
    if (count > kMaxEntries) throw std::length_error("table too large");
    TableData* t = placeTable(allocate(sizeof(TableData) + count * sizeof(Entry)), count);
    if (distinct) {
        // What the loop below would make of keys that are all different: every entry in its
        // place, the sequence as it stands, and the index once the entries beyond the sequence
        // are too many to scan.
        if (count > 0) std::memcpy(static_cast<void*>(t->entries), entries, count * sizeof(Entry));
        t->size = static_cast<std::uint32_t>(count);
        t->sequence = static_cast<std::uint32_t>(sequence);
        if (count - sequence > kScanLimit) {
            list(t);  // the index is the table's own memory, let go of with the block
            try {
                buildIndex(t);
            } catch (...) {
                dropIndex(t);  // out of memory for the index: lookups scan instead
            }
        }
        return {reinterpret_cast<std::uintptr_t>(t), tagWord(Tag::Table)};
    }
    // Every string and table among the entries is a part of this block, which a table holds
    // without a count: the words are all there is to take. The sequence goes as it stands.
    if (sequence > 0) std::memcpy(static_cast<void*>(t->entries), entries, sequence * sizeof(Entry));
    t->size = t->sequence = static_cast<std::uint32_t>(sequence);

    // The counts live in locals and are stored through as they change: the copies into the
    // entries would otherwise make the compiler read them back from the table each time.
    std::uint32_t size = t->size, seq = t->sequence;
    std::uint64_t filter = 0;  // of the keys beyond the sequence
    bool scanAll = false;      // the index was lost, and the filter lacks the keys it held
    constexpr std::uint64_t kNumberWord = tagWord(Tag::Number);
    constexpr std::uint64_t kSmallWord = tagWord(Tag::SmallString);
    for (std::size_t i = sequence; i < count; ++i) {
        // The entry goes into the next free place first, and stays there unless its key is held.
        // Its key is looked at in the caller's copy, which is not in the middle of being stored.
        const std::uint64_t k0 = entries[i].key.w0, k1 = entries[i].key.w1;
        Entry& slot = t->entries[size];
        std::memcpy(static_cast<void*>(&slot), &entries[i], sizeof(Entry));
        if (k1 == kNumberWord && seq == size && std::bit_cast<double>(k0) == static_cast<double>(size) + 1.0) {
            t->size = ++size;
            t->sequence = ++seq;
            continue;
        }
        std::uint64_t bit = 0;
        std::int64_t at = -1;
        if (t->index) {
            at = locate(t, slot.key);
        } else {
            bit = (k1 >> 56) == (kSmallWord >> 56)
                      ? std::uint64_t{1} << (((k0 ^ (k1 * 0x100000001B3ull)) * 0x9E3779B97F4A7C15ull) >> 58)
                      : keyBit(slot.key);
            if (scanAll || (filter & bit) || (k1 == kNumberWord && seq > 0)) at = locate(t, slot.key);
        }
        if (at >= 0) {
            // A repeated key keeps its place and takes the later value. The value it held and the
            // key given again are parts of the block that nothing refers to any more.
            std::memcpy(static_cast<void*>(&t->entries[at].value), &entries[i].value, sizeof(Value));
            continue;
        }
        const std::uint32_t pos = size;
        t->size = ++size;
        filter |= bit;
        if (t->index || size - seq > kScanLimit) {
            try {
                if (t->index) {
                    if (size * 2u > indexMask(t) + 1) {
                        buildIndex(t);
                    } else {
                        std::uint64_t h = hashKey(t->entries[pos].key) & indexMask(t);
                        while (t->index[h] != 0) h = (h + 1) & indexMask(t);
                        t->index[h] = pos + 1;
                    }
                } else {
                    list(t);  // the index is the table's own memory, let go of with the block
                    buildIndex(t);
                }
            } catch (...) {
                // Out of memory for the index: the table is scanned instead. Lookups scan when
                // there is no index, and a later change builds it again.
                dropIndex(t);
                scanAll = true;
            }
        }
    }
    return {reinterpret_cast<std::uintptr_t>(t), tagWord(Tag::Table)};
}

Value DocumentBuilder::document(RawValue root) noexcept {
    Value v = ValueAccess::fromWords(root.w0, root.w1);
    if (ValueAccess::counted(v)) {
        // At most one value is handed out per document: the reader asks once.
        handedOut_ = true;
    }
    return v;
}

}  // namespace detail

}  // namespace battlefx
