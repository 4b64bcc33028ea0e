#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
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

 private:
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

    Json table(const Value& t) {
        for (const void* id : open_)
            if (id == t.identity()) throw ValueTextError("can not serialize a cyclic table.");
        if (open_.size() == kMaxValueTextNesting) tooDeep();
        open_.push_back(t.identity());

        // The entries as serialize writes them: the table's own, then its prototype's others.
        std::vector<const Entry*> entries;
        entries.reserve(t.entries().size() + t.prototypeEntries().size());
        for (const Entry& e : t.entries()) entries.push_back(&e);
        for (const Entry& e : t.prototypeEntries())
            if (!t.get(e.key)) entries.push_back(&e);

        const double n = static_cast<double>(entries.size());
        bool array = true;
        for (const Entry* e : entries) {
            if (!e->key.isNumber()) {
                array = false;
                break;
            }
            const double k = e->key.asNumber();
            if (!(k >= 1 && k <= n && k == std::floor(k))) {
                array = false;
                break;
            }
        }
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
                if (!fresh)
                    throw ValueTextError("can not write two keys with the text \"" + it->first + "\" as JSON.");
                it->second = convert(e->value);
            }
        }
        open_.pop_back();
        return out;
    }

    std::vector<const void*> open_;  // the tables being converted, outermost first
};

}  // namespace

Value toValue(const Json& j) { return toValueAt(j, 0); }

Json fromValue(const Value& v) { return Converter().convert(v); }

}  // namespace battlefx::json
