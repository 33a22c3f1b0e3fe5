// A guest world for the effects: a task manager that tests run frame by
// frame through RunTaskList, the frame counters, image constants by role
// (each a distinct value unless a test sets its own), a RenderSet builder
// and the force-field kinds' descriptors pointing at this build's routines.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/effects/effect_globals.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/model_instance.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace effects_testing {

using namespace game;

// The image constants the force field reads, by role: {address, value}.
// Values are distinct so that a routine reading the wrong one shows it.
struct ImageConstant {
    GuestAddress address;
    float value;
};
inline constexpr ImageConstant kForceFieldConstants[] = {
    {0x820007C4, 0.15915494f},  // radians to turns
    {0x820007CC, 0.0f},         // zero
    {0x820007C8, 1.0f},         // one
    {0x820007D0, 0.5f},         // half
    {0x8200092C, 2.0f},         // longest summed vector
    {0x820007E4, 0.0625f},      // y of the empty field; squared-length floor of the direction
    {0x8200DED0, 1.25f},        // height of the ambient point
    {0x82006934, 4.0f},         // angle limit
    {0x820007D8, 2.0f},         // jitter scale; start of the power curve
    {0x820007DC, 0.125f},       // phase step, blend factor
    {0x820007E8, 0.75f},        // low-height limit; third gust point
    {0x82000950, 0.3125f},      // elevation scale, shade factor
    {0x82000958, 0.01f},        // channel scale, nudge step
    {0x82003F2C, 0.2f},         //
    {0x82003F3C, 0.6f},         // second octave, gust threshold
    {0x82003F48, 0.35f},        // default burst expansion
    {0x82003F4C, 2.0f},         // angular fall-off exponent
    {0x82003F64, 0.15f},        //
    {0x82003F84, 0.25f},        //
    {0x82003F88, 3.0f},         // wind cap of stage 9
    {0x82003F8C, 2.0f},         // fall-off exponent; easing factor of the base vectors (overridden where it matters)
    {0x82003F90, 0.45f},        //
    {0x82003F94, 0.55f},        //
    {0x82003FB4, 0.05f},        //
    {0x82003FF4, 0.25f},        //
    {0x82004108, 1.5f},         // strength to vector
    {0x8200418C, 0.7f},         //
    {0x82004194, 6.0f},         // default burst strength
    {0x820042A8, 0.9f},         //
    {0x820067A0, 0.011f},       //
    {0x82006CC8, 0.1f},         // pitch limit of the gusts
    {0x82006E84, 0.12f},        //
    {0x82006F0C, 0.013f},       //
    {0x82006F84, 0.8f},         //
    {0x820072AC, 0.14f},        //
    {0x82007C60, 0.02f},        // fixed wind pitch
    {0x82007CC8, 0.3f},         // lift cut chance
    {0x82007E18, 0.16f},        //
    {0x82000924, 1.75f},        // fixed wind strength
    {0x82000938, 0.65f},        //
    {0x8200094C, 1.1f},         // burst direction bias
    {0x8200091C, 0.85f},        // default burst factor
    {0x82005004, 1.0f},         // point speed factor
    {0x82008804, 0.17f},        //
    {0x82008808, 40.0f},        //
    {0x8200880C, 0.18f},        //
    {0x82008810, 0.19f},        //
    {0x82008814, 0.21f},        //
    {0x82008818, 0.22f},        //
    {0x8200881C, 0.023f},       //
    {0x82008824, 0.24f},        //
    {0x82008830, 0.26f},        //
    {0x82008834, 0.27f},        //
    {0x82008838, -0.9f},        //
    {0x8200883C, 0.9f},         //
    {0x820088AC, 0.05f},        // gust speed
    {0x8200891C, 0.95f},        // growth decay
    {0x82008914, 0.28f},        //
    {0x82008918, 0.29f},        //
};

