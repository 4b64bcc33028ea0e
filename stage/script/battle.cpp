// Battle scripts: playing them as the client plays a battle, and writing what happened (reading
// them is in stage/input/battle_script.cpp).
#include "stage/script/battle.hpp"

#include "stage/report/playback.hpp"

#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace battlefx::stage {

namespace {

// ---- playing a script ----------------------------------------------------------------------------

constexpr double kEps = 1e-9;

// An event as reported, kept past the call.
struct Reported {
    Actor unit;
    double t;
    EventType type;
    double amount;
    std::string buff;
    double buffAmount;  // ADD_BUFF: the amount its `_add` is called with
    std::size_t record;
};

// The battle's event sink: it records each event on the stage and keeps it for the battle.
class BattleSink final : public EventSink {
public:
    explicit BattleSink(RecordingHost& host) : host_(host) {}
    // Grows through the whole battle and is not cleared, because Battle keeps positions in it:
    // `applied_` is the next report to apply, and `stepOfReport_` runs parallel to it.
    std::vector<Reported> reported;

    void onEvent(Actor unit, double time, EventType type, const EventParams& p) override {
        // Read before the host records the event, so it is the index the event's own record gets;
        // read afterwards, it would lie past that record.
        const std::size_t record = host_.records().size();
        host_.onEvent(unit, time, type, p);
        double buffAmount = 0;
        if (type == EventType::ADD_BUFF && p.buffData) {
            // The buff's amount, for its `_add`: the data itself if a number, or its "amount".
            const Value& v = *p.buffData;
            if (v.isNumber()) {
                buffAmount = v.asNumber();
            } else if (v.isTable()) {
                try {
                    const json::Json j = json::fromValue(v);
                    // A table with amount 12 gives 12. A missing amount, or one that is not a
                    // number, leaves 0.
                    if (auto a = j.find("amount"); a != j.end() && a->is_number()) buffAmount = a->get<double>();
                } catch (const std::exception&) {
                    // data JSON can not hold has no amount
                }
            }
        }
        reported.push_back({unit, time, type, p.amount, std::string(p.buffId), buffAmount, record});
    }

private:
    RecordingHost& host_;
};

// Plays one script from start to end. The time `now` moves from action to action; `callAction`
// runs an action's choreography, which records on the host and reports events through the sink,
// and `applyReported` then turns those reports into held buffs and `_add` calls. HP is left to
// `finish`, since events can be reported out of time order. An object serves for one `play`, which
// moves the results out of it.
class Battle {
public:
    // The context gets references to the host, the sink and one random source, so those members
    // are declared before it. The cast gives both arms of the choice the common type RandomSource.
    // The fixed source returns the high bound in `high` mode and the low one otherwise.
    Battle(const BattleScript& script, RandomChoice random, const ChoreographyLookup& lookup)
        : script_(script), lookup_(lookup), host_(script.scene), sink_(host_), seeded_(random.seed),
          fixed_(random.mode == RandomChoice::Mode::high),
          ctx_(host_, random.mode == RandomChoice::Mode::seeded ? static_cast<RandomSource&>(seeded_) : fixed_, &sink_) {
        held_.resize(script.scene.units.size());
    }

