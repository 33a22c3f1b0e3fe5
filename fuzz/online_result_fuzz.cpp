// libFuzzer options: -max_len=64
// The online settlement takes both ratings from the peers' player blocks and
// the record from the online record words: whatever the ratings, the winning
// side byte, the controlling player, the host flag, the record and whether
// the match counts, the settled wins stay at most 99,999 and the points
// within 0..999,999, the task's copies match the record, the achievement
// conditions are tried only on the two fighter records, and the settlement,
// the frames of the task and the online events it hears write nothing in
// the image's data outside the online record, the finished flag, the notice
// bytes and the notice ring.
#include <cstring>
#include <algorithm>
#include <array>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/match_records.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/results/online_result.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/online/session/online_manager.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/elements/captions.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace guest;
using game::framework::TaskManager;
using game::framework::TaskNode;

constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 16;
constexpr GuestAddress kWindow = 0x21100000;
// The image's data the task may touch: from the online record's page to the
// end of the game state's page (the two fighter records lie inside).
constexpr GuestAddress kWatchStart = 0x82577000;
constexpr GuestAddress kWatchEnd = 0x825A1000;

uint32_t g_host = 0;
bool g_badCondition = false;
uint32_t g_cards = 0;

uint32_t Arg(const GuestContext& c, int n) { return static_cast<uint32_t>(n == 0 ? c.r3 : c.r4_31[n - 1]); }

void AnswerZero(GuestContext& c, uint8_t*) { c.r3 = 0; }
void AnswerHost(GuestContext& c, uint8_t*) { c.r3 = g_host; }
void AnswerNode(GuestContext& c, uint8_t*) {
    // The card or panel runs nothing of its own.
    Store32(Arg(c, 0), game::framework::kGenericTaskDescriptorAddress);
}
void CountCard(GuestContext& c, uint8_t* base) {
    ++g_cards;
    AnswerNode(c, base);
}
void ClosedPanel(GuestContext& c, uint8_t* base) {
    AnswerNode(c, base);
    GuestPtr<game::frontend::MessageDialogTask> dialog(Arg(c, 0));
    dialog->window = kWindow;
    dialog->windowState = 5;
}
void CheckCondition(GuestContext& c, uint8_t*) {
    const int32_t id = static_cast<int32_t>(Load32(Arg(c, 0) + 4));
    const GuestAddress record = Arg(c, 1);
    if ((id != 27 && id != 28 && id != 29) ||
        (record != game::fight::kFighterRecord0Address && record != game::fight::kFighterRecord1Address))
        g_badCondition = true;
    c.r3 = 0;
}

struct World : fuzz::GuestWorld {
    GuestPtr<TaskManager> manager;
    GuestPtr<TaskNode> root;
    std::vector<uint8_t> before;

