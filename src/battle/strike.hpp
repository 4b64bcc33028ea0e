// The row vocabulary that every family shares: a member is a row of a constexpr table whose
// cells are named for what they mean, and a family's template is one function that walks the row.
//
// Values. A time that depends on what a member reads (an animation's length, an event's time)
// is written in its row as a formula over the member's named values, `c + b + 0.2`. Each value
// belongs to a phase: read when called (from the sponsor: c, k, A), read from the main effect once
// it exists (b, e, a value per target), or worked out after staging (the hit moment h). The
// standard values (c, k, A, D, b, e, h) are declared below, once; a family declares only the
// values it adds, in the slots from `kOwnSlots` on:
//
//     constexpr Formula De = value(kOwnSlots, Phase::effect, "De");
//
// A formula is summed left to right as it reads, (c + b) + 0.2, so that it gives the very number
// the written sum gives. A place is written the same way: `{frontOfT(190), ofS(100), ofS(-0.1)}`
// is (front x of T at 190, y of S + 100, z of S − 0.1).
//
// Checked when compiled. Each template evaluates its cells at known phases. A family's row check
// tells a `Check` which cell is evaluated when, and the `consteval` `firstFault` runs it over
// every row; the first fault (a value used before its phase, a cell the template never reads for
// that row, a series longer than its room, a second step beyond the template, a value read and
// never used or used and never read) becomes the text of a `Fault`, and
// `static_assert(valid<firstFault(kTable, checkRow)>())` refuses the table; GCC prints the text as
// it fails, other compilers its characters' codes, and the tests print it under any compiler
// (each family lists its tables' checks, `CatalogueCheck` in families.hpp):
//
//     In instantiation of 'constexpr bool valid() [with Fault F = Fault{"attack_10000 .voiceAt:
//       uses b (read from the main effect once it exists) in a cell evaluated when called", 104}]'
//
// The names live in `rows` so that a family opts into them.
#pragma once

#include "battle/families.hpp"
#include "battle/idioms.hpp"

#include <battlefx/context.hpp>
#include <battlefx/registry.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace battlefx::battle::rows {

// ---- values and formulas ------------------------------------------------------------------------

/// When a value exists.
enum class Phase : std::uint8_t {
    called,  ///< read when called, before anything is scheduled
    effect,  ///< read from the main effect once it exists
    staged,  ///< worked out after staging (the hit moment)
};
constexpr std::string_view describe(Phase p) {
    switch (p) {
        case Phase::called: return "read when called";
        case Phase::effect: return "read from the main effect once it exists";
        case Phase::staged: return "worked out after staging";
    }
    return {};
}
constexpr std::string_view evaluated(Phase p) {
    switch (p) {
        case Phase::called: return "when called";
        case Phase::effect: return "once the main effect exists";
        case Phase::staged: return "after staging";
    }
    return {};
}

/// The values that a member reads or works out, by slot: the standard ones, then a family's own.
using Values = std::array<double, 10>;

/// A time offset: a constant, or a member's value, followed by further values and constants.
class Formula {
public:
    /// No time given (the row leaves the cell empty).
    constexpr Formula() = default;
    constexpr Formula(double constant) noexcept : n_(1) { terms_[0] = {-1, Phase::called, {}, constant}; }

    constexpr bool given() const noexcept { return n_ > 0; }

    /// The offset, summed left to right.
    constexpr double operator()(const Values& v) const noexcept {
        double r = term(0, v);
        for (int i = 1; i < n_; ++i) r = r + term(i, v);
        return r;
    }

    /// Appends one term: a row writes `c + b + 0.2`, never `c + (b + 0.2)`. A formula that breaks
    /// this, or outgrows its room, is kept as written and refused by the row check.
    friend constexpr Formula operator+(Formula a, Formula b) noexcept {
        if (a.n_ == 0 || b.n_ != 1) {
            a.malformed_ = true;
            return a;
        }
        if (a.n_ == kMaxTerms) {
            a.overflow_ = true;
            return a;
        }
        a.terms_[static_cast<std::size_t>(a.n_++)] = b.terms_[0];
        return a;
    }
    friend constexpr Formula operator-(Formula a, double constant) noexcept { return a + Formula(-constant); }
    /// Appends a value taken away: `c + De - D`, summed as (c + De) − D.
    friend constexpr Formula operator-(Formula a, Formula b) noexcept {
        if (b.n_ == 1) b.terms_[0].negate = true;  // otherwise `+` keeps it as malformed
        return a + b;
    }