class EffectsTest : public guest::testing::GuestTest {
protected:
    explicit EffectsTest(uint32_t nodes = 64) : nodeCount_(nodes) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, nodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        GuestAddress view = Alloc(5040);
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        for (const ImageConstant& c : kForceFieldConstants) StoreFloat(c.address, c.value);
        StoreDouble(0x82008828, 2.0);  // the gust curve's exponent
        // The reference axis of the gust bases: up.
        StoreFloat(effects::kGustReferenceAxisAddress + 4, 1.0f);
        input::PadTime()->framesPerSecond = 60;
        input::PadTime()->frameStep = 1.0f;
        input::PadTime()->frameStepFactor = 1.0f;
        PlaceFieldDescriptors();
        StoreFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
        StoreFloat(framework::kUnitScale15Address, 1.0f / 32768.0f);
        // The set-entry lookup the effects reach before it is written: entry
        // `index` of the set's table when the set, its table and the entry exist.
        setLookup_.Invokes([](GuestAddress set, int32_t index) -> GuestAddress {
            if (set == 0) return 0;
            const GuestAddress header = Load32(set);
            const GuestAddress table = Load32(set + 8);
            if (header == 0 || table == 0 || index < 0 || index >= static_cast<int32_t>(Load8(header + 2))) return 0;
            return table + 32u * static_cast<uint32_t>(index);
        });
        framework::ResetRandomState();
        framework::SeedRandomGenerators(1234);
    }

    // One frame of the task list; the frame counter advances as the frame
    // code advances it.
    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Runs `body` as if `task` were the running task.
    template <class F>
    void AsRunning(GuestPtr<framework::TaskNode> task, F&& body) {
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(task);
        body();
    }

    // A descriptor of seven words: start, update, end, hook, a spare word,
    // the force-at-point routine, a spare word.
    static void PlaceDescriptor(GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress end,
                                GuestAddress force) {
        const GuestAddress words[7] = {start, update, end, 0, 0, force, 0};
        for (uint32_t i = 0; i < 7; ++i) Store32(at + 4 * i, words[i]);
    }

    // The manager's and the five field kinds' descriptors, as the image has
    // them.
    static void PlaceFieldDescriptors() {
        using namespace game::effects;
        PlaceDescriptor(::game::image::kForceFieldManagerDescriptor, 0, GUEST_ADDRESS_OF(UpdateForceFieldManager),
                        GUEST_ADDRESS_OF(EndForceFieldManager), 0);
        PlaceDescriptor(kForceFieldKinds[0].descriptor, 0, GUEST_ADDRESS_OF(UpdateSwayingWind), 0,
                        GUEST_ADDRESS_OF(GetWindForce));
        PlaceDescriptor(kForceFieldKinds[1].descriptor, GUEST_ADDRESS_OF(SyncWindAnchor),
                        GUEST_ADDRESS_OF(UpdateAnchoredGust), 0, GUEST_ADDRESS_OF(AnchoredGustForceAtPoint));
        PlaceDescriptor(kForceFieldKinds[2].descriptor, GUEST_ADDRESS_OF(StartTravellingGust),
                        GUEST_ADDRESS_OF(UpdateTravellingGust), 0, GUEST_ADDRESS_OF(TravellingGustForceAtPoint));
        PlaceDescriptor(kForceFieldKinds[3].descriptor, 0, GUEST_ADDRESS_OF(UpdateSwayingWind), 0,
                        GUEST_ADDRESS_OF(GetFighterWindForce));
        PlaceDescriptor(kForceFieldKinds[4].descriptor, GUEST_ADDRESS_OF(StartBurstForce),
                        GUEST_ADDRESS_OF(UpdateBurstForce), 0, GUEST_ADDRESS_OF(BurstForceAtPoint));
    }

    // Starts the manager, switches the field on and sets its strength scale.
    GuestPtr<effects::ForceFieldManager> StartManager(float scale = 1.0f) {
        effects::StartForceFieldManager();
        flow::GetGameState()->word12C = 1;
        GuestPtr<effects::ForceFieldManager> m = effects::CurrentForceFieldManager();
        if (m) m->strengthScale = scale;
        return m;
    }

    // The fields of the manager's list, head first.
    static std::vector<GuestAddress> Fields(GuestPtr<effects::ForceFieldManager> m) {
        std::vector<GuestAddress> out;
        for (GuestPtr<effects::ForceFieldNode> n = m->head; n && out.size() < 64; n = n->next)
            out.push_back(n.Address());
        return out;
    }

    // A RenderSet: a header with `wordCount` and the entries' count, a word
    // table and the 32-byte entries (eight floats each).
    GuestAddress BuildRenderSet(const std::vector<std::array<float, 8>>& entries, uint8_t wordCount = 0) {
        GuestAddress header = Alloc(16);
        Store8(header + 1, wordCount);
        Store8(header + 2, static_cast<uint8_t>(entries.size()));
        GuestAddress words = Alloc(4 * (wordCount + 1));
        GuestAddress table = Alloc(32 * static_cast<uint32_t>(entries.size() + 1));
        for (uint32_t i = 0; i < entries.size(); ++i)
            for (uint32_t k = 0; k < 8; ++k) StoreFloat(table + 32 * i + 4 * k, entries[i][k]);
        GuestAddress set = Alloc(sizeof(effects::RenderSet));
        Store32(set, header);
        Store32(set + 4, words);
        Store32(set + 8, table);
        return set;
    }

    GuestAddress PlaceFloat4(float x, float y, float z, float w) {
        GuestAddress at = Alloc(16);
        StoreFloat(at, x);
        StoreFloat(at + 4, y);
        StoreFloat(at + 8, z);
        StoreFloat(at + 12, w);
        return at;
    }

    uint32_t nodeCount_;
    GuestPtr<framework::TaskManager> manager_;
    guest::testing::FakeRoutine<decltype(render::LookupSetEntry32)> setLookup_{&render::LookupSetEntry32};
};

