// A started sound manager without an engine whose banks are all class 2, so
// that every request it accepts waits in a pending slot: a test reads back
// which (pool, index, sound) each request named. For callers of the sound
// front-end's request routines.
#pragma once

#include <vector>

#include "game/framework/task.h"
#include "game/sound/sound_dispatch.h"
#include "guest/kit.h"

namespace guest::testing {

class SoundRequestProbe {
public:
    struct Named {
        int32_t pool, index, sound, delay;
    };

    // `alloc` gives guest memory (the fixture's Alloc).
    template <class AllocFn>
    explicit SoundRequestProbe(AllocFn alloc) {
        using namespace game;
        if (!framework::Scheduler()->manager) {
            constexpr uint32_t kNodes = 64;
            GuestAddress block = alloc(sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16);
            framework::Scheduler()->manager = framework::InitTaskManager(block, 0, kNodes);
            framework::Scheduler()->currentLevel = 0xFF;
            framework::InstallGenericTaskDescriptor();
        }
        GuestPtr<sound::SoundPoolEntry> pools(alloc(4 * sizeof(sound::SoundPoolEntry)));
        GuestPtr<sound::SoundManager> m = sound::TheSoundManager();
        m->magic = sound::kSoundManagerMagic;
        m->bankHeaderBase = sound::kBankHeaderArea;
        m->headerStride = sound::kBankHeaderStride;
        m->poolCount = 4;
        m->poolTable = pools;
        for (int32_t k = 0; k < 4; ++k) {
            pools[k].classCount[0] = 0;
            pools[k].classCount[1] = 0;
            pools[k].classCount[2] = 8;
            pools[k].idBase = static_cast<int16_t>(16 * (k + 1));
            m->bankBase[k] = 8 * k;
            m->classBase[2][k] = 8 * k;
        }
        for (int32_t n = 0; n < 32; ++n) sound::BankHeaderOf(m, n)->count = 64;
    }

    // The requests waiting now, in slot order; their slots are freed.
    std::vector<Named> Take() {
        using namespace game;
        std::vector<Named> named;
        GuestPtr<sound::SoundManager> m = sound::TheSoundManager();
        for (uint32_t i = 0; i < sound::kPendingSlotCount; ++i) {
            if (m->pending[i] == 0u) continue;
            GuestPtr<sound::PendingSoundRequest> work(m->pending[i] + offsetof(framework::TaskNode, work));
            named.push_back({work->request.pool, work->request.index, work->request.sound,
                             static_cast<int32_t>(work->request.delay.get())});
            GuestPtr<framework::TaskNode> node(m->pending[i].get());
            node->command = 1;
            m->pending[i] = 0;
        }
        return named;
    }
};

}  // namespace guest::testing