    static constexpr int kMaxTerms = 4;

    // What the row check reads.
    constexpr bool malformed() const noexcept { return malformed_; }
    constexpr bool overflowed() const noexcept { return overflow_; }
    constexpr int terms() const noexcept { return n_; }
    constexpr int slotOf(int i) const noexcept { return terms_[static_cast<std::size_t>(i)].slot; }
    constexpr Phase phaseOf(int i) const noexcept { return terms_[static_cast<std::size_t>(i)].phase; }
    constexpr std::string_view nameOf(int i) const noexcept { return terms_[static_cast<std::size_t>(i)].name; }
    constexpr bool uses(int slot) const noexcept {
        for (int i = 0; i < n_; ++i)
            if (slotOf(i) == slot) return true;
        return false;
    }

private:
    friend constexpr Formula value(int slot, Phase phase, std::string_view name) noexcept;
    struct Term {
        int slot = -1;  // -1: the constant
        Phase phase = Phase::called;
        std::string_view name{};
        double constant = 0;
        bool negate = false;  // taken away
    };
    constexpr double term(int i, const Values& v) const noexcept {
        const Term& t = terms_[static_cast<std::size_t>(i)];
        const double x = t.slot < 0 ? t.constant : v[static_cast<std::size_t>(t.slot)];
        return t.negate ? -x : x;
    }
    std::array<Term, kMaxTerms> terms_{};
    int n_ = 0;
    bool malformed_ = false;
    bool overflow_ = false;
};

/// A member's value: its slot in `Values`, its phase and the name that rows write.
constexpr Formula value(int slot, Phase phase, std::string_view name) noexcept {
    Formula f;
    f.n_ = 1;
    f.terms_[0] = {slot, phase, name, 0};
    return f;
}

/// The standard values, in their slots. Read when called, from the sponsor: c (the time of an
/// event, "cast" as a rule), k and A (lengths of its animations), D (the length of the animation
/// that a member times its steps on). Read from the main effect once it exists: b (the length of
/// an animation of it), e (the time of an event in it). Worked out after staging: h, the hit
/// moment. A family adds its own from `kOwnSlots` on.
enum Slot : int { kC, kK, kA, kD, kB, kE, kH, kOwnSlots };
inline constexpr Formula c = value(kC, Phase::called, "c");
inline constexpr Formula k = value(kK, Phase::called, "k");
inline constexpr Formula A = value(kA, Phase::called, "A");
inline constexpr Formula D = value(kD, Phase::called, "D");
inline constexpr Formula b = value(kB, Phase::effect, "b");
inline constexpr Formula e = value(kE, Phase::effect, "e");
inline constexpr Formula h = value(kH, Phase::staged, "h");

/// How a member reads one of its values.
struct Reading {
    enum class From : std::uint8_t { nothing, sponsorLength, sponsorEvent, effectLength, effectEvent };
    From from = From::nothing;
    std::string_view animation{};
    std::string_view event{};
    double plus = 0;

    constexpr bool given() const noexcept { return from != From::nothing; }
    constexpr bool fromEffect() const noexcept { return from == From::effectLength || from == From::effectEvent; }
};
/// D(animation) of the sponsor, plus a constant.
constexpr Reading lengthOf(std::string_view animation, double plus = 0) {
    return {Reading::From::sponsorLength, animation, {}, plus};
}
/// E(animation, event) of the sponsor, plus a constant.
constexpr Reading eventOf(std::string_view animation, std::string_view event, double plus = 0) {
    return {Reading::From::sponsorEvent, animation, event, plus};
}
/// De(animation): the length of an animation of the member's main effect.
constexpr Reading effectLengthOf(std::string_view animation) {
    return {Reading::From::effectLength, animation, {}, 0};
}
/// Ee(event): the time of an event in an animation of the member's main effect.
constexpr Reading effectEventOf(std::string_view animation, std::string_view event) {
    return {Reading::From::effectEvent, animation, event, 0};
}
/// Reads the value from the sponsor or from the effect (which must exist by then); nothing: 0.
inline double read(Host& host, Actor sponsor, Actor effect, const Reading& r) {
    switch (r.from) {
        case Reading::From::nothing: return 0;
        case Reading::From::sponsorLength: return host.getAnimDuration(sponsor, r.animation) + r.plus;
        case Reading::From::sponsorEvent: return host.getAnimEventTime(sponsor, r.animation, r.event) + r.plus;
        case Reading::From::effectLength: return host.getAnimDuration(effect, r.animation) + r.plus;
        case Reading::From::effectEvent: return host.getAnimEventTime(effect, r.animation, r.event) + r.plus;
    }
    return 0;
}