// The effects world with the effect block pool and the pool root task (pool
// root 1) the effect tasks are spawned under.
class PooledEffectsTest : public EffectsTest {
protected:
    PooledEffectsTest(uint32_t nodes, uint32_t poolBytes, uint32_t poolUnit, uint32_t textureSet)
        : EffectsTest(nodes), poolUnit_(poolUnit) {
        const GuestAddress memory = Alloc(poolBytes);
        pool_ = fight::PoolCreate(memory, poolBytes, poolUnit, 0).Address();
        Store32(effects::kEffectBlockPoolWordAddress, pool_);
        root_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(GuestAddress{0}), 0, 0, 0, 0, 0, 0);
        fight::ObjectControl()->poolTable[1] = root_.Address();
        fight::ObjectControl()->effectTextureSet = textureSet;
    }

    // The pool units in use.
    uint32_t UsedUnits() const {
        GuestPtr<fight::BlockPool> p(pool_);
        uint32_t used = 0;
        for (uint32_t g = 0; g < p->groupCount; ++g)
            for (uint32_t m = GuestPtr<fight::PoolGroup>(p->groups.Address() + sizeof(fight::PoolGroup) * g)->usedMask;
                 m; m &= m - 1)
                ++used;
        return used;
    }
    // Takes every unit of the pool.
    void ExhaustPool() {
        const uint32_t total = GuestPtr<fight::BlockPool>(pool_)->groupCount * 32;
        for (uint32_t i = 0; i < total; ++i)
            fight::PoolAlloc(GuestPtr<fight::BlockPool>(pool_), poolUnit_, GuestPtr<be<uint32_t>>(Alloc(4)));
    }
    // The live tasks running `update`, in list order.
    std::vector<GuestAddress> TasksRunning(GuestAddress update) {
        std::vector<GuestAddress> out;
        for (GuestPtr<framework::TaskNode> n = manager_->firstActive; n; n = n->next)
            if (!framework::IsFreeTask(n) && n->wordB == update) out.push_back(n.Address());
        return out;
    }

    uint32_t poolUnit_;
    GuestAddress pool_ = 0;
    GuestPtr<framework::TaskNode> root_;
};

}  // namespace effects_testing
