#include "game/fight/motion_conditions.h"

#include "game/fight/ground.h"
#include "game/fight/motion_slot.h"

namespace game::fight {

namespace {

constexpr int16_t kOpenEnd = 0x7FFF;

}  // namespace

float GetBoneHeightAboveGround(GuestPtr<FighterRecord> f, int32_t bone) {
    // The bone comes from condition words and the bank from the fighter: one
    // outside the cache or the ring answers 0.0 and writes nothing (the
    // console reads and writes past them).
    const int32_t bank = f->boneSetIndex;
    if (bone < 0 || bone >= kBoneGroundCacheSize || bank < 0 || bank >= kBoneSetRingSize) return 0.0f;
    BoneGroundCacheEntry& e = f->boneGroundCache[bone];
    if (e.valid == 0u) {
        const Matrix44& m = f->boneSets[bank].bones[bone];
        const float ground = GetGroundPlane(m.m[3][0], m.m[3][2], GuestPtr<framework::Float4>(), 0, 0);
        e.groundHeight = ground;
        e.height = m.m[3][1] - ground;
        e.valid = 1;
    }
    return e.height;
}
GUEST_ROUTINE_AT(0x821BF298, GetBoneHeightAboveGround);

int32_t TestMotionFrameWindow(GuestPtr<FighterRecord> f, int32_t, int32_t wordCount, GuestPtr<be<int16_t>> w, float t) {
    const int16_t ti = static_cast<int16_t>(FrameToInt(t));
    GuestPtr<MotionSlot> s = f->currentSlot;
    // Before any slot ran there are no slot frames to measure from (the
    // console would read through a null slot).
    if (!s) return 0;
    const int16_t a = static_cast<int16_t>(FrameToInt(ResolveMotionFrameValue(f, s, w[1])));
    const int16_t b = static_cast<int16_t>(FrameToInt(ResolveMotionFrameValue(f, s, w[2])));
    const bool openLow = w[1] == kOpenEnd, openHigh = w[2] == kOpenEnd;
    switch (wordCount - 1) {
        case 1:
            return (openLow || ti == a) ? 1 : 0;
        case 2:
            return ((openLow || a <= ti) && (openHigh || ti <= b)) ? 1 : 0;
        default:
            return 0;
    }
}
GUEST_ROUTINE_AT(0x821BF510, TestMotionFrameWindow);

}  // namespace game::fight
