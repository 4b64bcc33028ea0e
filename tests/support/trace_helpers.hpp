// Helpers for tests that run a choreography on the reference stage and look at its trace.
#pragma once

#include <battlefx/stage/recording_host.hpp>

#include <battlefx/registry.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace battlefx::testing {

using stage::TraceJson;

/// A scene parsed from JSON text written in the test.
stage::Scene scene(std::string_view json);

/// Runs the registered choreography `name` on `scene`; the random source draws the low end
/// unless told otherwise. Fails the test when the name is not registered.
stage::Trace play(std::string_view name, const stage::Scene& scene,
                  stage::RandomChoice random = {stage::RandomChoice::Mode::low, 1});
stage::Trace play(std::string_view name, std::string_view sceneJson,
                  stage::RandomChoice random = {stage::RandomChoice::Mode::low, 1});

/// Every record, as the trace format writes it, in call order.
std::vector<TraceJson> all(const stage::Trace& t);
std::vector<TraceJson> all(const std::vector<stage::Record>& records);
/// Records of one op ("action", "event", "display", ...), in call order; `actor` narrows them
/// to an actor (for action, event, call), an owner (effects, texts) or the unit a display is on.
std::vector<TraceJson> records(const stage::Trace& t, std::string_view op, std::string_view actor = {});
/// Action records of one action name ("moveTo", "sound", ...), optionally of one actor.
std::vector<TraceJson> actions(const stage::Trace& t, std::string_view action, std::string_view actor = {});
/// The events of one type.
std::vector<TraceJson> events(const stage::Trace& t, std::string_view type);

/// A compact one-line form of a record, e.g. "action hero 10.1 spineAnim [\"Attack\",0]",
/// for comparing whole sequences in one assertion.
std::string brief(const TraceJson& r);
std::string brief(const stage::Record& r);
std::vector<std::string> briefs(const std::vector<TraceJson>& rs);
std::vector<std::string> briefs(const std::vector<stage::Record>& rs);

/// An action record as the trace format wrote it, read back into its typed form, so that a test
/// reads its values by name: `typed(r).action().sound()`, `.playLength()`, `.x()` ...
stage::ActionRecord typed(const TraceJson& r);
/// A move's target (or offset) and duration, {x, y, z, duration}, for comparing in one assertion;
/// fails the test when the record is not a moveTo or moveBy with a linear easing.
std::vector<double> linearMove(const TraceJson& r);

/// The first argument of an action record, or null.
TraceJson firstArg(const TraceJson& r);
/// The records a choreography made itself: the records of each nested display (its numbers,
/// their sparks and actions, which follow the display record) are dropped.
std::vector<TraceJson> own(const stage::Trace& t);
/// Numbers rounded to 1e-6, so that 10 + 1.2000000000000002 reads as 11.2.
TraceJson rounded(TraceJson j);
/// The brief form of each record, with numbers rounded.
std::vector<std::string> steps(const std::vector<TraceJson>& rs);

}  // namespace battlefx::testing
