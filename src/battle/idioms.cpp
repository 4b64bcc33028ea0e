// The shared steps of the choreographies.
#include "battle/idioms.hpp"

#include <battlefx/value.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace battlefx::battle {

namespace {

// Appends `s` to buf[len..], truncating at the buffer's end.
template <std::size_t N>
void append(std::array<char, N>& buf, std::size_t& len, std::string_view s) noexcept {
    // `len` never passes N: this step adds at most N - len, and appendNumber takes the new length
    // from a pointer inside the buffer. The subtraction therefore cannot wrap. With N = 48 and len
    // = 40, a 10-character string adds 8.
    const std::size_t n = std::min(s.size(), N - len);
    std::memcpy(buf.data() + len, s.data(), n);
    len += n;
}

// Appends a number by the label rule: general notation, 14 significant digits, which drops
// trailing zeros and writes whole numbers without a point. Whole numbers that fit in 14 digits
// (nearly every amount shown) take the integer path, which writes the same text faster.
template <std::size_t N>
void appendNumber(std::array<char, N>& buf, std::size_t& len, double v) noexcept {
    if (v == 0) v = 0;  // -0 writes as 0
    char* const at = buf.data() + len;
    char* const stop = buf.data() + N;
    std::to_chars_result r{};
    // The range test has to come first, because converting a double that long long cannot hold is
    // undefined. NaN fails it too and takes the general path. 250.0 survives the round trip and is
    // written as an integer; 2.5 becomes 2, differs, and goes to the general path.
    if (std::fabs(v) < 1e14 && static_cast<double>(static_cast<long long>(v)) == v)
        r = std::to_chars(at, stop, static_cast<long long>(v));
    else
        r = std::to_chars(at, stop, v, std::chars_format::general, 14);
    // If the digits do not fit, `len` stays as it was, so the text simply ends before the number
    // and no half-written digits are shown.
    if (r.ec == std::errc{}) len = static_cast<std::size_t>(r.ptr - buf.data());
}

}  // namespace

// Reached from the constructor for fractions, NaN, amounts of a million or more either way, and
// prefixes over 16 characters. "+" with 1234567.5 gives "+1234567.5".
void NumberText::compose(double amount, std::string_view prefix) noexcept {
    len_ = 0;
    append(buf_, len_, prefix);
    appendNumber(buf_, len_, amount);
}

Actor flash(const Context& ctx, Actor owner, Point at, double createAt, double animAt, double removeAt) {
    static constexpr Action kGuang = action::spineAnim("guang", 0);
    Host& host = ctx.host();
    const Actor fx = host.spineEffect("guang.json", owner, createAt, at.x, at.y, at.z);
    host.addAction(fx, animAt, kGuang);
    host.addAction(fx, removeAt, kRemove);
    return fx;
}

void hurtVoice(const Context& ctx, Actor target, double t) {
    // Each call takes one draw from ctx.random(), so adding, skipping or reordering calls can
    // change what later draws return. The drawn key only selects an event string; the target's own
    // string names the sound.
    const std::string_view key = ctx.random().uniform(1, 2) == 1 ? "Behit1" : "Behit2";
    Host& host = ctx.host();
    host.addAction(target, t, action::sound(host.getEventString(target, key)));
}

void hitReaction(const Context& ctx, Actor target, double t, double playLength, double voiceShift) {
    // Only the voice is shifted: t = 2 with voiceShift 0.1 puts the voice at 2.1 and "Hurt" at 2.
    hurtVoice(ctx, target, t + voiceShift);
    hurtAnim(ctx, target, t, playLength);
}

Actor hitSpark(const Context& ctx, Actor target, double t) {
    Host& host = ctx.host();
    return host.particleEffect("HitSpark_1.pe", target, t, host.getX(target) + 10, 0, host.getZ(target) - 0.1);
}

void dash(const Context& ctx, Actor sponsor, Actor target, double t, double distance, double duration, double y) {
    Host& host = ctx.host();
    // The destination is worked out now, not at `t`, so a move of the target that takes effect in
    // between is not followed.
    host.addAction(sponsor, t,
                   action::moveTo(host.getFrontX(target, distance), y, host.getZ(target) - 0.1, duration,
                                  Easing::linear));
}

void chargeUp(const Context& ctx, Actor sponsor, double tl, const Prologue& p) {
    Host& host = ctx.host();
    host.particleEffect("EFF_Common_1.pe", sponsor, tl, p.effectAt.x, p.effectAt.y, p.effectAt.z);
    static constexpr Action kSkillPre = action::sound("sound/SkillPre.wav");
    host.addAction(sponsor, tl, kSkillPre);
    host.addAction(sponsor, tl, action::spineAnim(p.animation, p.commonLength));
}

namespace {
// A full black-out passes a stored opacity, which the call reads whole; one made on the spot is
// stored in two parts and read back whole, and the call waits for that.
constexpr std::optional<double> kOpaque{1.0};
void blackMask(Host& host, double t, double duration, double opacity) {
    if (opacity == 1.0) host.mask(t, duration, 0x000000, kOpaque);
    else host.mask(t, duration, 0x000000, maskOpacity(opacity));
}
}  // namespace

