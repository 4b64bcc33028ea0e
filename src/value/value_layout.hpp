// What the two words of a Value hold. Private to the library: the public header keeps the words
// opaque, and only the code of the value, its text and the document builder reads them.
#pragma once

#include <battlefx/value.hpp>

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace battlefx::detail {

struct Arena;

static_assert(std::endian::native == std::endian::little, "the small string layout assumes little-endian");
static_assert(sizeof(Value) == 16);

// w0 holds the number's bits, the boolean (0 or 1) or the pointer; w1 holds the tag in its top
// byte. A small string fills bytes 0..13 of the value and keeps its length in byte 14; the unused
// bytes are zero, so that equal small strings are equal words. An absent value is two zero words.
//
// HeapString and everything after it are reference counted; an ArenaString counts the block of
// the document it belongs to.
enum class Tag : std::uint8_t { Nil, Number, Boolean, SmallString, HeapString, ArenaString, Table, Function, Userdata };

inline constexpr std::size_t kSmallCapacity = 14;

constexpr std::uint64_t tagWord(Tag tag) noexcept { return std::uint64_t(tag) << 56; }

// A shared immutable string: the count, the length and the bytes in one allocation.
struct StringData {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
};

// A string of a document block: the block it counts, the length and the bytes.
struct ArenaString {
    Arena* arena;
    std::uint32_t size;
    char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
};

// The two words of a small string of `bytes` (at most kSmallCapacity of them), gathered with a
// few whole-word loads rather than a call to memcpy: the reader makes one for nearly every key.
struct Words {
    std::uint64_t w0;
    std::uint64_t w1;
};
inline Words smallStringWords(std::string_view bytes) noexcept {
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
        lo = std::uint64_t{p[0]} | (std::uint64_t{p[n / 2]} << (8 * (n / 2))) | (std::uint64_t{p[n - 1]} << (8 * (n - 1)));
    }
    return {lo, hi | (std::uint64_t{n} << 48) | tagWord(Tag::SmallString)};
}

// The words of a value, for the library's code that is no member of Value.
struct ValueAccess {
    static Tag tag(const Value& v) noexcept { return static_cast<Tag>(v.w1_ >> 56); }
    static bool counted(const Value& v) noexcept { return tag(v) >= Tag::HeapString; }
    static std::uint64_t word0(const Value& v) noexcept { return v.w0_; }
    static std::uint64_t word1(const Value& v) noexcept { return v.w1_; }
    static void setWords(Value& v, std::uint64_t w0, std::uint64_t w1) noexcept {
        v.w0_ = w0;
        v.w1_ = w1;
    }
    // A value of the words `w0` and `w1`, taking over whatever count they stand for.
    static Value fromWords(std::uint64_t w0, std::uint64_t w1) noexcept {
        Value v;
        setWords(v, w0, w1);
        return v;
    }
    template <class P>
    static P* pointer(const Value& v) noexcept {
        return reinterpret_cast<P*>(static_cast<std::uintptr_t>(v.w0_));
    }
    template <class P>
    static void setPointer(Value& v, P* p, Tag tag) noexcept {
        setWords(v, reinterpret_cast<std::uintptr_t>(p), tagWord(tag));
    }
    // Empties `v` without letting go of what it refers to.
    static void forget(Value& v) noexcept { setWords(v, 0, 0); }
    // Moves the words of `from` into the raw storage `to`, leaving `from` empty.
    static void relocate(Value& from, Value* to) noexcept {
        auto* w = reinterpret_cast<std::uint64_t*>(to);
        w[0] = from.w0_;
        w[1] = from.w1_;
        forget(from);
    }

    static double number(const Value& v) noexcept { return std::bit_cast<double>(v.w0_); }
    static bool boolean(const Value& v) noexcept { return v.w0_ != 0; }
    // The bytes of a value that is a string.
    static std::string_view string(const Value& v) noexcept {
        switch (tag(v)) {
            case Tag::SmallString:
                return {reinterpret_cast<const char*>(&v), static_cast<std::size_t>((v.w1_ >> 48) & 0xff)};
            case Tag::HeapString: {
                auto* s = pointer<StringData>(v);
                return {s->bytes(), s->size};
            }
            default: {
                auto* s = pointer<ArenaString>(v);
                return {s->bytes(), s->size};
            }
        }
    }
    static Value::Kind kind(const Value& v) noexcept {
        constexpr Value::Kind kinds[] = {Value::Kind::Nil,    Value::Kind::Number, Value::Kind::Boolean,
                                         Value::Kind::String, Value::Kind::String, Value::Kind::String,
                                         Value::Kind::Table,  Value::Kind::Function, Value::Kind::Userdata};
        return kinds[static_cast<std::uint8_t>(tag(v))];
    }
};

}  // namespace battlefx::detail
