// Watching a match's sound-set loads frame by frame: a character sound set
// that has arrived is registered as banks, and that registration takes guest
// heap blocks (the wave records of the bank) in the frame the load completes.
// An allocation test that counts the running match's frames begins after
// such a load has completed, and says that it did.
#pragma once

#include "game/sound/sound_loads.h"
#include "game/sound/sound_state.h"

namespace guest::testing {

struct SoundLoadWatch {
    bool loading = false;            // a sound load was in flight in a frame watched
    bool completed = false;          // and no load was in flight in a later one
    int32_t signatures[2] = {0, 0};  // the players' registered pack signatures when it completed

    // After a frame.
    void Observe() {
        const bool inFlight = game::sound::SoundLoads()->inFlight > 0 || *game::sound::PendingLoadWord(0) != 0u ||
                              *game::sound::PendingLoadWord(1) != 0u;
        if (inFlight) {
            loading = true;
            completed = false;
        } else if (loading && !completed) {
            completed = true;
            for (int p = 0; p < 2; ++p) signatures[p] = game::sound::SoundState()->packSignature[p];
        }
    }
    // A registered set: a player's signature was stored by the completion.
    bool Registered() const { return completed && (signatures[0] != 0 || signatures[1] != 0); }
};

}  // namespace guest::testing
