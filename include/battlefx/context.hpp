// battlefx — what a choreography is given: the records of the resolved action, the parameter
// lists of displays and buff visuals, the event reports, the random source, and the context
// helpers addRef, addEvent and getBuff.
#pragma once

#include <battlefx/host.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace battlefx {

class Value;  // the dynamic value (battlefx/value.hpp); buff data is one

/// The resolved outcome for one target. Every field may be absent.
struct HitRecord {
    std::optional<double> dm{};  ///< HP change of the target; positive for damage, negative for a heal
    std::optional<double> ht{};  ///< 1: the blow lands; anything else or none: it does not
    std::optional<double> kz{};  ///< 1: advantage hit
    std::optional<double> ct{};  ///< 1: critical hit
    const Value* ba = nullptr;   ///< buff data keyed by buff id text ("920010"), or none

    /// `dm`, counting an absent one as 0.
    double damage() const noexcept { return dm.value_or(0.0); }
    /// Whether the blow lands (`ht` exactly 1).
    bool hit() const noexcept { return ht == 1.0; }
};

/// The acting unit's record. Only the first sponsor's record is read.
struct SponsorRecord {
    std::optional<double> acel{};  ///< element: 1 Water, 2 Fire, 3 Wood, 4 Sun, 5 Moon
    std::optional<double> ak{};    ///< an attribute compared with 20 by one skill
};

/// The parameter record of a call. Attacks and skills read `sp` and `tg` (aligned with the
/// sponsor and target lists); displays read `display`; buff choreographies read `buff`.
struct Params {
    /// What a missing record reads as.
    static constexpr HitRecord kNoHitRecord{};
    static constexpr SponsorRecord kNoSponsorRecord{};

    std::span<const SponsorRecord> sp{};
    std::span<const HitRecord> tg{};

    /// The display parameter list: amount, count of repetitions, interval between them in
    /// seconds, and an optional collector to which every number actor the display creates is
    /// appended.
    struct Display {
        double amount = 0;
        double count = 0;
        double interval = 0;
        std::vector<Actor>* collector = nullptr;
    } display{};

    /// The buff parameter list: the amount of the tick or of the application.
    struct Buff {
        double amount = 0;
    } buff{};

    /// The a-th hit record (from 0). A target without a record reads as an empty record.
    const HitRecord& hitRecord(std::size_t a) const noexcept { return a < tg.size() ? tg[a] : kNoHitRecord; }
    /// The first sponsor's record, or an empty one.
    const SponsorRecord& firstSponsor() const noexcept { return sp.empty() ? kNoSponsorRecord : sp[0]; }

    /// The parameter record of a display call.
    static Params forDisplay(double amount, double count, double interval,
                             std::vector<Actor>* collector = nullptr) noexcept {
        Params p;
        p.display = {amount, count, interval, collector};
        return p;
    }
    /// The parameter record of a buff choreography call.
    static Params forBuff(double amount) noexcept {
        Params p;
        p.buff.amount = amount;
        return p;
    }
};

/// The gameplay event types that choreographies report.
enum class EventType : std::uint8_t { DECREASE_HP, ADD_HP, ADD_BUFF };

/// "DECREASE_HP", "ADD_HP", "ADD_BUFF".
std::string_view eventTypeName(EventType t) noexcept;

/// The parameter list of an event, in one of three forms.
struct EventParams {
    enum class Form : std::uint8_t {
        amount,                  ///< (amount)
        amountSponsorsStagger,   ///< (amount, sponsor list, stagger)
        buff,                    ///< (buff id text, buff data)
    };
    Form form = Form::amount;
    double amount = 0;
    ActorList sponsors{};
    double stagger = 0;
    std::string_view buffId{};
    const Value* buffData = nullptr;

    static constexpr EventParams of(double amount) { return {Form::amount, amount}; }
    static constexpr EventParams of(double amount, ActorList sponsors, double stagger) {
        return {Form::amountSponsorsStagger, amount, sponsors, stagger};
    }
    static constexpr EventParams ofBuff(std::string_view id, const Value* data) {
        return {Form::buff, 0, {}, 0, id, data};
    }
};

/// Where reported events go: the client's battle logic. Views in the parameters are valid
/// for the call only.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void onEvent(Actor unit, double time, EventType type, const EventParams& params) = 0;
};

/// Uniform random whole numbers over inclusive ranges.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    /// A whole number from `low` to `high`, both included.
    virtual int uniform(int low, int high) = 0;
};

/// The default random source: a seeded uniform generator.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed = 1) noexcept;
    int uniform(int low, int high) override;

private:
    std::uint64_t state_;
};

struct Choreography;

/// What a choreography is given besides its arguments: the host it schedules on, the sink its
/// events go to (none: they are dropped) and the random source.
class Context {
public:
    Context(Host& host, RandomSource& random, EventSink* events = nullptr) noexcept
        : host_(&host), random_(&random), events_(events) {}

    Host& host() const noexcept { return *host_; }
    RandomSource& random() const noexcept { return *random_; }
    EventSink* events() const noexcept { return events_; }

    /// Calls `c` with (sponsors, targets, params, start) and returns what it returns.
    /// Note the order: the start time comes second here and last in the call.
    double addRef(const Choreography& c, double start, ActorList sponsors, ActorList targets,
                  const Params& params) const;

    /// Reports a gameplay event at its absolute time to the installed sink, if any.
    void addEvent(Actor unit, double time, EventType type, const EventParams& params) const {
        if (events_) events_->onEvent(unit, time, type, params);
    }

private:
    Host* host_;
    RandomSource* random_;
    EventSink* events_;
};

/// The value stored under `id` in the table that `record` holds under `field`, or none.
/// The only field a hit record holds a table under is "ba".
const Value* getBuff(const HitRecord& record, std::string_view field, std::string_view id) noexcept;

}  // namespace battlefx
