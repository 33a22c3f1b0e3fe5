// libFuzzer options: -max_len=1024
// replay inputs: 200
// The fighter trail commands with random arguments: starts of edge trails,
// bands and timed objects on any slot (numbers past the table too), with any
// life, target, mode, hue code, flags and scale; re-arming of live trail
// objects with any style; single and whole detaches; the fighter's trail
// state changed between frames; sampled points and the motion frame taken
// from the input (any float, NaN among them); any time step. Frames of the
// task runner update the histories, objects and ribbons. Nothing may write
// outside the pool, the task nodes and the records (guard bytes around the
// pool memory and after the trail tables stay as they were), and nothing may
// hang.
#include <cstring>

#include "fuzz/trail_world.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/trails/trail_objects.h"
#include "game/effects/trails/trails.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"

namespace {

using namespace game::effects;

// A float from four input bytes, or a small value from one.
float InputFloat(const uint8_t* p) {
    if (p[0] & 0x80) {
        float f;
        const uint32_t w = fuzz::InputWord(p);
        std::memcpy(&f, &w, 4);
        return f;
    }
    return static_cast<float>(static_cast<int8_t>(p[1])) * 0.125f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::TrailWorld world;
    using namespace game;
    if (size < 8 || size > 1024) return 0;
    fuzz::TrailWorld::EndObjects();
    framework::RunTaskList(framework::Scheduler()->manager);
    auto f = fight::GetFighterRecord(0);
    std::memset(guest::HostPtr(f.Address() + offsetof(fight::FighterRecord, trailSlots)), 0, sizeof(f->trailSlots));
    f->trailState = static_cast<uint16_t>(data[5] | (data[4] & 0x80 ? 0x8000 : 0));
    f->colourB = data[4] & 0x3F;
    f->currentSlot = fight::FighterSlot(f, 0);
    fight::FighterSlot(f, 0)->clock = static_cast<float>(data[3] % 40);
    fight::FighterSlot(f, 0)->endFrame = 30.0f;
    fight::ObjectControl()->timeScale = (data[1] & 0x80) ? InputFloat(data + 2) : (data[1] % 9) * 0.25f;
    const uint32_t framesEach = data[0] % 3;
    // The sample area: the input's words after the header, small values or
    // raw floats; the read index from 0.
    for (uint32_t i = 0; i < fuzz::TrailWorld::kSampleWords; ++i) {
        const size_t at = 8 + (4 * i) % (size - 8 > 4 ? size - 12 : 1);
        guest::StoreFloat(fuzz::TrailWorld::kSamples + 4 * i,
                          at + 4 <= size ? InputFloat(data + at) : static_cast<float>(i) * 0.5f);
    }
    guest::Store32(fuzz::TrailWorld::kSamples + 4 * fuzz::TrailWorld::kSampleWords, 0);
    // The action window's end from the input (a negative one reads as none),
    // or no action record at all.
    const guest::GuestPtr<fight::ActionRecord> action(world.action);
    action->windowEnd = static_cast<int16_t>(guest::Load16(fuzz::TrailWorld::kSamples + 4 * 7 + 2));
    f->action = (data[1] & 0x40) ? guest::GuestPtr<fight::ActionRecord>() : action;
    // Each request: 8 bytes.
    for (size_t at = 8; at + 8 <= size; at += 8) {
        const uint8_t* q = data + at;
        const int32_t slot = (q[1] & 0x80) ? static_cast<int8_t>(q[1]) : q[1] % 16;
        const int32_t life = (q[2] & 0x80) ? static_cast<int8_t>(q[2]) * 100 : q[2] % 60;
        const int32_t target = static_cast<int8_t>(q[3]) % 20;
        const int32_t mode = q[4] % 11;
        const int32_t hue = (q[5] & 0x80) ? 255 : q[5] % 12;
        const int32_t flags = q[6] & 0x0F;
        const float scale = static_cast<int8_t>(q[7]) * 0.0625f;
        switch (q[0] % 6) {
            case 0:
            case 1:
                effects::StartTrail(f, slot, life, target, mode, hue, flags, scale);
                break;
            case 2: {
                auto e = effects::TrailSlotOf(f, slot);
                if (e && e->object) effects::ArmTrail(e->object, life, target, q[4] % 8, hue, flags, scale);
                break;
            }
            case 3:
                effects::DetachTrail(f, slot);
                break;
            case 4:
                if (q[1] & 1) effects::DetachAllTrails(f);
                else f->trailState = static_cast<uint16_t>(q[2] | q[3] << 8);
                break;
            case 5:
                break;
        }
        for (uint32_t i = 0; i < framesEach; ++i) framework::RunTaskList(framework::Scheduler()->manager);
    }
    for (uint32_t i = 0; i < 16; ++i) framework::RunTaskList(framework::Scheduler()->manager);
    world.Check();
    return 0;
}
