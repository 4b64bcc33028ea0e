// Fuzzes the battle script reader and the battle loop: a script text is either refused with
// stage::SceneError or read, never a fault; a script that was read plays without a fault, and
// its table and its trace write.
#include "stage/script/battle.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    battlefx::stage::BattleScript script;
    try {
        script = battlefx::stage::parseBattle(text, "fuzz");
    } catch (const battlefx::stage::SceneError&) {
        return 0;  // any other exception escapes and is reported as a crash
    }
    // A display runs once per repetition it is asked for, so a count in the millions only costs
    // time; that is no fault, and would stall the fuzzer. So would thousands of actions.
    if (script.actions.size() > 200) return 0;
    for (const auto& a : script.actions)
        if (a.list && a.list->size() > 1 && std::fabs((*a.list)[1]) > 1000) return 0;

    const battlefx::stage::BattleRun run =
        battlefx::stage::runBattle(script, {battlefx::stage::RandomChoice::Mode::seeded, size});
    (void)battlefx::stage::battleTable(run, script.scene);
    (void)battlefx::stage::battleJson(run, script.scene);
    return 0;
}