// ---- places -------------------------------------------------------------------------------------

/// One coordinate of a place: fixed, the sponsor's or the target's own (plus a constant), or
/// (for x) the point `d` in front of the target or of the sponsor, plus a constant.
struct Coord {
    enum class Of : std::uint8_t { fixed, sponsor, target, frontOfTarget, frontOfSponsor };
    Of of = Of::fixed;
    double d = 0;
    double plus = 0;
};
constexpr Coord fixed(double v) { return {Coord::Of::fixed, 0, v}; }
constexpr Coord ofS(double plus = 0) { return {Coord::Of::sponsor, 0, plus}; }
constexpr Coord ofT(double plus = 0) { return {Coord::Of::target, 0, plus}; }
constexpr Coord frontOfT(double d, double plus = 0) { return {Coord::Of::frontOfTarget, d, plus}; }
constexpr Coord frontOfS(double d, double plus = 0) { return {Coord::Of::frontOfSponsor, d, plus}; }

/// A place on the stage: (x, y, z).
struct Place {
    Coord x{}, y{}, z{};
};
namespace detail {
// One axis of a place: 0 x, 1 y, 2 z.
inline double own(Host& host, Actor a, int axis) {
    return axis == 0 ? host.getX(a) : axis == 1 ? host.getY(a) : host.getZ(a);
}
inline double coord(Host& host, Actor sponsor, Actor target, const Coord& c, int axis) {
    switch (c.of) {
        case Coord::Of::fixed: return c.plus;
        case Coord::Of::sponsor: return own(host, sponsor, axis) + c.plus;
        case Coord::Of::target: return own(host, target, axis) + c.plus;
        case Coord::Of::frontOfTarget: return host.getFrontX(target, c.d) + c.plus;
        case Coord::Of::frontOfSponsor: return host.getFrontX(sponsor, c.d) + c.plus;
    }
    return 0;
}
}  // namespace detail

/// Where the place is, as the stage stands when called.
inline Point placeOf(Host& host, Actor sponsor, Actor target, const Place& p) {
    return {detail::coord(host, sponsor, target, p.x, 0), detail::coord(host, sponsor, target, p.y, 1),
            detail::coord(host, sponsor, target, p.z, 2)};
}

// ---- series -------------------------------------------------------------------------------------

/// A list of up to N cells, written `{{h, 0.2}, {h + 0.2, 1}}`. A longer list keeps its first N
/// and remembers how long it was written, so that the row check can refuse it by name.
template <class T, std::size_t N>
class Series {
public:
    constexpr Series() = default;
    constexpr Series(std::initializer_list<T> items) noexcept {
        for (const T& item : items) {
            if (written_ < N) items_[written_] = item;
            ++written_;
        }
    }
    /// Appends one cell, as a row builder that lays out a beat does; beyond N it only counts.
    constexpr void push(const T& item) noexcept {
        if (written_ < N) items_[written_] = item;
        ++written_;
    }
    static constexpr std::size_t capacity = N;
    constexpr std::size_t size() const noexcept { return written_ < N ? written_ : N; }
    constexpr bool empty() const noexcept { return written_ == 0; }
    constexpr std::size_t written() const noexcept { return written_; }
    constexpr const T* begin() const noexcept { return items_.data(); }
    constexpr const T* end() const noexcept { return items_.data() + size(); }
    constexpr const T& operator[](std::size_t i) const noexcept { return items_[i]; }

private:
    std::array<T, N> items_{};
    std::size_t written_ = 0;
};

// ---- the call -----------------------------------------------------------------------------------

/// The call of a member: what it was called with (the context, the lists, the parameters and the
/// start), the sponsor S and the target T it works on (in a family that treats every target, one
/// strike per target), T's hit record, where S stood when called (for the members that move it),
/// the values read so far and the main effect once it exists. Every member holds its call this
/// way, a member written out as much as a template.
struct Strike {
    const Context& ctx;
    ActorList sp, tg;
    const Params& pa;
    double tl;
    Actor S, T;
    Point home;  // where S stood when called; read only by the members that move S
    const HitRecord& hit;
    Values v{};
    Actor effect{};  // the main effect, once it exists

