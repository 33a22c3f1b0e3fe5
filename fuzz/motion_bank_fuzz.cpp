// libFuzzer options: -max_len=65536
// A block of motions from a loader: the validator must refuse whatever the
// decoders and the sampler cannot read inside the block, and whatever it
// accepts must decode and sample without touching anything else.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/motion.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

using namespace guest;

namespace {

using namespace game::fight;
using namespace guest;

constexpr guest::GuestAddress kBlock = 0x20000000;
constexpr guest::GuestAddress kWork = 0x21000000;  // reference, rows, nodes, defaults, types
constexpr uint32_t kHeader = 52;                   // 44 channel types, a time, an enable mask

void FillConstants() {
    PoseImageData& c = g_poseImageData;
    c.angleStep = 1.0f / 65536.0f;
    c.translationScale = 1.0f / 1024.0f;
    c.translationScaleAlt = 1.0f / 256.0f;
    c.translationScale23 = 1.0f / 4096.0f;
    c.scaleStep = 1.0f / 4096.0f;
    c.secondRateFactor = 0.75f;
    c.secondRateLengthOffset = 0.5f;
    c.phaseWrapLow = -0.5f;
    guest::StoreFloat(kPoseWeightEpsilonAddress, 1.0e-4f);
    guest::StoreFloat(::game::image::kRadiansToAngle, 0.15915494f);
}

}  // namespace

using namespace game::fight;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool once = (FillConstants(), true);
    (void)once;
    if (size < kHeader + 12 || size > 0x10000) return 0;
    const uint32_t blockSize = static_cast<uint32_t>(size - kHeader);
    std::memcpy(guest::HostPtr(kBlock), data + kHeader, blockSize);
    if (ValidateMotionBank(kBlock, blockSize) == 1) {
        GuestPtr<MotionReference> ref(kWork);
        GuestPtr<be<int16_t>> rowA(kWork + 0x100), rowB(kWork + 0x300);
        GuestPtr<BoneTransform> nodes(kWork + 0x1000);
        GuestPtr<Float4> defaults(kWork + 0x2000);
        GuestPtr<be<uint32_t>> types(kWork + 0x3000);
        const GuestAddress buffer = kWork + 0x3100;
        for (int k = 0; k < kChannelTypeCount; ++k) types[k] = data[k] % 26u;
        float time;
        std::memcpy(&time, data + 44, 4);
        const uint64_t enable = ~0ull ^ fuzz::InputWord(data + 48);
        // The motions the validator read: the offset table ends at the
        // lowest offset in it, not necessarily the first.
        uint32_t count = 0;
        for (uint32_t tableEnd = blockSize; 8 + 4 * count + 4 <= tableEnd; ++count)
            tableEnd = std::min(tableEnd, guest::Load32(kBlock + 8 + 4 * count));
        for (uint32_t m = 0; m < count && m < 16; ++m) {
            const GuestAddress header = kBlock + guest::Load32(kBlock + 8 + 4 * m);
            const int32_t frames = guest::Load16(header);
            const bool coding18 = (guest::Load32(header + 4) & kMotionCoding18) != 0;
            ref->motionBank = kBlock;
            ref->motion = static_cast<int32_t>(m);
            for (int32_t f : {0, frames - 1, frames / 2}) {
                if (f < 0) continue;
                if (coding18) DecodeMotionFrame18(ref, f, rowA, f + 1 < frames ? rowB.Address() : 0);
                else DecodeMotionFrame8(ref, f, rowA, f + 1 < frames ? rowB.Address() : 0);
            }
            for (float t : {time, 0.0f, static_cast<float>(frames) - 0.5f, -3.0f}) {
                ref->frame = t;
                SampleMotionPose(ref, nodes, defaults, types, buffer, enable, 0.1f, -0.2f);
            }
        }
        std::memset(guest::HostPtr(kWork), 0, 0x4000);
    }
    std::memset(guest::HostPtr(kBlock), 0, blockSize);
    return 0;
}
