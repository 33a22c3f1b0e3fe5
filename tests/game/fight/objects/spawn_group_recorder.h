// What the spawn groups need to run in a test of their callers (a task
// manager, the draw-layer owner with its links, a current view) and a
// recording of the groups that ran: while the event stream records, every
// group appends {group number, fighter index, value} of itself.
#pragma once

#include <tuple>
#include <vector>

#include "game/effects/fighters/event_stream.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/task.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "guest/kit.h"

namespace game::fight::testing {

class SpawnGroupRecorder {
public:
    // Group numbers as the groups record them.
    enum : int { kB = 0, kG = 1, kD = 2, kA = 3, kE = 4, kF = 5, kC = 6, kH = 7 };
    static constexpr GuestAddress kArea = 0x2E000000;  // outside the fixture's heap and stack
    static constexpr uint32_t kStreamSize = 4096;

    // With `record` false only the groups' surroundings are made (the stream is left as it is).
    explicit SpawnGroupRecorder(bool record = true) : record_(record) {
        using namespace framework;
        if (!Scheduler()->manager) {
            Scheduler()->manager = InitTaskManager(kArea, 0, 64);
            Scheduler()->currentLevel = 0xFF;
            InstallGenericTaskDescriptor();
        }
        if (Load32(render::kLightEnvironmentPointerAddress) == 0) {
            render::PlaceLightEnvironment();
            GuestPtr<render::LightEnvironment> env(Load32(render::kLightEnvironmentPointerAddress));
            InitLightEnvironment(env);
            AttachLightLinkPool(env, GuestPtr<render::LightLink>(kArea + 0x100000), 80);
        }
        if (Load32(render::kCurrentViewAddress) == 0) Store32(render::kCurrentViewAddress, kArea + 0x200000);
        if (!record_) return;
        effects::InitEventStream(effects::GetDeferredEventStream(), kArea + 0x300000, kStreamSize);
        flow::GetGameState()->eventStreamMode = 1;
    }
    ~SpawnGroupRecorder() {
        if (record_) flow::GetGameState()->eventStreamMode = 0;
    }

    // The groups that ran since the recorder began: (number, fighter index, value).
    std::vector<std::tuple<int, int, int>> Groups() const {
        std::vector<std::tuple<int, int, int>> groups;
        const GuestAddress end = effects::GetDeferredEventStream()->writePos;
        for (GuestAddress p = kArea + 0x300000; p + 5 <= end; p += 5) {
            if (Load8(p) != 1) break;
            groups.emplace_back(Load8(p + 1), Load8(p + 2), static_cast<int16_t>(Load16(p + 3)));
        }
        return groups;
    }
    size_t Count(int number) const {
        size_t n = 0;
        for (const auto& g : Groups()) n += std::get<0>(g) == number ? 1 : 0;
        return n;
    }
    // The value of the last run of group `number`, or -99999 when it did not run.
    int LastValue(int number) const {
        int v = -99999;
        for (const auto& g : Groups())
            if (std::get<0>(g) == number) v = std::get<2>(g);
        return v;
    }

private:
    bool record_;
};

}  // namespace game::fight::testing
