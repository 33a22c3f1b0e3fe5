// libFuzzer options: -max_len=512
// SpawnDottedPath over segments of any floats (NaN, infinities, huge and
// zero-length ones): it ends, spawns no more tasks than the pool holds, keeps
// every dot's position a number, and writes nothing outside the pool.
//
// Input: byte 0 the segment count (signed), byte 1 bit 0 the animation flag;
// then the floats, big-endian, start x, start y, end x and end y per segment.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/framework/task.h"
#include "game/frontend/grid/dotted_paths.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"

namespace {

using namespace game::frontend;
using game::framework::TaskNode;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr uint32_t kNodes = 48;
constexpr GuestAddress kPool = 0x20100000;
constexpr GuestAddress kArrays = 0x20180000;
constexpr uint32_t kArrayBytes = 4 * 4 * 128;

using fuzz::Expect;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    if (size < 2) return 0;
    const int32_t count = static_cast<int8_t>(data[0]);
    const int32_t animated = data[1] & 1;
    std::memset(guest::HostPtr(kArrays), 0, kArrayBytes);
    const uint32_t floats = static_cast<uint32_t>(std::min<size_t>((size - 2) / 4, 4 * 127));
    const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
    for (uint32_t i = 0; i < floats; ++i) guest::Store32(kArrays + 4 * i, fuzz::InputWord(data + 2 + 4 * i));

    std::memset(guest::HostPtr(kPool), 0, sizeof(game::framework::TaskManager) + kNodes * sizeof(TaskNode) + 64);
    game::framework::Scheduler()->manager = game::framework::InitTaskManager(kPool, 0, kNodes);
    game::framework::Scheduler()->currentLevel = 0xFF;
    game::framework::InstallGenericTaskDescriptor();
    GuestPtr<TaskNode> root = game::framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    Expect(bool(root));
    guest::StoreFloat(::game::image::kPathDotsPerUnit, 0.3f);
    guest::Store32(kFrontEndWorkAreaWord, 0x20200000);
    const std::vector<uint8_t> arraysBefore(guest::HostPtr(kArrays), guest::HostPtr(kArrays + kArrayBytes));

    SpawnDottedPath(kArrays, kArrays + 4 * n, kArrays + 8 * n, kArrays + 12 * n, count, root.Address(), animated);

    Expect(root->childCount <= kNodes - 1);
    Expect(std::memcmp(guest::HostPtr(kArrays), arraysBefore.data(), kArrayBytes) == 0);
    GuestPtr<TaskNode> nodes = game::framework::Scheduler()->manager->nodes;
    for (uint32_t i = 0; i < kNodes; ++i) {
        GuestPtr<TaskNode> node = nodes + int32_t(i);
        if (game::framework::IsFreeTask(node) || node.Address() == root.Address()) continue;
        GuestPtr<MenuSpriteRecord> s(node.Address());
        if (s->element != kPathDotElement && s->element != kPathGlowElement) continue;
        Expect(!std::isnan(float(s->x)) && !std::isnan(float(s->y)));
    }
    return 0;
}