    /// The call on the first sponsor and the first target (none for an empty list), with the
    /// first hit record. The sponsor list must not be empty.
    static Strike of(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl, Point home = {}) {
        return {ctx, sp, tg, pa, tl, sp[0], first(tg), home, pa.hitRecord(0)};
    }
    /// The same, with where S stands read now. The lists must not be empty.
    static Strike onFirst(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
        return of(ctx, sp, tg, pa, tl, positionOf(ctx.host(), sp[0]));
    }
    /// The same call on its a-th target, with that target's record and the values read so far.
    Strike on(std::size_t a) const { return {ctx, sp, tg, pa, tl, S, tg[a], home, pa.hitRecord(a), v}; }

    Host& host() const { return ctx.host(); }
    /// The absolute time of an offset: the start plus the offset, as the row writes it.
    double at(const Formula& f) const { return tl + f(v); }
    double at(double offset) const { return tl + offset; }
    /// The value `name` (a formula of one value).
    double operator[](const Formula& name) const { return v[static_cast<std::size_t>(name.slotOf(0))]; }
    /// Reads the value `value` (a formula of one value) as the row says: from S, or from the main
    /// effect, which must exist by then.
    void read(const Formula& value, const Reading& r) {
        v[static_cast<std::size_t>(value.slotOf(0))] = rows::read(ctx.host(), S, effect, r);
    }
    /// Works out the value `value` from the values read so far.
    void workOut(const Formula& value, const Formula& from) {
        v[static_cast<std::size_t>(value.slotOf(0))] = from(v);
    }
};

/// A member's step beyond its template, with the values that it reads (a formula listing them,
/// `A + e`, or nothing), so that the row check sees them.
/// Whether a step is given is kept beside it, so that the row check asks a flag, not the step's
/// address: that check holds in every build, the sanitizers' included.
using Extra = void (*)(const Strike&);
struct Hook {
    Extra run = nullptr;
    Formula reads{};
    bool present = false;
    constexpr bool given() const noexcept { return present; }
};
constexpr Hook step(Extra run, Formula reads = {}) { return {run, reads, true}; }

// ---- cells --------------------------------------------------------------------------------------

/// A skeletal animation of the sponsor or of an effect at a time; play length 0 plays it once.
struct Anim {
    Formula at{};
    std::string_view name{};
    double length = 0;
};
/// A sound at a time.
struct Sound {
    Formula at{};
    std::string_view name{};
};
/// A "Hurt" of the target: start, play length.
struct Hurt {
    Formula at{};
    double length = 0;
};

/// The amount each damage number shows: the whole damage, the damage split evenly over the
/// numbers, or the damage divided by another number (`over(6)` for three numbers of dm / 6).
struct Damage {
    double divideBy = 1;
    bool byCount = false;
};
inline constexpr Damage wholeDamage{1, false};
inline constexpr Damage splitDamage{0, true};
constexpr Damage over(double divideBy) { return {divideBy, false}; }

/// Which display a display cell calls. `twoStyle`: on a hit `hurt1` when the style flag is 1,
/// otherwise the default `hurt`; on a non-hit `hurt3`. `heal`: `addhp`, whose numbers show the
/// heal that a negative `dm` carries, −dm (or its share).
enum class Display : std::uint8_t { twoStyle, heal };

/// A display call: which display, when, how many numbers, how far apart and what each shows.
/// `flaggedAt`, where given, is the hit branch's start when the style flag is 1.
struct Popups {
    Display which = Display::twoStyle;
    Formula at{};
    Formula flaggedAt{};
    int count = 1;
    double every = 0;
    Damage damage = wholeDamage;

    constexpr bool given() const noexcept { return at.given(); }
    constexpr double divisor() const noexcept { return damage.byCount ? static_cast<double>(count) : damage.divideBy; }
};

/// A colour tint on the target: `color` (rgb, 1, 0.2, linear) at a time.
struct Tint {
    std::uint32_t rgb = 0;
    Formula at{};
    constexpr bool given() const noexcept { return at.given(); }
};

/// A buff hand-over: if the record holds data under `id`, `ADD_BUFF` (id, data) at `at`, then the
/// tint and the member's step that show it.
struct Buff {
    std::string_view id{};
    Formula at{};
    Tint tint{};
    Hook withData{};
    constexpr bool given() const noexcept { return !id.empty(); }
};

/// "guang.json" owned by S: created, its "guang" (play length 0) and removed at these times.
struct Flash {
    Formula createAt{};  // none: the member has no flash
    Formula guangAt{};
    Formula removeAt{};
    Place at{};
    constexpr bool given() const noexcept { return createAt.given(); }
};

