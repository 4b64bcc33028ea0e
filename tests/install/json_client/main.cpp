// A client of the JSON facility: JSON in, value text out, and back.
#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>

#include <nlohmann/json.hpp>

#include <iostream>

int main() {
    const auto doc = battlefx::json::Json::parse(R"({"920010": {"n": 2, "on": true}})");
    const battlefx::Value v = battlefx::json::toValue(doc);
    const auto text = battlefx::serialize(v);
    if (!text) return 1;
    const battlefx::json::Json back = battlefx::json::fromValue(battlefx::deserialize(*text));
    std::cout << back.dump() << "\n";
    return back == doc ? 0 : 1;
}
