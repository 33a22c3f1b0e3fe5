// What the road frame benchmarks share: whether the game's loader is busy in
// a frame (a read queued or in flight, or either fighter's character or part
// load begun and not yet ready or failed), which makes the frame a loading
// frame (frame_steps.h).
#pragma once
#include <cstdint>

#include "game/platform/files/file_read.h"
#include "game/records/fighter_record.h"

namespace zuk::bench {

// A fighter's load state once its load failed.
inline constexpr int32_t kFighterLoadFailed = 6;

inline bool GameLoaderBusy() {
    if (game::platform::IsArchiveReadBusy() != 0) return true;
    for (int32_t side = 0; side < 2; ++side) {
        const guest::GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(side);
        for (const int32_t load : {int32_t(f->loadState1), int32_t(f->loadState2)})
            if (load != 0 && load != game::fight::kLoadStateReady && load != kFighterLoadFailed) return true;
    }
    return false;
}

}  // namespace zuk::bench