/// The member's main effect: its asset, owner, time and place of creation, its animation, a
/// member's further steps on it, and its removal.
struct Effect {
    enum class Type : std::uint8_t { none, skeletal, particle };
    enum class Owner : std::uint8_t { sponsor, target, scene };
    Type type = Type::none;
    std::string_view file{};
    Owner owner = Owner::sponsor;
    Formula createAt{};
    Place at{};
    Anim anim{};         // skeletal only
    Hook afterAnim{};    // a member's further steps on the effect
    Formula removeAt{};  // none: it is never removed, or it ends by itself
    constexpr bool given() const noexcept { return type != Type::none; }
};
constexpr Effect skeletal(std::string_view file, Formula createAt, Place at, Anim anim, Formula removeAt,
                          Hook afterAnim = {}) {
    return {Effect::Type::skeletal, file, Effect::Owner::sponsor, createAt, at, anim, afterAnim, removeAt};
}
constexpr Effect particle(std::string_view file, Formula createAt, Place at, Formula removeAt = {}) {
    return {Effect::Type::particle, file, Effect::Owner::sponsor, createAt, at, {}, {}, removeAt};
}
constexpr Effect ownedByTarget(Effect fx) {
    fx.owner = Effect::Owner::target;
    return fx;
}
/// An effect at a fixed place of the stage, owned by `scene`.
constexpr Effect ownedByScene(Effect fx) {
    fx.owner = Effect::Owner::scene;
    return fx;
}

// ---- the shared steps over a row's cells --------------------------------------------------------

/// The flash of the row.
inline void flashOf(const Strike& s, const Flash& f) {
    flash(s.ctx, s.S, placeOf(s.ctx.host(), s.S, s.T, f.at), s.at(f.createAt), s.at(f.guangAt), s.at(f.removeAt));
}

/// Creates the main effect at its time and place; the caller then reads its values from it.
inline Actor createEffect(const Strike& s, const Effect& fx) {
    Host& host = s.ctx.host();
    const Point p = placeOf(host, s.S, s.T, fx.at);
    const Actor owner = fx.owner == Effect::Owner::target ? s.T : fx.owner == Effect::Owner::scene ? host.scene() : s.S;
    const double createAt = s.at(fx.createAt);
    return fx.type == Effect::Type::skeletal ? host.spineEffect(fx.file, owner, createAt, p.x, p.y, p.z)
                                             : host.particleEffect(fx.file, owner, createAt, p.x, p.y, p.z);
}
/// The main effect's animation, the member's steps on it and its removal.
inline void finishEffect(const Strike& s, const Effect& fx) {
    if (!fx.anim.name.empty()) playAnim(s.ctx, s.effect, s.at(fx.anim.at), fx.anim.name, fx.anim.length);
    if (fx.afterAnim.given()) fx.afterAnim.run(s);
    if (fx.removeAt.given()) s.ctx.host().addAction(s.effect, s.at(fx.removeAt), kRemove);
}

/// The staging of every target in list order, each from the call's values (`stageOne(Strike&)`
/// on that target's strike); the call then holds the values as the last target's staging left
/// them. The main effects of a member are one asset, so what follows reads them as the last gave
/// them.
template <class StageOne>
void stageEveryTarget(Strike& s, StageOne stageOne) {
    Values last = s.v;
    for (std::size_t a = 0; a < s.tg.size(); ++a) {
        Strike t = s.on(a);
        stageOne(t);
        last = t.v;
    }
    s.v = last;
}

/// The travelling sword light (attack_10000, skill_30001), a step on the main effect: at c + b,
/// after its charge, it plays "SkillE" and moves by the difference from S to T over 0.6 s.
inline void travelToTarget(const Strike& s) {
    Host& host = s.host();
    playAnim(s.ctx, s.effect, s.at(c + b), "SkillE", 0.6);
    host.addAction(s.effect, s.at(c + b),
                   action::moveBy(host.getX(s.T) - host.getX(s.S), host.getY(s.T) - host.getY(s.S), 0, 0.6,
                                  Easing::pow2In));
}

// ---- a row's sounds and animations on S ---------------------------------------------------------

/// The sound or animation of a cell on S.
inline void play(const Strike& s, const Sound& cell) { playSound(s.ctx, s.S, s.at(cell.at), cell.name); }
inline void play(const Strike& s, const Anim& cell) { playAnim(s.ctx, s.S, s.at(cell.at), cell.name, cell.length); }
/// The sounds or animations of a series on S, in order.
template <class Cell, std::size_t N>
void play(const Strike& s, const Series<Cell, N>& series) {
    for (const Cell& cell : series) play(s, cell);
}

