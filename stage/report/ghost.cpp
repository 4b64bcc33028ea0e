/*
 * Rewrites the marks of an earlier run's page to fit the lanes of a later one. pageData lays the
 * earlier run out as a page of its own, matchRuns says which records and actors have a
 * counterpart, and the loop copies the marks across with lane numbers replaced by lane ids.
 */
#include "stage/report/ghost.hpp"

#include "stage/report/diff.hpp"

namespace battlefx::stage {

TraceJson ghostData(const Trace& earlier, const Report& earlierReport, const Trace& current) {
    const TraceJson page = pageData(earlier, earlierReport.playback, earlierReport.findings);
    const RunMatch match = matchRuns(earlier, current);
    const TraceJson& lanes = page["lanes"];
    TraceJson marks = TraceJson::array();
    for (const TraceJson& m : page["marks"]) {
        const std::size_t record = m["record"].get<std::size_t>();
        const TraceJson& lane = lanes[m["lane"].get<std::size_t>()];
        const std::string& id = lane["id"].get_ref<const std::string&>();
        const auto actor = match.actors.find(id);
        const auto owner = match.owners.find(id);
        // Units and the stage are in neither map and keep their id; an unmatched effect of hero
        // goes to hero's lane, with its old id in `gone`.
        const bool gone = actor == match.actors.end() && owner != match.owners.end();
        TraceJson g = {{"t", m["t"]},         {"len", m["len"]},       {"cls", m["cls"]},
                       {"label", m["label"]}, {"colour", m["colour"]}, {"say", m["say"]},
                       {"record", record},
                       {"match", match.records[record] ? TraceJson(*match.records[record]) : TraceJson(nullptr)},
                       {"lane", actor != match.actors.end() ? actor->second : gone ? owner->second : id}};
        if (gone) {
            g["gone"] = id;
            g["goneKind"] = lane["kind"];
        }
        if (m.contains("events")) g["events"] = m["events"];
        marks.push_back(std::move(g));
    }
    return {{"start", page["start"]}, {"duration", page["duration"]}, {"marks", std::move(marks)}};
}

}  // namespace battlefx::stage
