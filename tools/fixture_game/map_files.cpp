// The map's mode: the front end's menu flow.
#include "tools/fixture_game/map_files.h"

#include <cstddef>

#include "game/flow/scene_records.h"

namespace fixture {

namespace {

struct MapMode {
    int32_t mode;
    uint32_t start, update, end;
    const char* name;
};
// The front end's menu flow: its task starts as a re-entered front end
// (memory mode 2, the flow enabled, its state moved to the menus' restart)
// and runs the flow every frame; its end releases the intro pictures' set.
constexpr MapMode kMapModes[] = {
    {kMapFlowMode, 0x82134ED8, 0x821458F0, 0x82134E80, "the map's menu flow"},
};

}  // namespace

uint32_t AddMapModes(FixtureGame& game, uint32_t at, std::string& names) {
    using ::game::flow::ModeTableEntry;
    for (const MapMode& m : kMapModes) {
        game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(m.mode));
        game.Put32(at + offsetof(ModeTableEntry, start), m.start);
        game.Put32(at + offsetof(ModeTableEntry, update), m.update);
        game.Put32(at + offsetof(ModeTableEntry, end), m.end);
        at += sizeof(ModeTableEntry);
        names += (names.empty() ? "" : ", ") + std::to_string(m.mode) + " " + m.name;
    }
    return at;
}

}  // namespace fixture
