#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace battlefx::json {

namespace {

[[noreturn]] void tooDeep() {
    throw ValueTextError("can not convert a table nested deeper than " + std::to_string(kMaxValueTextNesting) +
                         " levels.");
}

Value toValueAt(const Json& j, int depth) {
    switch (j.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: return {};
        case Json::value_t::boolean: return Value(j.get<bool>());
        case Json::value_t::number_integer: return Value(static_cast<double>(j.get<std::int64_t>()));
        case Json::value_t::number_unsigned: return Value(static_cast<double>(j.get<std::uint64_t>()));
        case Json::value_t::number_float: return Value(j.get<double>());
        case Json::value_t::string: return Value(j.get_ref<const std::string&>());
        case Json::value_t::binary: throw ValueTextError("can not convert a binary JSON value.");
        case Json::value_t::array: {
            if (depth == kMaxValueTextNesting) tooDeep();
            Table t = Table::withCapacity(j.size());
            t.setJsonArray(true);
            double key = 0;
            // A null element leaves its key out, as an absent value in a table does.
            for (const Json& element : j) t.set(Value(++key), toValueAt(element, depth + 1));
            return t;
        }
        case Json::value_t::object: {
            if (depth == kMaxValueTextNesting) tooDeep();
            Table t = Table::withCapacity(j.size());
            for (const auto& [key, element] : j.items()) t.set(Value(key), toValueAt(element, depth + 1));
            return t;
        }
    }
    return {};
}

class Converter {
 public:
    Json convert(const Value& v) {
        switch (v.kind()) {
            case Value::Kind::Nil: return nullptr;
            case Value::Kind::Boolean: return v.asBoolean();
            case Value::Kind::String: return std::string(v.asString());
            case Value::Kind::Number: return number(v.asNumber());
            case Value::Kind::Table: return table(v);
            default: throw ValueTextError("can not serialize a " + std::string(v.kindName()) + " type.");
        }
    }

    static Json number(double d) {
        if (std::isnan(d)) throw ValueTextError("can not serialize a nan number.");
        if (std::isinf(d)) throw ValueTextError("can not write an infinite number as JSON.");
        // Whole numbers go out as JSON integers ("5", not "5.0"); -0 stays a real.
        if (d == std::floor(d) && std::abs(d) < 9007199254740992.0 && !(d == 0 && std::signbit(d)))
            return static_cast<std::int64_t>(d);
        return d;
    }

    static std::string keyText(const Value& key) {
        switch (key.kind()) {
            case Value::Kind::String: return std::string(key.asString());
            case Value::Kind::Boolean: return key.asBoolean() ? "true" : "false";
            case Value::Kind::Number: return *serialize(key);
            default: throw ValueTextError("can not write a " + std::string(key.kindName()) + " key as JSON.");
        }
    }

    // The entries as serialize writes them: the table's own, then its prototype's others.
    static std::vector<const Entry*> entriesOf(const Value& t) {
        std::vector<const Entry*> entries;
        entries.reserve(t.entries().size() + t.prototypeEntries().size());
        for (const Entry& e : t.entries()) entries.push_back(&e);
        for (const Entry& e : t.prototypeEntries())
            if (!t.get(e.key)) entries.push_back(&e);
        return entries;
    }

    // Whether the keys are exactly 1..n.
    static bool isArray(const std::vector<const Entry*>& entries) {
        const double n = static_cast<double>(entries.size());
        for (const Entry* e : entries) {
            if (!e->key.isNumber()) return false;
            const double k = e->key.asNumber();
            if (!(k >= 1 && k <= n && k == std::floor(k))) return false;
        }
        return true;
    }

    // Enters a table, refusing a cycle and a nesting too deep.
    static void enter(std::vector<const void*>& open, const Value& t) {
        for (const void* id : open)
            if (id == t.identity()) throw ValueTextError("can not serialize a cyclic table.");
        if (open.size() == kMaxValueTextNesting) tooDeep();
        open.push_back(t.identity());
    }

    [[noreturn]] static void twoKeys(const std::string& text) {
        throw ValueTextError("can not write two keys with the text \"" + text + "\" as JSON.");
    }

 private:
    Json table(const Value& t) {
        enter(open_, t);
        const std::vector<const Entry*> entries = entriesOf(t);
        const bool array = isArray(entries);
        Json out;
        if (entries.empty()) {
            out = t.asTable().isJsonArray() ? Json::array() : Json::object();
        } else if (array) {
            // The keys are 1..n without repeats, so every slot is filled once.
            out = Json::array();
            out.get_ref<Json::array_t&>().resize(entries.size());
            for (const Entry* e : entries)
                out[static_cast<std::size_t>(e->key.asNumber()) - 1] = convert(e->value);
        } else {
            out = Json::object();
            for (const Entry* e : entries) {
                auto [it, fresh] = out.get_ref<Json::object_t&>().try_emplace(keyText(e->key));
                if (!fresh) twoKeys(it->first);
                it->second = convert(e->value);
            }
        }
        open_.pop_back();
        return out;
    }

