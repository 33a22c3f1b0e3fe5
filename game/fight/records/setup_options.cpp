#include "game/fight/records/setup_options.h"

#include <cmath>

#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_spawns.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr int kOptionVariable = 1;

int16_t TableEntry(GuestAddress table, uint32_t index) { return static_cast<int16_t>(Load16(table + 2 * index)); }

// The spawn scale is the command constant 13 of the image.
float SpawnScale() { return CommandConstant(13); }

void SpawnSparkle(GuestPtr<FighterRecord> f) {
    const uint32_t r = static_cast<uint32_t>(framework::CrtRand());
    SpawnTimedObject(f, TableEntry(kOptionTypes11Address, r % 11), 7, 10, 0x90, SpawnScale(), 0);
}

}  // namespace

float GetSetupOptionDelta(GuestPtr<FighterRecord> f) {
    const int32_t i = f->fighterIndex;
    const PlayerSetupEntry& e = GetPlayerSetupTable()->entries[i == 0 ? 0 : 1];
    // Departure: unlike the console, which counted the vertical
    // blanks here: the display clock moves that counter on its own thread, so
    // the spawns (and their draws of rand()) followed the display's timing.
    // The frame step's own counter gives the same rhythm at the full frame
    // rate and the same spawns on every machine and in every replay.
    auto frame = [] { return input::PadTime()->frameCounter.get(); };
    float sum = 0.0f;
    if (PlayerSetupMask(i) & e.drain) {
        sum = -PlayerOptionValue(i, e.drain);
        if (frame() % 3 == 0) SpawnSparkle(f);
    }
    if (PlayerSetupMask(i) & e.feed) {
        sum = sum + PlayerOptionValue(i, e.feed);
        if (frame() % 7 == 0) {
            const uint32_t r1 = static_cast<uint32_t>(framework::CrtRand());
            const int32_t parameter = TableEntry(kOptionParams3Address, r1 % 3);
            const uint32_t r2 = static_cast<uint32_t>(framework::CrtRand());
            SpawnTimedObject(f, TableEntry(kOptionTypes8Address, r2 % 8), 7, 3, parameter, SpawnScale(), 0);
        }
    }
    if ((PlayerSetupMask(i) & e.drainB) && f->byteVariables[kOptionVariable] != 0) {
        sum = sum - PlayerOptionValue(i, e.drainB);
        if (frame() % 3 == 0) SpawnSparkle(f);
    }
    if (PlayerSetupMask(i) & e.groundA) sum = std::fmaf(PlayerOptionValue(i, e.groundA), f->groundBlend, sum);
    if (PlayerSetupMask(i) & e.groundB) sum = std::fmaf(PlayerOptionValue(i, e.groundB), f->groundBlend, sum);
    return sum;
}
GUEST_ROUTINE_AT(0x821C2870, GetSetupOptionDelta);

}  // namespace game::fight