void blackOut(const Context& ctx, double tl, const Prologue& p) {
    Host& host = ctx.host();
    // The second mask starts exactly where the first ends, so the 0.5 in both calls must change
    // together. With tl = 3 and restLength 1.2 they cover 3 to 3.5 and 3.5 to 4.7.
    blackMask(host, tl, 0.5, p.firstOpacity);
    blackMask(host, tl + 0.5, p.restLength, p.restOpacity);
}

void prologue(const Context& ctx, Actor sponsor, double tl, const Prologue& p) {
    chargeUp(ctx, sponsor, tl, p);
    blackOut(ctx, tl, p);
}

const Choreography* elementDisplay(const HitRecord& hit, const SponsorRecord& sponsor) noexcept {
    // An absent `acel` becomes 0, which the loop never matches, so the result is null and callers
    // must check for it.
    const double acel = sponsor.acel.value_or(0);
    // The comparison is exact, so 2.5 picks nothing. For `acel` 3, `kz` 1 gives index 7 and any
    // other `kz` index 2.
    for (int e = 1; e <= 5; ++e)
        if (acel == e) return &hurtDisplay(hit.kz == 1.0 ? e + 4 : e - 1);
    return nullptr;
}

const Choreography& twoStyleDisplay(bool hit, std::optional<double> flag) noexcept {
    // A miss is settled first, so the flag has no effect on it. An empty flag compares unequal to
    // 1.0 and falls to the default display.
    if (!hit) return hurtDisplay(3);
    return flag == 1.0 ? hurtDisplay(1) : defaultHurtDisplay();
}

bool handOverBuff(const Context& ctx, Actor target, const HitRecord& hit, std::string_view id, double t) {
    // The record's `ba` read directly: getBuff would first compare the field's name.
    const Value* data = hit.ba != nullptr ? hit.ba->find(id) : nullptr;
    // A record without `ba` and one lacking this id end alike: no event is added.
    if (data == nullptr) return false;
    ctx.addEvent(target, t, EventType::ADD_BUFF, EventParams::ofBuff(id, data));
    return true;
}

Actor oneShotLabel(const Context& ctx, Actor unit, double t, std::string_view atlas, FloatText text, double z) {
    Host& host = ctx.host();
    const Actor label = host.floatTextEffect(atlas, text, unit, t, host.getX(unit), 100, z);
    // Fade, rise and removal share the same 1 s. Removing the label earlier would cut the motion
    // short, so change all three together.
    host.addAction(label, t, action::alpha(0, 1, Easing::linear));
    host.addAction(label, t, action::moveBy(0, 100, 0, 1, Easing::linear));
    host.addAction(label, t + 1, kRemove);
    return label;
}

Actor missLabel(const Context& ctx, Actor unit, double t, std::optional<double> z) {
    // A given `z` is used as it is, without the 0.1 offset, and a given 0 counts as given.
    const double at = z ? *z : ctx.host().getZ(unit) - 0.1;
    return oneShotLabel(ctx, unit, t, "Num/Cha.atlas", FloatText::of(std::string_view{"w"}), at);
}

std::optional<double> unitId(Host& host, Actor unit) {
    std::string_view s = host.getEventString(unit, "ID");
    // A fixed list is used because std::isspace depends on the locale and is undefined for
    // negative char values.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    // from_chars accepts no leading plus, so one is dropped here: " +42 " reads as 42, while "+
    // 42" gives none.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    // Parsing stops at the first character that does not belong to the number. "12a" would yield
    // 12, so `end` must also reach the end of the text.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which are no decimal numbers.
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Handles a `gd` such as 12 or 2.5, and prefixes over 123 characters. The text is cut at 128
// characters, suffix included.
void VoiceName::compose(std::string_view prefix, double gd) noexcept {
    len_ = 0;
    append(buf_, len_, prefix);
    appendNumber(buf_, len_, gd);
    append(buf_, len_, ".wav");
}

HammerTimes hammerFalls(const Context& ctx, Actor sponsor, Actor target, double t, double removeAt) {
    Host& host = ctx.host();
    const Actor hammer = host.spineEffect("EFF_Pet_0.json", sponsor, t, host.getFrontX(target, 50), 130, host.getZ(target));
    // Both lengths are read from the hammer itself, so it must be created first. They count from
    // the start of "Skill", which plays from `t`; on the stage's clock the blow is at t + e.
    const HammerTimes times{host.getAnimDuration(hammer, "Skill"), host.getAnimEventTime(hammer, "Skill", "hurt")};
    playAnim(ctx, hammer, t, "Skill", 0);
    host.addAction(hammer, removeAt, kRemove);
    playSound(ctx, sponsor, t, "sound/Hammer.wav");
    host.mask(t, 0.05, 0x50d9ff, maskOpacity(1));
    return times;
}

void faint(const Context& ctx, Actor target, double createAt, double animAt, double removeAt, double soundAt) {
    Host& host = ctx.host();
    // Nothing here orders the four times; the caller has to keep creation, animation and removal
    // in sequence.
    const Actor fx = host.spineEffect("EFF_2.json", target, createAt, host.getX(target), host.getY(target) + 200,
                                      host.getZ(target) - 0.1);
    playAnim(ctx, fx, animAt, "Skill", 0);
    host.addAction(fx, removeAt, kRemove);
    playSound(ctx, target, soundAt, "sound/Faint.wav");
}

}  // namespace battlefx::battle
