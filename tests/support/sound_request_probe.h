// A started sound manager without an engine whose banks are all class 2, so
// that every request it accepts waits in a pending slot: a test reads back
// which (pool, index, sound) each request named. For callers of the sound
// front-end's request routines. EchoSoundCodes makes every sound code and
// fighter sound resolve to the sound number it names, so callers' tests see
// their codes and selections in the requests.
#pragma once

#include <functional>
#include <vector>

#include "game/framework/task.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_dispatch.h"
#include "game/sound/sound_state.h"
#include "game/sound/stage_ambience.h"
#include "guest/kit.h"

namespace guest::testing {

class SoundRequestProbe {
public:
    struct Named {
        int32_t pool, index, sound, delay;
        float volume;
    };

    // `alloc` gives guest memory (the fixture's Alloc).
    explicit SoundRequestProbe(std::function<GuestAddress(uint32_t)> alloc) : alloc_(std::move(alloc)) {
        using namespace game;
        if (!framework::Scheduler()->manager) {
            constexpr uint32_t kNodes = 64;
            GuestAddress block = alloc_(sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16);
            framework::Scheduler()->manager = framework::InitTaskManager(block, 0, kNodes);
            framework::Scheduler()->currentLevel = 0xFF;
            framework::InstallGenericTaskDescriptor();
        }
        GuestPtr<sound::SoundPoolEntry> pools(alloc_(4 * sizeof(sound::SoundPoolEntry)));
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
        for (int32_t n = 0; n < 32; ++n) sound::BankHeaderOf(m, n)->count = 63;
    }

    // Sound code n (below 128) of any character resolves to sound n of pool 0 index 0; fighter sound slot k of
    // character `character` plays from bank 1 sound = selection (48 numbers); `character` is registered for both
    // players.
    void EchoSoundCodes(int16_t character) {
        using namespace game::sound;
        GuestAddress table = alloc_(224 * 4);
        for (uint32_t s = 0; s < 224; ++s) {
            Store8(table + 4 * s, 0);
            Store8(table + 4 * s + 1, 0);
            Store8(table + 4 * s + 2, static_cast<uint8_t>(s < 128 ? s : 0));
        }
        GuestAddress tables = alloc_(33 * 4);
        for (uint32_t c = 0; c < 33; ++c) Store32(tables + 4 * c, table);
        g_stageSoundImageData.parameterTables = tables;
        GuestAddress slots = alloc_(16 * 50);
        for (uint32_t k = 0; k < 16; ++k) {
            for (uint32_t i = 0; i < 48; ++i) Store8(slots + 50 * k + i, static_cast<uint8_t>(i));
            Store8(slots + 50 * k + 48, 48);
            Store8(slots + 50 * k + 49, 1);
        }
        GuestAddress soundTable = alloc_(34 * 4);
        for (uint32_t c = 0; c < 34; ++c) Store32(soundTable + 4 * c, slots);
        g_fighterSoundImageData.soundTable = soundTable;
        g_fighterSoundImageData.rateLimit = 4.0f;
        for (uint32_t p = 0; p < 2; ++p) SoundState()->registeredCharacter[p][1] = character;
    }

    // The requests waiting now, in slot order; their slots are freed.
    std::vector<Named> Take() {
        using namespace game;
        std::vector<Named> named;
        GuestPtr<sound::SoundManager> m = sound::TheSoundManager();
        for (uint32_t i = 0; i < sound::kPendingSlotCount; ++i) {
            if (m->pending[i] == 0u) continue;
            GuestPtr<sound::PendingSoundRequest> work(m->pending[i] + framework::kTaskWorkOffset);
            named.push_back({work->request.pool, work->request.index, work->request.sound,
                             static_cast<int32_t>(work->request.delay.get()), work->request.volume});
            GuestPtr<framework::TaskNode> node(m->pending[i].get());
            node->command = 1;
            m->pending[i] = 0;
        }
        return named;
    }

private:
    std::function<GuestAddress(uint32_t)> alloc_;
};

}  // namespace guest::testing
