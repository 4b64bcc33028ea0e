#include "stage/input/json_input.hpp"

#include <battlefx/value_text.hpp>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace battlefx::stage {

JsonInputError::JsonInputError(Kind kind, std::vector<std::string> components, std::string reason)
    : std::runtime_error(reason), kind_(kind), components_(std::move(components)), reason_(std::move(reason)) {}

std::string JsonInputError::path(std::size_t keep, bool markCut) const { return joinPath(components_, keep, markCut); }

std::string joinPath(const std::vector<std::string>& components, std::size_t keep, bool markCut) {
    std::string out;
    const std::size_t n = std::min(keep, components.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& c = components[i];
        if (!out.empty() && (c.empty() || c.front() != '[')) out += '.';
        out += c;
    }
    if (markCut && n < components.size()) out += "…";
    return out;
}

namespace {

// "line 3, column 7" of the byte at `offset` (both from 1; columns count bytes).
std::string position(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// The library's message without its "[json.exception.parse_error.101] " tag.
std::string untagged(const std::exception& e) {
    std::string what = e.what();
    if (what.rfind("[json.exception.", 0) == 0)
        if (auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
    return what;
}

// The parser's error as a JsonInputError; `where` gives the path at which reading stopped.
template <class Exception, class Where>
[[noreturn]] void refuse(std::string_view text, std::size_t at, const std::string& token, const Exception& e, Where where) {
    // 406: a number too large for a double ("1e400").
    if constexpr (std::is_base_of_v<nlohmann::detail::out_of_range, Exception>) {
        if (e.id == 406) {
            std::vector<std::string> components = where();
            std::string reason = "number out of range";
            if (components.empty()) reason += " at " + position(text, at - std::min(at, token.size()));
            throw JsonInputError(JsonInputError::Kind::numberRange, std::move(components), std::move(reason));
        }
    }
    throw JsonInputError(JsonInputError::Kind::syntax, {}, "not valid JSON: " + untagged(e));
}

[[noreturn]] void refuseDepth(std::vector<std::string> components, std::size_t maxDepth) {
    throw JsonInputError(JsonInputError::Kind::depth, std::move(components),
                         "nested deeper than " + std::to_string(maxDepth) + " levels");
}

// Notes a key given twice at `path`: the first kMaxDuplicateNotes of them, then only a count.
void noteDuplicate(DuplicateKeys& duplicates, std::string path) {
    if (duplicates.paths.size() < kMaxDuplicateNotes) duplicates.paths.push_back(std::move(path));
    else ++duplicates.more;
}

[[noreturn]] void refuseZeroByte(std::string_view text, std::size_t zero) {
    throw JsonInputError(JsonInputError::Kind::syntax, {}, "not valid JSON: a zero byte at " + position(text, zero));
}

// Builds the document from the parser's events, keeping the path of what is being read.
template <class Json>
class Builder {
public:
    using String = typename Json::string_t;
    using Object = typename Json::object_t;
    static constexpr bool kOrdered = std::is_same_v<Json, nlohmann::ordered_json>;

    Builder(std::string_view text, std::size_t maxDepth, DuplicateKeys* duplicates)
        : text_(text), maxDepth_(maxDepth), duplicates_(duplicates) {}

    Json take() { return std::move(root_); }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool b) { return put(Json(b)); }
    bool number_integer(typename Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(typename Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(typename Json::number_float_t v, const String&) { return put(Json(v)); }
    bool string(String& s) { return put(Json(s)); }
    bool binary(typename Json::binary_t& b) { return put(Json(std::move(b))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(String& k) {
        frames_.back().key = k;
        return true;
    }
    bool end_object() {
        frames_.pop_back();
        return true;
    }
    bool end_array() {
        frames_.pop_back();
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        refuse(text_, at, token, e, [this] { return components(); });
    }

private:
    struct Frame {
        Json* value;
        String key;                                          // objects: the key being read
        std::unordered_map<String, std::size_t> keyIndex{};  // large ordered objects: key → place
    };

    bool open(Json&& container) {
        if (frames_.size() >= maxDepth_)
            refuseDepth(components(), maxDepth_);
        Json* at = place(std::move(container));
        frames_.push_back({at, {}});
        return true;
    }

    bool put(Json&& v) {
        place(std::move(v));
        return true;
    }

    // Stores `v` where the parser stands and returns where it went. An open container only
    // ever gains entries while it is the innermost one, so the places of the open ones stay put.
    Json* place(Json&& v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) {
            auto& a = f.value->template get_ref<typename Json::array_t&>();
            a.push_back(std::move(v));
            return &a.back();
        }
        auto& o = f.value->template get_ref<Object&>();
        if constexpr (kOrdered) {
            // The ordered object looks a key up by a scan; past a few keys an index does it.
            using Entries = typename Object::Container;
            Entries& entries = o;
            constexpr std::size_t kScanned = 16;
            if (f.keyIndex.empty() && entries.size() >= kScanned)
                for (std::size_t i = 0; i < entries.size(); ++i) f.keyIndex.emplace(entries[i].first, i);
            if (f.keyIndex.empty()) {
                for (auto& e : entries)
                    if (e.first == f.key) {
                        duplicate();
                        return &(e.second = std::move(v));
                    }
            } else if (auto it = f.keyIndex.find(f.key); it != f.keyIndex.end()) {
                duplicate();
                return &(entries[it->second].second = std::move(v));
            } else {
                f.keyIndex.emplace(f.key, entries.size());
            }
            entries.emplace_back(f.key, std::move(v));
            return &entries.back().second;
        } else {
            auto [at, added] = o.try_emplace(f.key);
            if (!added) duplicate();
            return &(at->second = std::move(v));
        }
    }

    // Notes the key being read as one given before.
    void duplicate() {
        if (!duplicates_) return;
        noteDuplicate(*duplicates_, joinPath(components()));
    }

    // The path of what is being read.
    std::vector<std::string> components() const {
        std::vector<std::string> out;
        const std::size_t n = frames_.size();
        for (std::size_t i = 0; i < n; ++i) {
            const bool last = i + 1 == n;
            const Json& v = *frames_[i].value;
            if (v.is_array()) {
                // An open child already has its place; an entry being read takes the next.
                const std::size_t index = v.size() - (last ? 0 : 1);
                out.push_back("[" + std::to_string(index) + "]");
            } else {
                out.push_back(std::string(frames_[i].key));
            }
        }
        return out;
    }

    std::string_view text_;
    std::size_t maxDepth_;
    DuplicateKeys* duplicates_;
    Json root_;
    std::vector<Frame> frames_;
};

// Where a reader that holds no document stands: per open list, how many of its values have
// begun; per open object, the key being read. The path is the one Builder gives.
struct Level {
    bool array = false;
    std::size_t count = 0;    // lists: the values begun
    std::string key;          // objects: the key being read
    std::uint64_t keyAt = 0;  // objects: the key's place among all the keys of the text
    std::size_t base = 0;     // TextReader: where the object's entries begin among the waiting ones
    std::size_t textAt = 0;   // TextReader: where the container's text begins
};

std::vector<std::string> pathOf(const std::vector<Level>& levels) {
    std::vector<std::string> out;
    out.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        if (l.array) {
            // An open child has begun; a value being read would be the next.
            const std::size_t index = l.count - (i + 1 == levels.size() ? 0 : 1);
            out.push_back("[" + std::to_string(index) + "]");
        } else {
            out.push_back(l.key);
        }
    }
    return out;
}

// Tells a JsonEvents of the parser's events, with readJson's depth bound and notes of keys
// given twice (each open object keeps the keys it has had, only when they are noted).
class EventReader {
public:
    EventReader(std::string_view text, std::size_t maxDepth, JsonEvents& events, DuplicateKeys* duplicates)
        : text_(text), maxDepth_(maxDepth), events_(events), duplicates_(duplicates) {}

    bool null() {
        begin();
        events_.null();
        return true;
    }
    bool boolean(bool b) {
        begin();
        events_.boolean(b);
        return true;
    }
    bool number_integer(nlohmann::json::number_integer_t v) {
        begin();
        events_.number(static_cast<double>(v));
        return true;
    }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) {
        begin();
        events_.number(static_cast<double>(v));
        return true;
    }
    bool number_float(double v, const std::string&) {
        begin();
        events_.number(v);
        return true;
    }
    bool string(std::string& s) {
        begin();
        events_.string(s);
        return true;
    }
    bool binary(nlohmann::json::binary_t&) {  // not in a JSON text
        begin();
        events_.null();
        return true;
    }
    bool start_object(std::size_t) {
        open(false);
        events_.startObject();
        return true;
    }
    bool start_array(std::size_t) {
        open(true);
        events_.startArray();
        return true;
    }
    bool key(std::string& k) {
        levels_.back().key = k;
        events_.key(k);
        return true;
    }
    bool end_object() {
        levels_.pop_back();
        if (duplicates_) keys_.pop_back();
        events_.endObject();
        return true;
    }
    bool end_array() {
        levels_.pop_back();
        events_.endArray();
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        refuse(text_, at, token, e, [this] { return pathOf(levels_); });
    }

private:
    // A value begins where the reader stands.
    void begin() {
        if (levels_.empty()) return;
        Level& l = levels_.back();
        if (l.array) {
            ++l.count;
            return;
        }
        if (duplicates_ && !keys_.back().insert(l.key).second) noteDuplicate(*duplicates_, joinPath(pathOf(levels_)));
    }
    void open(bool array) {
        if (levels_.size() >= maxDepth_)
            refuseDepth(pathOf(levels_), maxDepth_);
        begin();
        levels_.emplace_back().array = array;
        if (duplicates_ && !array) keys_.emplace_back();
    }

    std::string_view text_;
    std::size_t maxDepth_;
    JsonEvents& events_;
    DuplicateKeys* duplicates_;
    std::vector<Level> levels_;
    std::vector<std::unordered_set<std::string>> keys_;  // per open object, when keys are noted
};

// Writes the value text of a JSON text from the parser's events, as serialize writes the value
// that json::toValue makes of the document Builder<nlohmann::json> builds, without the value or
// the document between. Only the text is held, until the whole input has been read: a list's
// entries are written in order as they come; an object's are pieces of the text that are put
// in key order (the document's) when it ends, the last of a key given twice taking its place
// and nulls left out. The keys given twice are noted in the order of the text, as Builder notes
// them.
class TextReader {
public:
    TextReader(std::string_view text, std::size_t maxDepth, DuplicateKeys* duplicates)
        : text_(text), maxDepth_(maxDepth), duplicates_(duplicates) {}

    // Hands out the text once the parser has read the whole of its input; false for a null.
    bool finish(const json::TextSink& sink) {
        if (duplicates_) {
            keepEarliestNotes(kMaxDuplicateNotes);
            std::sort(notes_.begin(), notes_.end());
            for (auto& [at, path] : notes_) duplicates_->paths.push_back(std::move(path));
            duplicates_->more = dropped_;
        }
        if (rootIsNull_) return false;
        if (!rootPieces_) {
            sink(out_);
            return true;
        }
        // The outermost object: its entries in key order straight from where they wait.
        sink("{\n");
        for (const auto& [begin, end] : *rootPieces_) sink(std::string_view(out_).substr(begin, end - begin));
        sink("}");
        return true;
    }

    bool null() { return scalar(Value(), true); }
    bool boolean(bool b) { return scalar(Value(b)); }
    bool number_integer(nlohmann::json::number_integer_t v) { return scalar(Value(static_cast<double>(v))); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) { return scalar(Value(static_cast<double>(v))); }
    bool number_float(double v, const std::string&) { return scalar(Value(v)); }
    bool string(std::string& s) { return scalar(Value(std::string_view(s))); }
    bool binary(nlohmann::json::binary_t&) { return scalar(Value(), true); }  // not in a JSON text

    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool key(std::string& k) {
        Level& l = levels_.back();
        l.key = k;
        l.keyAt = keys_++;
        return true;
    }
    bool end_object() {
        const Level& l = levels_.back();
        const std::size_t base = l.base, n = pieces_.size() - base;
        // Sorted by key, a key's entries in the order of the text.
        std::vector<std::uint32_t> order(n);
        std::iota(order.begin(), order.end(), std::uint32_t{0});
        auto keyOf = [&](std::uint32_t i) -> const std::string& { return pieces_[base + i].key; };
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
        std::vector<std::pair<std::size_t, std::size_t>> kept;
        kept.reserve(n);
        bool inPlace = true;  // the kept pieces are all there are, in the order they stand
        for (std::size_t i = 0; i < n;) {
            std::size_t last = i;
            while (last + 1 < n && keyOf(order[last + 1]) == keyOf(order[i])) {
                ++last;
                if (duplicates_) noteDuplicate(base + order[last]);
            }
            const Piece& p = pieces_[base + order[last]];
            inPlace = inPlace && last == i && order[i] == i && !p.null;
            if (!p.null) kept.emplace_back(p.begin, p.end);
            i = last + 1;
        }
        pieces_.resize(base);
        const std::size_t entriesAt = l.textAt + 2;  // past "{\n"
        levels_.pop_back();
        if (levels_.empty()) {
            rootPieces_ = std::move(kept);
            return true;
        }
        if (!inPlace) {
            const std::string waiting = out_.substr(entriesAt);
            out_.resize(entriesAt);
            for (const auto& [begin, end] : kept) out_.append(waiting, begin - entriesAt, end - begin);
        }
        out_ += '}';
        return ended();
    }
    bool end_array() {
        levels_.pop_back();
        out_ += '}';
        if (levels_.empty()) return true;
        return ended();
    }

    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        refuse(text_, at, token, e, [this] { return pathOf(levels_); });
    }

private:
    // An entry of an object, waiting for its place: its key, where the key stands in the text,
    // and its piece of the value text, "[key]=value,\n" (none for a null).
    struct Piece {
        std::string key;
        std::uint64_t keyAt;
        std::size_t begin, end;
        bool null;
    };

    // A value begins where the parser stands: its entry's "[key]=" goes out, unless it is null.
    void begin(bool null) {
        if (levels_.empty()) {
            rootIsNull_ = null;
            return;
        }
        Level& l = levels_.back();
        if (l.array) {
            ++l.count;
            if (null) return;  // a null leaves its key out, as toValue leaves it out
            out_ += '[';
            out_ += std::to_string(l.count);
            out_ += "]=";
            return;
        }
        // A null waits until the object ends: given after the same key, it is the last value.
        pieces_.push_back({l.key, l.keyAt, out_.size(), out_.size(), null});
        if (null) return;
        out_ += '[';
        serializeInto(scratch_, Value(std::string_view(l.key)));
        out_ += scratch_;
        out_ += "]=";
    }

    // The value that began last has ended: its entry's line ends.
    bool ended() {
        if (levels_.empty()) return true;
        out_ += ",\n";
        if (!levels_.back().array) pieces_.back().end = out_.size();
        return true;
    }

    bool scalar(const Value& v, bool null = false) {
        begin(null);
        if (null) return true;
        serializeInto(scratch_, v);
        out_ += scratch_;
        return ended();
    }

    bool open(bool array) {
        if (levels_.size() >= maxDepth_)
            refuseDepth(pathOf(levels_), maxDepth_);
        begin(false);
        Level& l = levels_.emplace_back();
        l.array = array;
        l.base = pieces_.size();
        l.textAt = out_.size();
        out_ += "{\n";
        return true;
    }

    // Notes the key of the piece at `at` of the innermost object as one given before.
    void noteDuplicate(std::size_t at) {
        Level& l = levels_.back();
        std::string reading = std::move(l.key);
        l.key = pieces_[at].key;
        notes_.emplace_back(pieces_[at].keyAt, joinPath(pathOf(levels_)));
        l.key = std::move(reading);
        if (notes_.size() >= 2 * kMaxDuplicateNotes) keepEarliestNotes(kMaxDuplicateNotes);
    }

    void keepEarliestNotes(std::size_t keep) {
        if (notes_.size() <= keep) return;
        std::nth_element(notes_.begin(), notes_.begin() + static_cast<std::ptrdiff_t>(keep), notes_.end());
        dropped_ += notes_.size() - keep;
        notes_.resize(keep);
    }

    std::string_view text_;
    std::size_t maxDepth_;
    DuplicateKeys* duplicates_;
    std::vector<Level> levels_;
    std::string out_;             // the text of the open containers, outermost first
    std::string scratch_;         // the text of one scalar or key
    std::vector<Piece> pieces_;   // the entries of the open objects, outermost first
    bool rootIsNull_ = false;
    std::optional<std::vector<std::pair<std::size_t, std::size_t>>> rootPieces_;  // an outermost object's, in key order
    std::uint64_t keys_ = 0;      // the keys read so far
    std::vector<std::pair<std::uint64_t, std::string>> notes_;  // keys given twice: place, path
    std::size_t dropped_ = 0;     // notes past the earliest kept
};

}  // namespace

template <class Json>
Json readJson(std::string_view text, std::size_t maxDepth, DuplicateKeys* duplicates) {
    // The parser takes a zero byte for the end of the input; anything after one would be lost.
    if (const auto zero = text.find('\0'); zero != std::string_view::npos) refuseZeroByte(text, zero);
    Builder<Json> builder(text, maxDepth, duplicates);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return builder.take();
}

template nlohmann::json readJson<nlohmann::json>(std::string_view, std::size_t, DuplicateKeys*);
template nlohmann::ordered_json readJson<nlohmann::ordered_json>(std::string_view, std::size_t, DuplicateKeys*);

void readJsonEvents(std::string_view text, std::size_t maxDepth, JsonEvents& events, DuplicateKeys* duplicates) {
    if (const auto zero = text.find('\0'); zero != std::string_view::npos) refuseZeroByte(text, zero);
    EventReader reader(text, maxDepth, events, duplicates);
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
}

bool writeJsonValueText(std::string_view text, std::size_t maxDepth, const json::TextSink& sink, DuplicateKeys* duplicates) {
    if (const auto zero = text.find('\0'); zero != std::string_view::npos) refuseZeroByte(text, zero);
    TextReader reader(text, maxDepth, duplicates);
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    return reader.finish(sink);
}

}  // namespace battlefx::stage