/// The buff hand-over of the row on S's target; returns whether the data was there.
inline bool handOver(const Strike& s, const Buff& buff) {
    if (!handOverBuff(s.ctx, s.T, s.hit, buff.id, s.at(buff.at))) return false;
    if (buff.tint.given()) s.ctx.host().addAction(s.T, s.at(buff.tint.at), action::color(buff.tint.rgb, 1, 0.2, Easing::linear));
    if (buff.withData.given()) buff.withData.run(s);
    return true;
}

/// Calls `display` on the target at `t` with the cell's numbers.
inline double showOn(const Strike& s, const Choreography& display, double t, const Popups& p) {
    return showDisplay(s.ctx, display, t, s.T, s.hit.damage() / p.divisor(), static_cast<double>(p.count), p.every);
}
/// The display call of a cell in the hit branch or the non-hit branch, the style chosen by `flag`
/// (`kz` or `ct`, as the family says).
inline void show(const Strike& s, const Popups& p, bool hit, std::optional<double> flag) {
    if (p.which == Display::heal) {
        showDisplay(s.ctx, healDisplay(), s.at(p.at), s.T, -s.hit.damage() / p.divisor(),
                    static_cast<double>(p.count), p.every);
        return;
    }
    const bool flagged = flag == 1.0;
    const double t = hit && flagged && p.flaggedAt.given() ? s.at(p.flaggedAt) : s.at(p.at);
    showOn(s, twoStyleDisplay(hit, flag), t, p);
}

namespace detail {
// The registry holds plain functions, so each row has a function of its own that hands the row
// to the family's template. It names the row by its table and index: clang 14 takes no row of a
// table as a template argument.
template <const auto& kTable, std::size_t I, auto kTemplate>
double member(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    return kTemplate(kTable[I], ctx, sp, tg, pa, tl);
}
}  // namespace detail

/// The registry entries of a catalogue: one per row, named as the row, each staging its row
/// through the family's template `double strike(const Row&, ctx, sp, tg, pa, tl)`; the family's
/// members written out as plain functions follow as further entries.
///
///     constexpr auto kEntries = entriesOf<kRows, strike, Kind::attack>(Choreography{"attack_11014", …});
template <const auto& kTable, auto kTemplate, Kind K, class... Written>
constexpr auto entriesOf(Written... written) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Choreography, sizeof...(I) + sizeof...(Written)>{
            {{kTable[I].name, K, detail::member<kTable, I, kTemplate>}..., written...}};
    }(std::make_index_sequence<std::size(kTable)>{});
}

/// The entries of several lists, in order: a family of several templates joins their catalogues.
template <std::size_t... N>
constexpr auto join(const std::array<Choreography, N>&... lists) {
    std::array<Choreography, (N + ...)> all{};
    std::size_t n = 0;
    ((std::copy(lists.begin(), lists.end(), all.begin() + static_cast<std::ptrdiff_t>(n)), n += lists.size()), ...);
    return all;
}

// ---- the row check ------------------------------------------------------------------------------

/// The first fault of a table: "member .cell: reason", or empty.
struct Fault {
    char text[200]{};
    std::size_t length = 0;

    constexpr Fault& operator+=(std::string_view s) noexcept {
        for (char ch : s)
            if (length + 1 < sizeof text) text[length++] = ch;
        return *this;
    }
    constexpr Fault& operator+=(std::size_t n) noexcept {
        char digits[20]{};
        std::size_t count = 0;
        do digits[count++] = static_cast<char>('0' + n % 10);
        while ((n /= 10) != 0 && count < sizeof digits);
        while (count > 0) *this += std::string_view(&digits[--count], 1);
        return *this;
    }
    constexpr bool empty() const noexcept { return length == 0; }
    constexpr std::string_view view() const noexcept { return {text, length}; }
};

/// Fails to compile, naming the fault in the instantiation that it prints, when `F` holds one.
template <Fault F>
constexpr bool valid() {
    static_assert(F.empty(), "a catalogue row is unsound: GCC names the fault in the instantiation above; "
                             "the catalogue tests of battlefx_tests print it under any compiler");
    return true;
}

/// The checks of one row, in the way of a job's Validate(): the family's validation calls them
/// cell by cell in the order its template evaluates them; the first fault is kept. A cell of a
/// series is named with its index, `.hurts[2]`.
class Check {
public:
    constexpr explicit Check(std::string_view member) noexcept : member_(member) {}

