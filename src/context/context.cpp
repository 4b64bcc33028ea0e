// The context helpers: addRef, getBuff, the action names and the default random source.
#include <battlefx/context.hpp>
#include <battlefx/registry.hpp>
#include <battlefx/value.hpp>

namespace battlefx {

std::string_view easingName(Easing e) noexcept {
    switch (e) {
        case Easing::linear: return "linear";
        case Easing::pow2In: return "pow2In";
        case Easing::pow2Out: return "pow2Out";
        case Easing::sineIn: return "sineIn";
        case Easing::sineOut: return "sineOut";
    }
    return "linear";
}

std::string_view actionName(ActionKind k) noexcept {
    switch (k) {
        case ActionKind::moveTo: return "moveTo";
        case ActionKind::moveBy: return "moveBy";
        case ActionKind::scaleTo: return "scaleTo";
        case ActionKind::rotateTo: return "rotateTo";
        case ActionKind::alpha: return "alpha";
        case ActionKind::color: return "color";
        case ActionKind::spineAnim: return "spineAnim";
        case ActionKind::sound: return "sound";
        case ActionKind::remove: return "remove";
        case ActionKind::flip: return "flip";
        case ActionKind::bindParticles: return "bindParticles";
        case ActionKind::unbindParticles: return "unbindParticles";
    }
    // A kind outside the enumerators also comes out as "remove", so this name alone does not prove
    // that the kind was ActionKind::remove.
    return "remove";
}

std::string_view eventTypeName(EventType t) noexcept {
    switch (t) {
        case EventType::DECREASE_HP: return "DECREASE_HP";
        case EventType::ADD_HP: return "ADD_HP";
        case EventType::ADD_BUFF: return "ADD_BUFF";
    }
    return "DECREASE_HP";
}

double Context::addRef(const Choreography& c, double start, ActorList sponsors, ActorList targets,
                       const Params& params) const {
    // The host hears of the display before its function runs and of its end only afterwards, so a
    // display that c.fn starts through addRef is reported between these two calls.
    host_->displayStarted(c.name, start, sponsors, params.display.amount, params.display.count,
                          params.display.interval);
    const double returned = c.fn(*this, sponsors, targets, params, start);
    host_->displayEnded(returned);
    return returned;
}

const Value* getBuff(const HitRecord& record, std::string_view field, std::string_view id) noexcept {
    // Only "ba" is answered. The null test has to come before the lookup below, which goes through
    // the pointer.
    if (field != "ba" || record.ba == nullptr) return nullptr;
    return record.ba->find(id);
}

// splitmix64: small, fast, and the same sequence on every platform (std::uniform_int_distribution
// is not). The ranges drawn here are tiny, so the modulo's bias is far below anything visible.
SeededRandom::SeededRandom(std::uint64_t seed) noexcept : state_(seed) {}

int SeededRandom::uniform(int low, int high) {
    // A range of one value, or a reversed one, gives low and leaves state_ alone, so such a call
    // does not shift the numbers drawn later.
    if (high <= low) return low;
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Both ends are included: for low 2 and high 5 the span is 4, pick is 0 to 3 and the result 2
    // to 5. The subtraction is done in 64 bits because the full int range has a span of 2^32,
    // which a 32-bit int can not hold.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    const std::uint64_t pick = z % span;
    return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(pick));
}

}  // namespace battlefx
