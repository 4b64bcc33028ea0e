#include "stage/input/json_input.hpp"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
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
        // 406: a number too large for a double ("1e400").
        if constexpr (std::is_base_of_v<nlohmann::detail::out_of_range, Exception>) {
            if (e.id == 406) {
                std::vector<std::string> where = components();
                std::string reason = "number out of range";
                if (where.empty()) reason += " at " + position(text_, at - std::min(at, token.size()));
                throw JsonInputError(JsonInputError::Kind::numberRange, std::move(where), std::move(reason));
            }
        }
        throw JsonInputError(JsonInputError::Kind::syntax, {}, "not valid JSON: " + untagged(e));
    }

private:
    struct Frame {
        Json* value;
        String key;                                          // objects: the key being read
        std::unordered_map<String, std::size_t> keyIndex{};  // large ordered objects: key → place
    };

    bool open(Json&& container) {
        if (frames_.size() >= maxDepth_)
            throw JsonInputError(JsonInputError::Kind::depth, components(), "nested deeper than " + std::to_string(maxDepth_) + " levels");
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
        if (duplicates_->paths.size() < kMaxDuplicateNotes) duplicates_->paths.push_back(joinPath(components()));
        else ++duplicates_->more;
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

}  // namespace

template <class Json>
Json readJson(std::string_view text, std::size_t maxDepth, DuplicateKeys* duplicates) {
    // The parser takes a zero byte for the end of the input; anything after one would be lost.
    if (const auto zero = text.find('\0'); zero != std::string_view::npos)
        throw JsonInputError(JsonInputError::Kind::syntax, {}, "not valid JSON: a zero byte at " + position(text, zero));
    Builder<Json> builder(text, maxDepth, duplicates);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return builder.take();
}

template nlohmann::json readJson<nlohmann::json>(std::string_view, std::size_t, DuplicateKeys*);
template nlohmann::ordered_json readJson<nlohmann::ordered_json>(std::string_view, std::size_t, DuplicateKeys*);

}  // namespace battlefx::stage
