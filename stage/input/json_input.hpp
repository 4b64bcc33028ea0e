// Reading JSON input (scene files, `battlefx value write`): nesting bounded while reading, so
// that no deep document reaches a recursive copy or conversion; every error with the path of
// the field it is in; a zero byte refused rather than read as the end; objects with many keys
// read in linear time.
#pragma once

#include <battlefx/json.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::stage {

/// Why a JSON text can not be read: the path of the field in which reading stopped (its
/// components, for example {"units", "hero", "x"} or {"[0]"}) and the reason in plain words:
/// "not valid JSON: parse error at line 1, column 9: …", "number out of range",
/// "nested deeper than 200 levels".
class JsonInputError : public std::runtime_error {
public:
    enum class Kind { syntax, numberRange, depth };

    JsonInputError(Kind kind, std::vector<std::string> components, std::string reason);

    Kind kind() const noexcept { return kind_; }
    const std::vector<std::string>& components() const noexcept { return components_; }
    const std::string& reason() const noexcept { return reason_; }
    /// The components joined as the scene's messages write paths ("units.hero.x",
    /// "params.tg[0].ba", "[3].a"), the first `keep` of them, with "…" when some are left out
    /// and `markCut` holds.
    std::string path(std::size_t keep = 8, bool markCut = true) const;

private:
    Kind kind_;
    std::vector<std::string> components_;
    std::string reason_;
};

/// Components joined as the scene's messages write paths ("units.hero.x", "params.tg[0].ba",
/// "[3].a"), the first `keep` of them, with "…" when some are left out and `markCut` holds.
std::string joinPath(const std::vector<std::string>& components, std::size_t keep = 8, bool markCut = true);

/// The keys given twice in a document, as their paths: at most kMaxDuplicateNotes of them, and
/// how many more there were.
struct DuplicateKeys {
    std::vector<std::string> paths;
    std::size_t more = 0;
};
inline constexpr std::size_t kMaxDuplicateNotes = 100;

/// The document in `text`, holding lists and objects at most `maxDepth` levels deep (the
/// outermost counts as 1). Objects keep their keys in the order of the text when `Json` is
/// nlohmann::ordered_json; a key given twice keeps the later value (in the earlier place), and
/// is noted in `duplicates` when given. Throws JsonInputError.
template <class Json>
Json readJson(std::string_view text, std::size_t maxDepth, DuplicateKeys* duplicates = nullptr);

/// What a reader of a JSON text that holds no document is told, in the order of the text:
/// each value as it starts (a scalar whole, a list or an object by its start and its end), and
/// before each value in an object, its key.
class JsonEvents {
public:
    virtual ~JsonEvents() = default;
    virtual void key(const std::string& key) = 0;
    virtual void startObject() = 0;
    virtual void endObject() = 0;
    virtual void startArray() = 0;
    virtual void endArray() = 0;
    virtual void null() = 0;
    virtual void boolean(bool b) = 0;
    virtual void number(double d) = 0;  ///< integers as the nearest double, as get<double> gives them
    virtual void string(const std::string& s) = 0;
};

/// Reads `text` as readJson<nlohmann::json> does, with the same bound, errors and notes of keys
/// given twice, telling `events` of each value instead of building the document. Throws
/// JsonInputError, as readJson does, before any event when the text has a zero byte, and
/// otherwise where reading stops.
void readJsonEvents(std::string_view text, std::size_t maxDepth, JsonEvents& events, DuplicateKeys* duplicates = nullptr);

/// Hands `sink` the value text of the JSON in `text`, the text that serialize writes of what
/// json::toValue makes of readJson<nlohmann::json>(text, maxDepth, duplicates), the same errors
/// and notes included, without the document or the value between: only the text waits, until
/// the whole input has been read. Returns false, handing out nothing, for a JSON null (which has
/// no value text). Throws JsonInputError before any piece is handed out.
bool writeJsonValueText(std::string_view text, std::size_t maxDepth, const json::TextSink& sink, DuplicateKeys* duplicates = nullptr);

extern template nlohmann::json readJson<nlohmann::json>(std::string_view, std::size_t, DuplicateKeys*);
extern template nlohmann::ordered_json readJson<nlohmann::ordered_json>(std::string_view, std::size_t, DuplicateKeys*);

}  // namespace battlefx::stage
