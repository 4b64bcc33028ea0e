// A scripted battle, played as the game client plays one: each action's choreography is called
// when the previous one's returned duration has passed, the events it reports are applied at
// their times (HP, buffs), and the buff choreographies are called as buffs land, tick and end.
// Everything is recorded on one reference stage, so that the whole battle is one trace.
#pragma once

#include <battlefx/stage/recording_host.hpp>
#include <battlefx/stage/scene.hpp>
#include "stage/report/page.hpp"

#include <battlefx/registry.hpp>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::stage {

/// One action of a battle script.
struct BattleAction {
    enum class Kind : std::uint8_t {
        call,  ///< a choreography called with sponsors, targets and records
        tick,  ///< a buff's tick: its `_update` choreography with the amount
        end,   ///< a buff's end: its `_remove` choreography
    };
    Kind kind = Kind::call;
    std::string name;  ///< call: the choreography's name; tick and end: the buff id ("920010")
    /// call: indexes into the script's units; tick and end: `sponsors` holds the carrier.
    std::vector<std::size_t> sponsors, targets;
    std::vector<SponsorRecord> sp;
    std::vector<HitRecord> tg;
    std::optional<std::vector<double>> list;  ///< call: a display's or buff visual's positional list
    double amount = 0;                         ///< tick: the amount
    std::deque<Value> buffData;                ///< what the hit records' `ba` point to

    BattleAction() = default;
    BattleAction(BattleAction&&) = default;
    BattleAction& operator=(BattleAction&&) = default;
    BattleAction(const BattleAction&) = delete;  // the hit records point into `buffData`
    BattleAction& operator=(const BattleAction&) = delete;
};

/// A battle script: the units (as a scene gives them, with their HP), the effect assets, the
/// start time, and the actions in order.
struct BattleScript {
    Scene scene;
    std::vector<BattleAction> actions;
};

/// Where a battle finds its choreographies by name; the registry by default.
using ChoreographyLookup = std::function<const Choreography*(std::string_view)>;
/// The registry's entry of that name, or none.
const Choreography* registered(std::string_view name);

/// Parses a battle script; `file` names it in error messages (and skeleton paths are taken from
/// its folder). A wrong field throws SceneError naming the file, the field's path and the reason
/// ("battle.json: actions[2].tick: expected a buff id as text"). Fields the format does not
/// know are added to `ignored`, as their paths.
/// Keys given twice are added to `warnings` when given, as parseScene does.
BattleScript parseBattle(std::string_view text, std::string_view file, std::vector<std::string>* ignored = nullptr,
                         const ChoreographyLookup& lookup = registered, std::vector<std::string>* warnings = nullptr);
/// Reads and parses a battle script file.
BattleScript loadBattle(const std::string& path, std::vector<std::string>* ignored = nullptr,
                        const ChoreographyLookup& lookup = registered, std::vector<std::string>* warnings = nullptr);

/// The built-in demo battle: a hero and a pet against two foes, a buff applied, ticked and ended.
std::string_view demoBattleText() noexcept;
BattleScript demoBattle();

/// What a step of the battle did: an action of the script, or a buff's `_add` started by an
/// `ADD_BUFF`.
struct BattleStep {
    enum class Kind : std::uint8_t { call, tick, end, add };
    Kind kind = Kind::call;
    std::string buff;         ///< tick, end, add: the buff id
    std::string on;           ///< tick, end, add: the carrier
    std::string choreography;  ///< the name called; empty when none is registered for a buff change
    double start = 0;
    double duration = 0;  ///< as returned (0 when nothing was called)
    /// The step's records in the battle's trace: [first, end).
    std::size_t firstRecord = 0, endRecord = 0;
    std::vector<std::size_t> sponsors, targets;  ///< call: unit indexes
};

/// An event that a step reported, as the battle applied it.
struct AppliedEvent {
    std::size_t step = 0;    ///< index into BattleRun::steps
    std::size_t record = 0;  ///< its record in the trace
    double t = 0;
    std::size_t unit = 0;  ///< index into the script's units
    EventType type = EventType::DECREASE_HP;
    double amount = 0;                  ///< HP events: the amount reported
    std::string buff;                   ///< ADD_BUFF: the buff id
    double hpBefore = 0, hpAfter = 0;   ///< HP events: the unit's HP around it (never below 0)
};

/// A battle as played.
struct BattleRun {
    /// Every record of every step, in call order; `start` is the script's, `duration` the time
    /// from it to the end of the last action.
    Trace trace;
    std::vector<BattleStep> steps;      ///< in the order they were called
    std::vector<AppliedEvent> events;   ///< in time order (events of one time in report order)
    std::vector<double> hp;             ///< per unit, after every event
    /// Per unit, the buffs it holds after the last action, in the order they landed.
    std::vector<std::vector<std::string>> buffs;
};

/// How far a battle may go, as a scene is bounded: its clock stays within ±kMaxBattleTime
/// seconds, like a scene's times, and its trace holds at most kMaxBattleRecords records.
inline constexpr double kMaxBattleTime = 1e6;
inline constexpr std::size_t kMaxBattleRecords = 1'000'000;

/// A battle that went past one of those bounds: what() says which action and which bound
/// ("actions[3] (hurt5) ends at 1060000 s, past the battle's 1000000 s").
class BattleLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Plays the script as the client would:
/// - each action starts when the previous one's returned duration has passed (a negative or
///   non-finite duration counts as 0, with a warning);
/// - DECREASE_HP and ADD_HP change the unit's HP at their times, never below 0;
/// - an ADD_BUFF makes the unit hold the buff from its time and calls `buff_<id>_add`, when it
///   is registered, at that time with the buff's amount (the buff data if it is a number, or
///   its field "amount"; else 0); its duration does not hold up the next action;
/// - a tick calls `buff_<id>_update` with its amount, an end calls `buff_<id>_remove` and the
///   unit no longer holds the buff; a tick or end of a buff the unit does not hold then is
///   played all the same, with a warning.
/// Throws BattleLimitError as soon as an action takes the battle past its bounds.
BattleRun runBattle(const BattleScript& script, RandomChoice random = {}, const ChoreographyLookup& lookup = registered);

/// The battle for a person: each step's start, what it called and its duration, the events it
/// reported with the HP they leave, then the buffs held, the final HP and the warnings.
std::string battleTable(const BattleRun& run, const Scene& scene);
/// The battle as one trace document (the trace format), with `actions` (each step's kind,
/// name, start, duration and records), `hp` (final, by unit) and `buffs` (held, by unit).
std::string battleJson(const BattleRun& run, const Scene& scene);

/// The battle's steps as the page names them: what each called, and on whom ("hero → foe",
/// "on foe2"); a step that called nothing has no band.
std::vector<PageAction> pageActions(const BattleRun& run, const Scene& scene);

/// The battle's hits as the page marks their misses: the targets of each call of an attack or
/// a skill with their hit records, over the call's records.
std::vector<PageHit> pageHits(const BattleRun& run, const BattleScript& script,
                              const ChoreographyLookup& lookup = registered);

}  // namespace battlefx::stage