    BattleRun play() {
        // The client's loop: call each action when the previous one's duration has passed,
        // then apply what it reported.
        double now = script_.scene.start;
        for (std::size_t i = 0; i < script_.actions.size(); ++i) {
            // An index and not a reference, because `applyReported` may append `_add` steps and so
            // reallocate `run_.steps`.
            const std::size_t step = callAction(script_.actions[i], now);
            applyReported();
            const double d = run_.steps[step].duration;
            // Written as a negated range test so that NaN is caught along with negative and
            // infinite durations.
            if (!(d >= 0 && std::isfinite(d)))
                warn(label(run_.steps[step]) + " at " + readable(now) + " returned " + readable(d) +
                     ": the next action starts at once");
            // With start 0 and durations 1.5 and 2 the actions begin at 0 and 1.5 and the battle
            // ends at 3.5. The `_add` steps do not move the time.
            now += (d >= 0 && std::isfinite(d)) ? d : 0;
            const std::string which = "actions[" + std::to_string(i) + "] (" + label(run_.steps[step]) + ")";
            // Checked once the action and its `_add` calls are done, so a single action can
            // overshoot before the battle stops. Ending exactly at the limit is accepted.
            if (now > kMaxBattleTime)
                throw BattleLimitError(which + " ends at " + readable(now) + " s, past the battle's " +
                                       readable(kMaxBattleTime) + " s");
            if (host_.records().size() > kMaxBattleRecords)
                throw BattleLimitError(which + " takes the battle to " + std::to_string(host_.records().size()) +
                                       " records, past its " + std::to_string(kMaxBattleRecords));
        }
        finish(now);
        return std::move(run_);
    }

private:
    // One landing of a buff. The same buff can be in a unit's list several times, and `since` is
    // the event's own time, which may lie after the moment the action was called.
    struct Held {
        std::string buff;
        double since;
    };

    class FixedRandom final : public RandomSource {
    public:
        explicit FixedRandom(bool high) : high_(high) {}
        int uniform(int low, int high) override { return high_ ? high : low; }

    private:
        bool high_;
    };

    std::string unitName(std::size_t i) const { return script_.scene.units[i].name; }
    std::string label(const BattleStep& s) const {
        switch (s.kind) {
            case BattleStep::Kind::call: return s.choreography;
            case BattleStep::Kind::tick: return "tick " + s.buff + " on " + s.on;
            case BattleStep::Kind::end: return "end " + s.buff + " on " + s.on;
            case BattleStep::Kind::add: return "ADD_BUFF " + s.buff + " on " + s.on;
        }
        return {};
    }
    void warn(std::string w) {
        if (std::find(warnings_.begin(), warnings_.end(), w) == warnings_.end()) warnings_.push_back(std::move(w));
    }

    // The stage as an engine's would stand at `t`: each unit where the moves so far have taken
    // it and facing as the flips so far have turned it, so that the next call's queries answer
    // from there. Only the units' moves and flips decide that, so playback reads just those,
    // gathered as the battle goes.
    void standAt(double t) {
        const auto& all = host_.records();
        // `seen_` survives between calls, so a record is looked at once however many calls the
        // battle has.
        for (; seen_ < all.size(); ++seen_) {
            const auto* a = std::get_if<ActionRecord>(&all[seen_]);
            // The actor has to be a unit of the scene, which keeps moves of effects out of the
            // units' playback.
            if (a && a->actor && script_.scene.findUnit(*a->actor) &&
                (a->kind == ActionKind::moveTo || a->kind == ActionKind::moveBy || a->kind == ActionKind::flip))
                unitMoves_.records.push_back(*a);
        }
        unitMoves_.start = script_.scene.start;
        const Playback playback(unitMoves_, script_.scene);
        for (std::size_t u = 0; u < script_.scene.units.size(); ++u) {
            const ActorState s = playback.at(u, t);
            // Places all units again, since the time asked for can go back: an `_add` plays at its
            // event's time, and the next action at its own.
            host_.placeUnit(u, s.x, s.y, s.z, s.facing);
        }
    }

    // Calls `c` at `t` and records the step.
    std::size_t call(BattleStep s, const Choreography* c, ActorList sp, ActorList tg, const Params& pa, double t) {
        // Has to come before the choreography runs, as its queries read the stage. Without a
        // choreography nothing asks, but the step is still recorded, with an empty name and an
        // empty record range.
        if (c) standAt(t);
        s.start = t;
        s.firstRecord = host_.records().size();
        if (c) {
            s.choreography = std::string(c->name);
            s.duration = (*c)(ctx_, sp, tg, pa, t);
        }
        s.endRecord = host_.records().size();
        run_.steps.push_back(std::move(s));
        // Fills in the entries for reports made during this call and leaves older ones alone. With
        // 3 reports before, 5 now and this step at index 2, entries 3 and 4 become 2.
        stepOfReport_.resize(sink_.reported.size(), run_.steps.size() - 1);
        return run_.steps.size() - 1;
    }

