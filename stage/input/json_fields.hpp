// Reading the fields of a JSON input file (a scene, a skeleton file, a battle script): the
// checks of a field's type and bounds, each refusal naming the file, the field's path and the
// reason, and the notes of fields the format does not know.
#pragma once

#include "stage/input/json_input.hpp"
#include <battlefx/stage/scene.hpp>

#include <battlefx/value_text.hpp>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::stage {

/// The largest magnitude of a time, a duration or a coordinate.
inline constexpr double kMaxMagnitude = 1e6;
/// The largest magnitude of hit points and of a buff tick's amount, which heals by it: whole
/// numbers stay exact, and no sum of them leaves the finite range.
inline constexpr double kMaxHitPoints = 1e15;

/// Where a document's values are nested deeper than the value text allows: the path of the
/// value's field ("params", "tg", a record, "ba"; an empty component stands for any) under
/// which the value text's levels begin.
using ValueTextPlace = std::initializer_list<std::string_view>;

/// The warnings of keys given twice in `file`: "FILE: PATH: duplicate key, the last one is used".
inline void addDuplicateWarnings(std::string_view file, const DuplicateKeys& duplicates,
                                 std::vector<std::string>& warnings) {
    const std::string prefix = std::string(file) + ": ";
    for (const std::string& path : duplicates.paths)
        warnings.push_back(prefix + (path.empty() ? "" : path + ": ") + "duplicate key, the last one is used");
    if (duplicates.more)
        warnings.push_back(prefix + std::to_string(duplicates.more) + " more duplicate keys, the last of each is used");
}

class FieldReader {
public:
    /// `file` names the input in messages; `ignored`, when given, receives the paths of the
    /// fields the format does not know, and `warnings` what else is taken but worth saying
    /// ("s.json: units.hero.x: duplicate key, the last one is used").
    explicit FieldReader(std::string_view file, std::vector<std::string>* ignored = nullptr,
                         std::vector<std::string>* warnings = nullptr)
        : file_(file), ignored_(ignored), warnings_(warnings) {}

    std::string_view file() const noexcept { return file_; }
    std::vector<std::string>* ignored() const noexcept { return ignored_; }
    std::vector<std::string>* warnings() const noexcept { return warnings_; }

    /// Throws SceneError "FILE: PATH: REASON" ("FILE: REASON" at the root).
    [[noreturn]] void fail(const std::string& path, std::string_view reason) const {
        std::string msg(file_);
        msg += ": ";
        if (!path.empty()) msg += path + ": ";
        msg += reason;
        throw SceneError(msg);
    }

    static std::string child(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    static std::string item(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

    /// Notes the field at `path` as one the format does not know.
    void note(const std::string& path) const {
        if (ignored_) ignored_->push_back(path);
    }
    /// Notes every key of `obj` that is not among `keys`.
    template <class Json>
    void known(const Json& obj, std::initializer_list<std::string_view> keys, const std::string& path) const {
        if (!ignored_) return;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool found = false;
            for (auto k : keys) found = found || it.key() == k;
            if (!found) ignored_->push_back(child(path, it.key()));
        }
    }

    /// The document in `text`, nested at most `maxDepth` levels; a value under `valueText`
    /// nested deeper is refused as deeper than the value text's levels. A text that is not
    /// JSON is refused with the path where reading stopped.
    template <class Json>
    Json document(std::string_view text, std::size_t maxDepth, ValueTextPlace valueText = {}) const {
        try {
            DuplicateKeys duplicates;
            Json out = readJson<Json>(text, maxDepth, warnings_ ? &duplicates : nullptr);
            if (warnings_) addDuplicateWarnings(file_, duplicates, *warnings_);
            return out;
        } catch (const JsonInputError& e) {
            const auto& c = e.components();
            if (e.kind() == JsonInputError::Kind::depth && valueText.size() != 0 && c.size() > valueText.size()) {
                bool under = true;
                std::size_t i = 0;
                for (std::string_view want : valueText) {
                    under = under && (want.empty() || c[i] == want);
                    ++i;
                }
                if (under)
                    fail(e.path(valueText.size(), false),
                         "nested deeper than the value text's " + std::to_string(kMaxValueTextNesting) + " levels");
            }
            fail(e.path(), e.reason());
        }
    }

    template <class Json>
    double number(const Json& j, const std::string& path) const {
        if (!j.is_number()) fail(path, "expected a number");
        const double v = j.template get<double>();
        if (!std::isfinite(v)) fail(path, "expected a finite number");
        return v;
    }
    /// A number of at most `limit` in magnitude (a time, duration or coordinate by default).
    template <class Json>
    double bounded(const Json& j, const std::string& path, double limit = kMaxMagnitude) const {
        const double v = number(j, path);
        if (std::fabs(v) > limit) {
            char bound[32];
            std::snprintf(bound, sizeof bound, "%.0f", limit);
            fail(path, std::string("expected a number from -") + bound + " to " + bound);
        }
        return v;
    }
    template <class Json>
    std::optional<double> optNumber(const Json& obj, std::string_view key, const std::string& path) const {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return std::nullopt;
        return number(*it, child(path, key));
    }
    template <class Json>
    std::optional<double> optBounded(const Json& obj, std::string_view key, const std::string& path,
                                     double limit = kMaxMagnitude) const {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return std::nullopt;
        return bounded(*it, child(path, key), limit);
    }
    template <class Json>
    const Json& object(const Json& j, const std::string& path) const {
        if (!j.is_object()) fail(path, "expected an object");
        return j;
    }
    template <class Json>
    const Json& array(const Json& j, const std::string& path, std::string_view what = "expected a list") const {
        if (!j.is_array()) fail(path, what);
        return j;
    }
    template <class Json>
    std::string string(const Json& j, const std::string& path) const {
        if (!j.is_string()) fail(path, "expected a string");
        return j.template get<std::string>();
    }
    /// A string that is not empty; refused as "expected WHAT".
    template <class Json>
    std::string text(const Json& j, const std::string& path, std::string_view what) const {
        if (!j.is_string() || j.template get_ref<const std::string&>().empty())
            fail(path, "expected " + std::string(what));
        return j.template get<std::string>();
    }

private:
    std::string_view file_;
    std::vector<std::string>* ignored_;
    std::vector<std::string>* warnings_;
};

}  // namespace battlefx::stage
