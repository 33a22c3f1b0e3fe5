// libFuzzer options: -max_len=16384
// A shared fight data block of any content and size, as the common load
// leaves it (its load record finished with the block's bytes), read by both
// fighters' task start and the mode defaults, then used as the frames use it:
// a track bound to a clip of each shared clip bank and blended, and the input
// patterns the data counts matched against the history both ways. The block
// ends right at a page the harness makes inaccessible, so a read past it
// faults; the block is never written, and every table the fighters keep is 0
// or lies inside the block.
//
// Input: bytes 0..1 and 2..3 (big-endian, low 12 bits) the clips of banks 1
// and 3, byte 4 the history's newest index; the block follows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/fight/motion/input_patterns.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/motion/motion_track.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/scene_data.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/read_completion.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::fight;
using fuzz::Expect;
using game::framework::TaskNode;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kRegion = 0x20100000;
constexpr uint32_t kRegionBytes = 0x8000;
constexpr GuestAddress kGuard = kRegion + kRegionBytes;
constexpr GuestAddress kTasks = 0x20200000;
constexpr uint32_t kTaskNodes = 32;
constexpr GuestAddress kMotionBlock = 0x20300000;
constexpr uint32_t kHeader = 5;

void PlaceText(GuestAddress at, const char* text) { std::memcpy(guest::HostPtr(at), text, std::strlen(text) + 1); }

void SetUp() {
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    fuzz::SilenceLogCategory("io");
    fuzz::SilenceLogCategory("cpu");
    fuzz::SilenceLogCategory("game");
    PlaceText(::game::image::kDataNameFormat, "d%02d_%02d");
    PlaceText(::game::image::kSecondDataNameFormat, "s%03d");
    // The shared motion block, read beside the fight data: two empty entries.
    guest::Store32(kMotionBlock, 2);
    for (uint32_t i = 0; i <= 2; ++i) guest::Store32(kMotionBlock + 4 + 4 * i, 16);
    FighterShared()->sharedMotionBlock = kMotionBlock;
}

bool InsideOrNone(GuestAddress a, GuestAddress block) { return a == 0 || (a >= block && a <= kGuard); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = (SetUp(), true);
    (void)ready;
    if (size < kHeader || size > 16384) return 0;
    const int32_t clips[2] = {int32_t((data[0] << 8 | data[1]) & 0xFFF), int32_t((data[2] << 8 | data[3]) & 0xFFF)};
    const uint8_t newest = data[4];
    const uint32_t length = static_cast<uint32_t>(size - kHeader);
    // On a word boundary as the arena places it; the few bytes after the
    // input up to the guard are part of the loaded block.
    const GuestAddress block = (kGuard - std::max<uint32_t>(length, 4)) & ~3u;
    std::memset(guest::HostPtr(kRegion), 0, kRegionBytes);
    std::memcpy(guest::HostPtr(block), data + kHeader, length);
    const std::vector<uint8_t> before(guest::HostPtr(block), guest::HostPtr(kGuard));
    FighterShared()->sharedFightData = block;
    GuestPtr<game::platform::ReadCompletion> load(kCommonLoads[3].resultRecord);
    load->finished = 1;
    load->size = static_cast<int32_t>(kGuard - block);

    // The fighters' tasks start from a fresh task list.
    auto manager = game::framework::InitTaskManager(kTasks, 0, kTaskNodes);
    game::framework::Scheduler()->manager = manager;
    game::framework::Scheduler()->currentLevel = 0xFF;
    game::framework::Scheduler()->current = GuestPtr<TaskNode>();
    game::framework::InstallGenericTaskDescriptor();
    game::flow::GetGameState()->gameMode = 1;
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        std::memset(guest::HostPtr(f.Address()), 0, sizeof(FighterRecord));
        f->fighterIndex = static_cast<int8_t>(i);
        f->opponent = GetFighterRecord(1 - i);
    }

    fuzz::ProtectGuestPage(kGuard, true);
    for (int i = 0; i < 2; ++i) StartFighterTasks(i, 3, 1, 100, 1);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        // A track on a clip of each shared bank, bound and blended.
        const int32_t banks[2] = {1, 3};
        for (int k = 0; k < 2; ++k) {
            if (f->clipBanks[banks[k]] == 0u) continue;
            const int32_t clip = banks[k] << 12 | clips[k];
            if (SetUpMotionTrack(f, FighterTrack(f, 0), clip, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f) != 0)
                UpdateTrackBlend(f, 0);
        }
        // Every pattern the data counts, matched both ways over the history.
        f->historyNewest = static_cast<uint32_t>(newest % kHistorySize);
        const int32_t patterns = std::min<int32_t>(f->patternCounterCount, kPatternCounterCount);
        for (int32_t p = 0; p < patterns; ++p) {
            f->patternCounters[p] = 1 + (p & 7);
            MatchInputPattern(f, p, 0);
            MatchInputPattern(f, p, 1);
        }
    }
    fuzz::ProtectGuestPage(kGuard, false);

    Expect(std::memcmp(guest::HostPtr(block), before.data(), before.size()) == 0);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        Expect(InsideOrNone(f->clipBanks[1], block) && InsideOrNone(f->clipBanks[3], block));
        Expect(InsideOrNone(f->word171C, block));
        Expect(InsideOrNone(f->patternTable, block) && InsideOrNone(f->patternSteps, block));
        Expect(InsideOrNone(f->patternWord1528, block) && InsideOrNone(f->patternWord152C, block));
        Expect(f->patternCounterCount >= 0);
    }
    return 0;
}