    World() : before(kWatchEnd - kWatchStart) {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("guest");
        using zuk::runtime::ReplaceRoutine;
        using namespace game;
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::InitResultCard), &CountCard);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::InitMessageDialog), &ClosedPanel);
        ReplaceRoutine(GUEST_ADDRESS_OF(online::IsLocalSessionHost), &AnswerHost);
        ReplaceRoutine(GUEST_ADDRESS_OF(online::WriteManagerMatchStats), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(progress::TryAwardAchievement), &CheckCondition);
        ReplaceRoutine(GUEST_ADDRESS_OF(progress::IsStorageRequestPending), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::SpawnIntroCaptionUnbound), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::RequestObjectClose), &AnswerZero);
    }
    void Reset() {
        using namespace game::framework;
        std::memset(HostPtr(kTaskBlock), 0, sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode) + 16);
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        Scheduler()->current = root;
        g_badCondition = false;
        g_cards = 0;
    }
    void Snapshot() { std::memcpy(before.data(), HostPtr(kWatchStart), before.size()); }
    // Every byte of the watched range that changed lies in the online
    // record's words (+0 and +4..+15), the finished flag, the notice bytes or
    // the notice ring.
    bool OnlyNamedBytesChanged() const {
        // The named places in address order; the spans between them are
        // compared whole (a byte loop here is instrumented and costs more
        // than the settlement it checks).
        const GuestAddress record = game::online::kOnlineMatchStateAddress;
        std::array<std::pair<GuestAddress, GuestAddress>, 6> named{{
            {record, record + 1},
            {record + 4, record + 16},
            {game::frontend::kOnlineResultFinishedAddress, game::frontend::kOnlineResultFinishedAddress + 1},
            {game::flow::kOnlineSessionEndedAddress, game::flow::kOnlineSessionEndedAddress + 1},
            {game::flow::kOnlineSessionEndPadAddress, game::flow::kOnlineSessionEndPadAddress + 1},
            {game::frontend::kNoticeQueueAddress,
             game::frontend::kNoticeQueueAddress + sizeof(game::frontend::NoticeQueue)},
        }};
        std::sort(named.begin(), named.end());
        auto same = [this](GuestAddress from, GuestAddress to) {
            return to <= from || std::memcmp(HostPtr(from), before.data() + (from - kWatchStart), to - from) == 0;
        };
        GuestAddress from = kWatchStart;
        for (const auto& [begin, end] : named) {
            if (!same(from, std::clamp(begin, kWatchStart, kWatchEnd))) return false;
            from = std::max(from, std::clamp(end, kWatchStart, kWatchEnd));
        }
        return same(from, kWatchEnd);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game;
    static World* world = new World();
    // Input: p0, p1, wins, losses, points (big-endian words), the winning
    // side byte, a byte of choices (bits 0-1 the controlling player: side 0,
    // side 1, none, a record of neither side; bit 2 the host flag; bit 3 the
    // match counts; bits 4-7 the answering side word), then one byte per step:
    // bit 7 set an online event (the low five bits), else a frame.
    if (size < 22 || size > 64) return 0;
    world->Reset();
    const int32_t p0 = static_cast<int32_t>(fuzz::InputWord(data));
    const int32_t p1 = static_cast<int32_t>(fuzz::InputWord(data + 4));
    const uint32_t wins = fuzz::InputWord(data + 8), losses = fuzz::InputWord(data + 12),
                   points = fuzz::InputWord(data + 16);
    const uint8_t winner = data[20], choices = data[21];

    std::memset(HostPtr(online::kOnlineMatchStateAddress), 0, sizeof(online::OnlineMatchState));
    online::OnlineMatchState& s = *online::MatchState();
    s.wins = wins;
    s.losses = losses;
    s.rating = points;
    s.countsForStats = (choices & 8) ? 1u : 0u;
    GuestPtr<fight::FighterRecord>(fight::kFighterRecord0Address)->card.figureA = static_cast<uint32_t>(p0);
    GuestPtr<fight::FighterRecord>(fight::kFighterRecord1Address)->card.figureA = static_cast<uint32_t>(p1);
    flow::GameState& g = *flow::GetGameState();
    g.byte1A = winner;
    const GuestAddress controlling[4] = {fight::kFighterRecord0Address, fight::kFighterRecord1Address, 0,
                                         fight::kFighterRecord0Address + 0x40};
    g.controllingPlayer = controlling[choices & 3];
    g_host = (choices & 4) ? 1u : 0u;
    Store32(progress::kActiveUserIndexAddress, choices >> 4);
    Store32(online::kOnlineManagerWord, 0);
    Store32(flow::kOffsetTableBlockWordAddress, 0x82000100);  // entries read from the image's zeroes
    frontend::ClearRecentIds();
    StoreFloat(frontend::kRatingBaseAddress, 32.0f);
    StoreFloat(frontend::kRatingSlopeAddress, 0.04f);
    StoreFloat(frontend::kRatingHalfAddress, 0.5f);
    world->Snapshot();

    GuestPtr<TaskNode> node = framework::SpawnTask(world->root, 0, 0, 0, 0, 0, 0);
    frontend::ConstructOnlineResultTask(node.Address());
    GuestPtr<frontend::OnlineResultTask> task(node.Address());
    framework::Scheduler()->current = node;
    frontend::StartOnlineResultTask(task);

    fuzz::Expect(!g_badCondition);
    fuzz::Expect(g_cards == ((choices & 8) ? 2u : 0u));
    fuzz::Expect(task->localWon <= 1);
    fuzz::Expect(int32_t(task->wins) <= frontend::kOnlineWinsLimit);
    fuzz::Expect(int32_t(task->points) >= 0 && int32_t(task->points) <= frontend::kOnlinePointsLimit);
    fuzz::Expect(uint32_t(s.wins) == uint32_t(int32_t(task->wins)));
    fuzz::Expect(uint32_t(s.losses) == uint32_t(int32_t(task->losses)));
    fuzz::Expect(uint32_t(s.rating) == uint32_t(int32_t(task->points)));
    const int64_t lossesBefore = static_cast<int32_t>(losses), lossesAfter = int32_t(task->losses);
    fuzz::Expect(lossesAfter == lossesBefore || lossesAfter == lossesBefore + 1);
    if ((choices & 8) == 0) {
        fuzz::Expect(lossesAfter == lossesBefore);
        fuzz::Expect(int32_t(task->points) == (static_cast<int32_t>(points) <= 0 ? 0
                                               : static_cast<int32_t>(points) >= frontend::kOnlinePointsLimit
                                                   ? frontend::kOnlinePointsLimit
                                                   : static_cast<int32_t>(points)));
    }

    const GuestAddress listener = node.Address() + frontend::kOnlineResultListenerOffset;
    for (size_t i = 22; i < size; ++i) {
        if (data[i] & 0x80) {
            frontend::OnOnlineSessionEvent(listener, data[i] & 0x1F);
        } else {
            frontend::UpdateOnlineResultTask(task);
        }
        framework::Scheduler()->current = node;
        const int32_t state = task->state;
        fuzz::Expect(state >= 0 && state <= 6);
        fuzz::Expect(int32_t(task->messageCode) == 0 || int32_t(task->messageCode) == 20);
    }
    frontend::DetachOnlineSessionObject(task);
    fuzz::Expect(!g_badCondition);
    fuzz::Expect(world->OnlyNamedBytesChanged());
    return 0;
}