    /// A cell that the template evaluates at `when`: every value it uses exists by then.
    constexpr void cell(std::string_view cell, const Formula& f, Phase when, int index = -1) noexcept {
        if (!ok()) return;
        if (f.malformed())
            return fail(cell, "a formula appends one term at a time: write c + b + 0.2, never c + (b + 0.2)", index);
        if (f.overflowed()) {
            start(cell, index) += "a formula holds at most ";
            fault_ += static_cast<std::size_t>(Formula::kMaxTerms);
            fault_ += " terms";
            return;
        }
        for (int i = 0; i < f.terms(); ++i) {
            if (f.slotOf(i) < 0) continue;
            used_ |= 1u << f.slotOf(i);
            if (f.phaseOf(i) > when) {
                start(cell, index) += "uses ";
                fault_ += f.nameOf(i);
                fault_ += " (";
                fault_ += describe(f.phaseOf(i));
                fault_ += ") in a cell evaluated ";
                fault_ += evaluated(when);
                return;
            }
        }
    }
    /// A cell that the template evaluates and that the row must give.
    constexpr void required(std::string_view cell, const Formula& f, Phase when, int index = -1) noexcept {
        if (!ok()) return;
        if (!f.given()) return fail(cell, "must be given", index);
        this->cell(cell, f, when, index);
    }
    /// A member's step, run at `when`, and the values it reads. A row takes one step beyond its
    /// template: a member that needs more is a plain function over the idioms, as ac_0 is.
    constexpr void hook(std::string_view cell, const Hook& extra, Phase when) noexcept {
        if (!ok()) return;
        if (!extra.given()) {
            if (extra.reads.given()) fail(cell, "lists the values of a step that is not given");
            return;
        }
        if (!firstHook_.empty()) {
            start(cell) += "is a second step beyond the template, after ";
            fault_ += firstHook_;
            fault_ += ": write the member as a plain function over the idioms, as ac_0 is";
            return;
        }
        firstHook_ = cell;
        this->cell(cell, extra.reads, when);
    }
    /// A cell that the template never reads for this row: it must be left out.
    constexpr void unread(std::string_view cell, bool written, std::string_view because) noexcept {
        if (!ok() || !written) return;
        start(cell) += "is never read ";
        fault_ += because;
        fault_ += ": leave it out";
    }
    /// A series fits its room.
    template <class T, std::size_t N>
    constexpr void series(std::string_view cell, const Series<T, N>& s) noexcept {
        if (!ok() || s.written() <= N) return;
        start(cell) += "holds ";
        fault_ += s.written();
        fault_ += " entries, room for ";
        fault_ += N;
    }
    /// A series of cells that each have a time (`.at`, or the formula itself), evaluated at `when`.
    template <class T, std::size_t N>
    constexpr void times(std::string_view cell, const Series<T, N>& s, Phase when) noexcept {
        series(cell, s);
        for (std::size_t i = 0; i < s.size(); ++i) {
            if constexpr (std::is_same_v<T, Formula>) required(cell, s[i], when, static_cast<int>(i));
            else required(cell, s[i].at, when, static_cast<int>(i));
        }
    }
    /// A flash: its times, or none of them.
    constexpr void flash(std::string_view cell, const Flash& f, Phase when) noexcept;
    /// A main effect, created at `created`; its animation, the member's step on it and its
    /// removal once it exists.
    constexpr void effect(std::string_view cell, const Effect& fx, Phase created) noexcept;
    /// A buff hand-over at `when`: an id, or no cell of it at all.
    constexpr void buff(std::string_view cell, const Buff& b, Phase when) noexcept;
    /// The display cells of the two branches, evaluated at `when`: the hit branch's (required)
    /// and the non-hit branch's (none: the hit cell's shape), which never reads `flaggedAt`.
    constexpr void displays(const Popups& hit, const Popups& nonHit, Phase when) noexcept;

    /// After the cells: the value `v` (a formula of one value) as the row reads it. A value read
    /// is used somewhere, a value used is read, a value read from the main effect belongs to a
    /// phase after the effect exists, and a value of that phase needs a row that has an effect.
    constexpr void reading(std::string_view cell, const Formula& v, const Reading& r, bool hasEffect) noexcept {
        if (!ok()) return;
        const int slot = v.slotOf(0);
        const bool used = (used_ & (1u << slot)) != 0;
        const std::string_view name = v.nameOf(0);
        if (r.given() && !used) {
            start(cell) += "reads ";
            fault_ += name;
            fault_ += ", which no cell or step uses";
        } else if (!r.given() && used) {
            start(cell) += "is not read, but a cell or step uses ";
            fault_ += name;
        } else if (r.fromEffect() && v.phaseOf(0) < Phase::effect) {
            start(cell) += "reads ";
            fault_ += name;
            fault_ += " from the main effect, which does not exist yet when ";
            fault_ += name;
            fault_ += " is read";
        } else if (r.given() && v.phaseOf(0) == Phase::effect && !hasEffect) {
            start(cell) += "reads ";
            fault_ += name;
            fault_ += " once the main effect exists, but the row has no main effect";
        }
    }
    /// Any other fault the family names.
    constexpr void fail(std::string_view cell, std::string_view reason, int index = -1) noexcept {
        if (!ok()) return;
        start(cell, index) += reason;
    }

