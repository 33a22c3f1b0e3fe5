// What the road frame benchmarks share: whether the game's loader is busy in
// a frame (a read queued or in flight, or either fighter's character or part
// load begun and not yet ready or failed) or its storage job runs (a save or
// a load of the progress under way, with its notices), which makes the frame
// a loading frame (frame_steps.h).
#pragma once
#include <cstdint>

#include "game/framework/task.h"
#include "game/platform/files/file_read.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"

namespace zuk::bench {

// A fighter's load state once its load failed.
inline constexpr int32_t kFighterLoadFailed = 6;

// Whether a storage job's task lives: a save or a load of the progress is
// under way, or its notice or message box (the job takes its content, the
// save's image and its buffers from the guest heap, once a save, and the
// system notes the box it shows).
inline bool GameStorageJobLive() {
    const guest::GuestPtr<game::framework::TaskManager> manager = game::framework::Scheduler()->manager;
    if (!manager) return false;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        const guest::GuestPtr<game::framework::TaskNode> n(manager->nodes.Address() +
                                                           i * uint32_t(sizeof(game::framework::TaskNode)));
        if (!game::framework::IsFreeTask(n) && n->descriptor.Address() == game::image::kStorageJobDescriptor)
            return true;
    }
    return false;
}

inline bool GameLoaderBusy() {
    if (game::platform::IsArchiveReadBusy() != 0) return true;
    if (GameStorageJobLive()) return true;
    for (int32_t side = 0; side < 2; ++side) {
        const guest::GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(side);
        for (const int32_t load : {int32_t(f->loadState1), int32_t(f->loadState2)})
            if (load != 0 && load != game::fight::kLoadStateReady && load != kFighterLoadFailed) return true;
    }
    return false;
}

}  // namespace zuk::bench