    // A buff that lands later than `t` is not held yet, even if its report is already in. The
    // tolerance covers rounding: a landing at 0.1 + 0.2 still counts as held at 0.3.
    bool holds(std::size_t unit, const std::string& buff, double t) const {
        return std::any_of(held_[unit].begin(), held_[unit].end(),
                           [&](const Held& h) { return h.buff == buff && h.since <= t + kEps; });
    }

    std::size_t callAction(const BattleAction& a, double now) {
        BattleStep s;
        if (a.kind == BattleAction::Kind::call) {
            s.kind = BattleStep::Kind::call;
            s.sponsors = a.sponsors;
            s.targets = a.targets;
            std::vector<Actor> sp, tg;
            for (std::size_t i : a.sponsors) sp.push_back(host_.unit(i));
            for (std::size_t i : a.targets) tg.push_back(host_.unit(i));
            // The lookup may find nothing; the parameters then stay empty, as they are derived
            // from the choreography, and `call` records a step without visuals.
            const Choreography* c = lookup_(a.name);
            return call(std::move(s), c, sp, tg, c ? paramsOf(*c, a.sp, a.tg, a.list) : Params{}, now);
        }
        // For a tick or an end the first sponsor is the unit that carries the buff, so the list
        // must not be empty.
        const std::size_t carrier = a.sponsors[0];
        const bool tick = a.kind == BattleAction::Kind::tick;
        s.kind = tick ? BattleStep::Kind::tick : BattleStep::Kind::end;
        s.buff = a.name;
        s.on = unitName(carrier);
        // Has to be asked before the removal below, or an `end` would find its buff already gone
        // and warn. The visual plays even after a warning.
        if (!holds(carrier, a.name, now))
            warn(std::string(tick ? "tick" : "end") + " of buff " + a.name + " at " + readable(now) + ": " + s.on +
                 " does not hold it");
        // Removes all landings up to now and keeps later ones: with landings at 1 and 5, an end at
        // 3 leaves the one at 5. This does not depend on a `_remove` choreography being there.
        if (!tick)
            std::erase_if(held_[carrier], [&](const Held& h) { return h.buff == a.name && h.since <= now + kEps; });
        const Actor on[] = {host_.unit(carrier)};
        const Choreography* c = lookup_("buff_" + a.name + (tick ? "_update" : "_remove"));
        return call(std::move(s), c, on, {}, Params::forBuff(tick ? a.amount : 0), now);
    }

    // Applies the events reported since the last call, and those of the `_add` visuals that
    // they start, in report order.
    void applyReported() {
        // The size is read again on every pass, so reports made by an `_add` are applied in this
        // same loop, including further buffs that they hand over.
        for (; applied_ < sink_.reported.size(); ++applied_) {
            const Reported e = sink_.reported[applied_];  // a copy: an `_add` call may add reports
            // Handle 2 is unit 0 and handle 4 is unit 2. Handles 0 and 1 have no index here, so
            // the test below rules them out before `u` is used.
            const std::size_t u = e.unit.handle - 2;       // the stage's unit handles follow the scene
            if (e.unit.handle < 2 || u >= script_.scene.units.size()) {
                warn("an event at " + readable(e.t) + " names no unit of the battle");
                continue;
            }
            // The two zeros are HP before and after, which `finish` fills in once the events are
            // in time order.
            events_.push_back({stepOfReport_[applied_], e.record, e.t, u, e.type, e.amount, e.buff, 0, 0});
            if (e.type != EventType::ADD_BUFF) continue;
            // The unit holds the buff from the event's time whether or not an `_add` choreography
            // is found.
            held_[u].push_back({e.buff, e.t});
            if (const Choreography* add = lookup_("buff_" + e.buff + "_add")) {
                BattleStep s;
                s.kind = BattleStep::Kind::add;
                s.buff = e.buff;
                s.on = unitName(u);
                const Actor on[] = {e.unit};
                // Plays at the event's time and not at the end of the action, so the start times
                // of `run_.steps` need not ascend.
                call(std::move(s), add, on, {}, Params::forBuff(e.buffAmount), e.t);
            }
        }
    }