    std::vector<const void*> open_;  // the tables being converted, outermost first
};

// Raises what Converter would raise for `v`, in the same order, without making the document.
class Checker {
 public:
    void check(const Value& v) {
        switch (v.kind()) {
            case Value::Kind::Nil:
            case Value::Kind::Boolean: return;
            case Value::Kind::String: see(v.asString()); return;
            case Value::Kind::Number: Converter::number(v.asNumber()); return;
            case Value::Kind::Table: table(v); return;
            default: throw ValueTextError("can not serialize a " + std::string(v.kindName()) + " type.");
        }
    }

    // Whether every string and key seen is ASCII, which dump writes without a look at UTF-8.
    bool ascii() const noexcept { return ascii_; }

 private:
    void table(const Value& t) {
        Converter::enter(open_, t);
        const std::vector<const Entry*> entries = Converter::entriesOf(t);
        if (Converter::isArray(entries)) {
            for (const Entry* e : entries) check(e->value);
        } else {
            std::unordered_set<std::string> texts;
            for (const Entry* e : entries) {
                std::string text = Converter::keyText(e->key);
                see(text);
                if (texts.contains(text)) Converter::twoKeys(text);
                texts.insert(std::move(text));
                check(e->value);
            }
        }
        open_.pop_back();
    }

    void see(std::string_view s) noexcept {
        if (ascii_) ascii_ = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    std::vector<const void*> open_;
    bool ascii_ = true;
};

// What dumpValue writes: the document that Converter would make, walked in the order in which
// dump writes it (list entries by index, object keys sorted), each scalar written by the JSON
// library itself so that its text is dump's to the byte.
class Dumper {
 public:
    // With a null sink, the text is made and let go: a pass that finds what dump would raise.
    Dumper(int indent, const TextSink* sink) : indent_(indent), sink_(sink) {}

    void run(const Value& v) {
        write(v, 0);
        flush();
    }

 private:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;

    void flush() {
        if (sink_ && !out_.empty()) (*sink_)(out_);
        out_.clear();
    }
    void put(std::string_view s) {
        out_ += s;
        if (out_.size() >= kPiece) flush();
    }
    void put(char c) { out_ += c; }
    void newline(int depth) {
        if (indent_ < 0) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * static_cast<std::size_t>(indent_), ' ');
    }

    void write(const Value& v, int depth) {
        switch (v.kind()) {
            case Value::Kind::Nil: put("null"); break;
            case Value::Kind::Boolean: put(v.asBoolean() ? "true" : "false"); break;
            case Value::Kind::String: put(Json(std::string(v.asString())).dump()); break;
            case Value::Kind::Number: put(Converter::number(v.asNumber()).dump()); break;
            case Value::Kind::Table: table(v, depth); break;
            default: break;  // checked before: Converter refuses it
        }
    }

    void table(const Value& t, int depth) {
        std::vector<const Entry*> entries = Converter::entriesOf(t);
        if (entries.empty()) {
            put(t.asTable().isJsonArray() ? "[]" : "{}");
            return;
        }
        if (Converter::isArray(entries)) {
            std::vector<const Value*> slots(entries.size());
            for (const Entry* e : entries) slots[static_cast<std::size_t>(e->key.asNumber()) - 1] = &e->value;
            entries = {};
            put('[');
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (i > 0) put(',');
                newline(depth + 1);
                write(*slots[i], depth + 1);
            }
            newline(depth);
            put(']');
            return;
        }
        // The keys' texts, sorted as the document's object keeps them; a number's or a boolean's
        // text is made here, a string's is the key's own bytes.
        std::deque<std::string> made;
        std::vector<std::pair<std::string_view, const Value*>> keyed;
        keyed.reserve(entries.size());
        for (const Entry* e : entries) {
            if (e->key.isString()) {
                keyed.emplace_back(e->key.asString(), &e->value);
            } else {
                made.push_back(Converter::keyText(e->key));
                keyed.emplace_back(made.back(), &e->value);
            }
        }
        entries = {};
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        put('{');
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            if (i > 0) put(',');
            newline(depth + 1);
            put(Json(std::string(keyed[i].first)).dump());
            put(indent_ < 0 ? ":" : ": ");
            write(*keyed[i].second, depth + 1);
        }
        newline(depth);
        put('}');
    }

    int indent_;
    const TextSink* sink_;
    std::string out_;
};

}  // namespace

Value toValue(const Json& j) { return toValueAt(j, 0); }

Json fromValue(const Value& v) { return Converter().convert(v); }

void dumpValue(const Value& v, int indent, const TextSink& sink) {
    Checker checker;
    checker.check(v);
    // A pass that writes nothing raises dump's type_error for a text that is not UTF-8.
    if (!checker.ascii()) Dumper(indent, nullptr).run(v);
    Dumper(indent, &sink).run(v);
}

}  // namespace battlefx::json