    constexpr const Fault& result() const noexcept { return fault_; }
    constexpr bool ok() const noexcept { return fault_.empty(); }

private:
    constexpr Fault& start(std::string_view cell, int index = -1) noexcept {
        fault_ += member_;
        fault_ += " ";
        fault_ += cell;
        if (index >= 0) {
            fault_ += "[";
            fault_ += static_cast<std::size_t>(index);
            fault_ += "]";
        }
        fault_ += ": ";
        return fault_;
    }
    std::string_view member_;
    Fault fault_{};
    std::string_view firstHook_{};
    unsigned used_ = 0;
};

constexpr void Check::flash(std::string_view cell, const Flash& f, Phase when) noexcept {
    unread(cell, !f.given() && (f.guangAt.given() || f.removeAt.given()), "without a creation time");
    if (!f.given()) return;
    required(cell, f.createAt, when);
    required(cell, f.guangAt, when);
    required(cell, f.removeAt, when);
}
constexpr void Check::effect(std::string_view cell, const Effect& fx, Phase created) noexcept {
    if (!fx.given()) return;
    required(cell, fx.createAt, created);
    this->cell(cell, fx.anim.at, Phase::effect);
    hook(cell, fx.afterAnim, Phase::effect);
    this->cell(cell, fx.removeAt, Phase::effect);
}
constexpr void Check::buff(std::string_view cell, const Buff& handOver, Phase when) noexcept {
    unread(cell, !handOver.given() && (handOver.at.given() || handOver.tint.given() || handOver.withData.given()), "without a buff id");
    if (!handOver.given()) return;
    required(cell, handOver.at, when);
    this->cell(cell, handOver.tint.at, when);
    hook(cell, handOver.withData, when);
}
constexpr void Check::displays(const Popups& hit, const Popups& nonHit, Phase when) noexcept {
    required(".show", hit.at, when);
    unread(".show.flaggedAt", hit.which == Display::heal && hit.flaggedAt.given(), "by a heal display");
    cell(".show.flaggedAt", hit.flaggedAt, when);
    cell(".missShow", nonHit.at, when);
    unread(".missShow.flaggedAt", nonHit.flaggedAt.given(),
           "in the non-hit branch, which shows `hurt3` whatever the flag");
}

/// The non-hit branch's display cell: the row's own, or the hit cell's shape.
constexpr const Popups& nonHit(const Popups& hit, const Popups& miss) noexcept { return miss.given() ? miss : hit; }

/// The first fault of a table, its rows checked by `checkRow(Check&, const Row&)` in order.
template <class Row, std::size_t N, class CheckRow>
constexpr Fault firstFault(const Row (&table)[N], CheckRow checkRow) {
    for (const Row& row : table) {
        Check check(row.name);
        checkRow(check, row);
        if (!check.ok()) return check.result();
    }
    return {};
}

/// The text of the first fault of `kTable`, checked by `kCheckRow`, worked out when first asked:
/// the row check of a catalogue as `CatalogueCheck` (families.hpp) lists it.
template <const auto& kTable, auto kCheckRow>
std::string_view faultText() {
    static const Fault fault = firstFault(kTable, kCheckRow);
    return fault.view();
}
/// The row check of `kTable` by `kCheckRow`, named `catalogue`.
template <const auto& kTable, auto kCheckRow>
constexpr CatalogueCheck checkOf(std::string_view catalogue) {
    return {catalogue, faultText<kTable, kCheckRow>};
}
/// The same, as the list of a file that holds one catalogue.
template <const auto& kTable, auto kCheckRow>
std::span<const CatalogueCheck> checkOnly(std::string_view catalogue) {
    static const CatalogueCheck check = checkOf<kTable, kCheckRow>(catalogue);
    return {&check, 1};
}

}  // namespace battlefx::battle::rows