    // Runs once, after the last action, and builds the results from what was collected. The sort
    // is stable, so events at the same time keep their report order, which can matter to the HP
    // because of the lower bound.
    void finish(double end) {
        // HP in time order, never below 0.
        std::stable_sort(events_.begin(), events_.end(),
                         [](const AppliedEvent& a, const AppliedEvent& b) { return a.t < b.t; });
        run_.hp.clear();
        for (const Unit& u : script_.scene.units) run_.hp.push_back(u.hp);
        for (AppliedEvent& e : events_) {
            double& hp = run_.hp[e.unit];
            e.hpBefore = hp;
            // The bound applies at each event and not to the sum: from 1000, a loss of 1200 gives
            // 0 and a gain of 50 then gives 50, where the plain sum would be -150. The scene's HP
            // is the starting value and sets no upper bound.
            if (e.type == EventType::DECREASE_HP) hp = std::max(hp - e.amount, 0.0);
            if (e.type == EventType::ADD_HP) hp = std::max(hp + e.amount, 0.0);
            e.hpAfter = hp;
        }
        run_.events = std::move(events_);
        for (const auto& list : held_) {
            std::vector<std::string> ids;
            // Lists a buff once however often it landed, in the order of its first remaining
            // landing.
            for (const Held& h : list)
                if (std::find(ids.begin(), ids.end(), h.buff) == ids.end()) ids.push_back(h.buff);
            run_.buffs.push_back(std::move(ids));
        }
        Trace& t = run_.trace;
        t.name = "battle";
        t.start = script_.scene.start;
        t.duration = end - script_.scene.start;
        // Empties the host's records; the steps' `firstRecord` and `endRecord` stay valid as
        // indices into the trace.
        t.records = std::move(host_.records());
        t.displays = std::move(host_.displays());
        for (const BattleStep& s : run_.steps) t.callStarts.emplace_back(s.firstRecord, s.start);
        std::stable_sort(t.callStarts.begin(), t.callStarts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        t.warnings = std::move(host_.warnings());
        // The host's warnings come first, followed by the battle's own that are not among them.
        for (auto& w : warnings_)
            if (std::find(t.warnings.begin(), t.warnings.end(), w) == t.warnings.end()) t.warnings.push_back(std::move(w));
    }

    // The script and the lookup are held by reference and must outlive the battle; `runBattle`
    // meets this by playing within one expression.
    const BattleScript& script_;
    const ChoreographyLookup& lookup_;
    // The order of these members matters: they are initialized as declared, and `sink_` refers to
    // `host_`, while `ctx_` refers to the host, the sink and a random source.
    RecordingHost host_;
    BattleSink sink_;
    SeededRandom seeded_;
    FixedRandom fixed_;
    Context ctx_;
    std::vector<std::vector<Held>> held_;  // per unit
    std::vector<AppliedEvent> events_;
    std::vector<std::string> warnings_;
    std::vector<std::size_t> stepOfReport_;  // per report of the sink: the step that made it
    std::size_t applied_ = 0;
    Trace unitMoves_;       // the units' moves and flips so far
    std::size_t seen_ = 0;  // records looked through for them
    BattleRun run_;
};

}  // namespace

const Choreography* registered(std::string_view name) { return root().find(name); }


BattleRun runBattle(const BattleScript& script, RandomChoice random, const ChoreographyLookup& lookup) {
    return Battle(script, random, lookup).play();
}

// ---- writing a battle ------------------------------------------------------------------------------

namespace {

// Text that is already as wide as the column is returned whole, never cut.
std::string padLeft(const std::string& s, std::size_t width) {
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string names(const Scene& scene, const std::vector<std::size_t>& units) {
    std::string out;
    for (std::size_t i : units) out += (out.empty() ? "" : ", ") + scene.units[i].name;
    return out.empty() ? "nobody" : out;
}

std::string describeStep(const BattleStep& s, const Scene& scene) {
    std::string out;
    switch (s.kind) {
        case BattleStep::Kind::call:
            out = s.choreography + "  " + names(scene, s.sponsors) + " -> " + names(scene, s.targets);
            break;
        case BattleStep::Kind::tick: out = "tick " + s.buff + " on " + s.on; break;
        case BattleStep::Kind::end: out = "end " + s.buff + " on " + s.on; break;
        case BattleStep::Kind::add: out = "buff " + s.buff + " lands on " + s.on; break;
    }
    // A buff step without a choreography names the one that was looked for, as in "tick burn on A:
    // no buff_burn_update, nothing shown". The suffixes have to match those used in `callAction`
    // and `applyReported`.
    if (s.kind != BattleStep::Kind::call)
        out += s.choreography.empty() ? ": no buff_" + s.buff + (s.kind == BattleStep::Kind::tick ? "_update"
                                                                 : s.kind == BattleStep::Kind::end ? "_remove"
                                                                                                   : "_add") +
                                            ", nothing shown"
                                      : ": " + s.choreography;
    return out;
}

}  // namespace

std::string battleTable(const BattleRun& run, const Scene& scene) {
    std::ostringstream out;
    out << "battle from " << readable(run.trace.start) << "\n";
    // Each step's events, in the time order of run.events.
    std::vector<std::vector<const AppliedEvent*>> eventsOf(run.steps.size());
    // Grouping in one pass keeps the time order within a step. The pointers refer to elements of
    // `run.events`, which is not changed while they are in use.
    for (const AppliedEvent& e : run.events)
        if (e.step < eventsOf.size()) eventsOf[e.step].push_back(&e);
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
        const BattleStep& s = run.steps[i];
        // The extra indent sets `_add` steps apart from the script's own actions.
        out << padLeft(readable(s.start), 10) << "  " << (s.kind == BattleStep::Kind::add ? "  " : "")
            << printable(describeStep(s, scene)) << "  duration " << readable(s.duration) << "\n";
        for (const AppliedEvent* ep : eventsOf[i]) {
            const AppliedEvent& e = *ep;
            out << padLeft(readable(e.t), 16) << "  " << printable(scene.units[e.unit].name) << " " << eventTypeName(e.type) << " ";
            if (e.type == EventType::ADD_BUFF) out << printable(e.buff) << "\n";
            else out << readable(e.amount) << "  HP " << readable(e.hpBefore) << " -> " << readable(e.hpAfter) << "\n";
        }
    }
    out << "end " << readable(run.trace.start + run.trace.duration) << " (duration " << readable(run.trace.duration)
        << ")\n";
    out << "buffs held:";
    for (std::size_t u = 0; u < scene.units.size(); ++u) {
        out << (u ? "; " : " ") << printable(scene.units[u].name) << " ";
        // `run.buffs` and `run.hp` have one entry per unit of the scene, in its order, so this has
        // to be the scene the battle was played with.
        if (run.buffs[u].empty()) out << "none";
        for (std::size_t k = 0; k < run.buffs[u].size(); ++k) out << (k ? ", " : "") << printable(run.buffs[u][k]);
    }
    out << "\nfinal HP:";
    for (std::size_t u = 0; u < scene.units.size(); ++u)
        out << (u ? ", " : " ") << printable(scene.units[u].name) << " " << readable(run.hp[u]) << "/" << readable(scene.units[u].hp);
    out << "\n";
    for (const auto& w : run.trace.warnings) out << "warning: " << printable(w) << "\n";
    return out.str();
}

std::string battleJson(const BattleRun& run, const Scene& scene) {
    // Indexed by the numeric value of BattleStep::Kind, so the order here must follow the enum's.
    static constexpr const char* kKinds[] = {"call", "tick", "end", "add"};
    TraceJson actions = TraceJson::array();
    for (const BattleStep& s : run.steps) {
        // A step whose choreography was not found gets a null name and not an empty string.
        TraceJson a = {{"kind", kKinds[static_cast<int>(s.kind)]},
                       {"name", s.choreography.empty() ? TraceJson(nullptr) : TraceJson(s.choreography)}};
        if (s.kind == BattleStep::Kind::call) {
            TraceJson sp = TraceJson::array(), tg = TraceJson::array();
            for (std::size_t i : s.sponsors) sp.push_back(scene.units[i].name);
            for (std::size_t i : s.targets) tg.push_back(scene.units[i].name);
            a["sponsors"] = std::move(sp);
            a["targets"] = std::move(tg);
        } else {
            a["buff"] = s.buff;
            a["on"] = s.on;
        }
        a["start"] = traceNumber(s.start);
        a["duration"] = traceNumber(s.duration);
        // A half-open range into "records": [4, 7] covers records 4, 5 and 6, and equal numbers
        // mean that the step recorded nothing.
        a["records"] = {s.firstRecord, s.endRecord};
        actions.push_back(std::move(a));
    }
    // Made as objects from the start, so that a scene without units writes {} and not null.
    TraceJson hp = TraceJson::object(), buffs = TraceJson::object();
    for (std::size_t u = 0; u < scene.units.size(); ++u) {
        hp[scene.units[u].name] = traceNumber(run.hp[u]);
        buffs[scene.units[u].name] = run.buffs[u];
    }
    TraceJson out = {{"name", run.trace.name},
                     {"start", traceNumber(run.trace.start)},
                     {"duration", traceNumber(run.trace.duration)},
                     {"records", recordsJson(run.trace.records)},
                     {"warnings", run.trace.warnings},
                     {"actions", std::move(actions)},
                     {"hp", std::move(hp)},
                     {"buffs", std::move(buffs)}};
    // Indents by two spaces. nlohmann's dump throws on a string that is not valid UTF-8.
    return out.dump(2);
}

std::vector<PageAction> pageActions(const BattleRun& run, const Scene& scene) {
    // Hides the free function `names`: here an empty list gives empty text and not "nobody", and
    // an index outside the scene gives "?".
    const auto names = [&](const std::vector<std::size_t>& units) {
        std::string out;
        for (std::size_t u : units) {
            if (!out.empty()) out += ", ";
            out += u < scene.units.size() ? scene.units[u].name : "?";
        }
        return out;
    };
    std::vector<PageAction> actions;
    for (const BattleStep& s : run.steps) {
        // Steps without a choreography are left out, so positions in the result do not line up
        // with `run.steps`.
        if (s.choreography.empty()) continue;
        std::string who = s.kind == BattleStep::Kind::call ? names(s.sponsors) : "on " + s.on;
        // A call by A on B and C reads "A → B, C"; without targets it is just "A", with no arrow.
        if (s.kind == BattleStep::Kind::call && !s.targets.empty()) who += " → " + names(s.targets);
        actions.push_back({s.choreography, std::move(who), s.start, s.duration});
    }
    return actions;
}

std::vector<PageHit> pageHits(const BattleRun& run, const BattleScript& script, const ChoreographyLookup& lookup) {
    std::vector<PageHit> hits;
    // The steps of the script's actions come in their order, with the `_add` steps of the buffs
    // they hand over between them.
    std::size_t action = 0;
    for (const BattleStep& s : run.steps) {
        // `play` records one step for each action besides the `_add` steps, so skipping those
        // keeps the two lists in pace: the steps call, add, tick, call belong to actions 0, none,
        // 1 and 2.
        if (s.kind == BattleStep::Kind::add) continue;
        if (action >= script.actions.size()) break;
        // Advances for ticks and ends too, before they are skipped below; otherwise the next call
        // would be paired with the wrong action.
        const BattleAction& a = script.actions[action++];
        if (s.kind != BattleStep::Kind::call) continue;
        const Choreography* c = lookup(s.choreography);
        // The step's range holds what the call itself recorded. Its `_add` visuals run after the
        // call has returned, so their records lie outside it.
        if (c && readsHits(*c)) addCallHits(hits, script.scene.units, a.targets, a.tg, s.firstRecord, s.endRecord);
    }
    return hits;
}

}  // namespace battlefx::stage
