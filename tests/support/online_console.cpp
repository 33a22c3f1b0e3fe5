#include "support/online_console.h"

#include <sys/mman.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "game/online/net/net_match.h"
#include "game/online/session/game_data.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/start_menu.h"
#include "game/progress/storage_job.h"
#include "standins/xapi/content.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"

namespace guest::testing {

using namespace game::online;

SharedFrameSteps::SharedFrameSteps() {
    void* at = mmap(nullptr, sizeof(FrameSteps), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return;
    steps_ = new (at) FrameSteps{};
}

SharedFrameSteps::~SharedFrameSteps() {
    if (steps_ != nullptr) munmap(steps_, sizeof(FrameSteps));
}

OnlineConsole::OnlineConsole(OnlineConsolePlan plan, std::function<void()> eachFrame)
    : plan_(std::move(plan)), eachFrame_(std::move(eachFrame)) {}

OnlineConsole::~OnlineConsole() {
    if (plan_.steps != nullptr) plan_.steps->done[slot()].store(1);
}

void OnlineConsole::KeepStep() {
    FrameSteps& steps = *plan_.steps;
    const int self = slot(), peer = 1 - slot();
    const uint32_t mine = steps.frames[self].load();
    // The wait is for the peer's frames; a peer that never comes is the run's hang guard's to end.
    while (mine >= steps.frames[peer].load() + FrameSteps::kFramesAhead && steps.done[peer].load() == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    steps.frames[self].store(mine + 1);
}

uint32_t OnlineConsole::state() const {
    return context_ != 0 ? static_cast<uint32_t>(GuestPtr<OnlineContext>(context_)->state) : 0;
}

GuestAddress OnlineConsole::Block(uint32_t bytes) {
    GuestAddress at = game::platform::OperatorNew(bytes);
    std::memset(HostPtr(at), 0, bytes);
    return at;
}

bool OnlineConsole::SignIn() {
    xapi::ResetOnlineServices();
    xapi::ResetNetServices();
    xapi::SetProfiles({plan_.host ? "Host" : "Joiner", "", "", ""});
    xapi::SetOnlineProfiles({0});
    xapi::SetOnlineInstance(plan_.address & 0x00FFFFFFu);
    xapi::SetOnlineNetwork(plan_.address, plan_.portBase);
    if (!xapi::SetOnlineServiceFolder(plan_.folder)) return false;
    xapi::SetOnlineAsyncPumps(1);
    Store32(game::progress::kUserSigninStatesAddress, 2);
    Store8(game::progress::kOnlineFlagAddress, 1);
    Store8(::game::frontend::kStartMenuFinishedAddress, 1);
    if (CreateOnlineManager() == 0) return false;
    manager_ = GetOnlineManager();
    if (InitOnlineManager(manager_) == 0) return false;
    GuestPtr<OnlineManager>(manager_)->liveConnected = 1;
    if (SignInOnline(manager_, 0) == 0) return false;
    context_ = GuestPtr<OnlineManager>(manager_)->context;
    lastState_ = state();
    return true;
}

void OnlineConsole::Frame() {
    if (plan_.steps != nullptr) KeepStep();
    if (eachFrame_) eachFrame_();
    UpdateOnlineManager(manager_);
    xapi::PumpOnlineService();
    uint32_t now = state();
    statesSeen_ |= 1u << (now & 31);
    if (now == 1 && lastState_ != 1) idleFrom_ = lastState_;
    lastState_ = now;
}

template <class Done>
bool OnlineConsole::Until(Done done, int limitMs) {
    // The limit only guards against a hang: on a loaded machine two sanitizer
    // processes may take far longer than the road needs, so it is stretched.
    constexpr int kHangGuardFactor = 15;
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        Frame();
        if (GivenUp()) return false;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs) * kHangGuardFactor)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

bool OnlineConsole::Enter() {
    if (plan_.host) {
        // Host settings: ranked word, rating, two slots, none private, voice.
        GuestAddress settings = Block(24);
        Store32(settings, plan_.ranked ? 1 : 0);
        Store32(settings + 4, 5000);
        Store8(settings + 8, 2);
        Store8(settings + 10, 1);
        return RequestHostSession(manager_, 0, settings) == 1;
    }
    // The host may not be listed yet: search again until a session is joined.
    for (int attempt = 0; attempt < 200 && !GivenUp(); ++attempt) {
        if (plan_.quickMatch) {
            GuestAddress settings = 0;
            if (plan_.ranked) {
                settings = Block(16);
                Store32(settings, 1800);
                Store8(settings + 8, 1);
            }
            if (RequestQuickMatch(manager_, 0, settings) != 1) return false;
            // A search that finds nothing goes on to host a session of its own: only a join counts. A join
            // the host turns down (its session is still being made, say) ends idle again: search again.
            bool left = false;
            const auto settled = [&] {
                const uint32_t s = state();
                left = left || s != 1;
                return s == 6 || s == 3 || s == 5 || (left && s == 1);
            };
            if (!Until(settled, 2000)) return false;
            if (state() == 6) return true;
            if (state() != 1) {
                RequestOnlineStop(manager_);
                if (!Until([&] { return state() == 1; }, 2000)) return false;
            }
        } else {
            GuestAddress settings = Block(16);
            Store32(settings, plan_.ranked ? 1 : 0);
            Store8(settings + 12, 1);
            if (RequestSessionList(manager_, 0, settings) != 1) return false;
            if (!Until([&] { return state() == 1 && GuestPtr<OnlineManager>(manager_)->status != 0; }, 3000))
                return false;
            GuestPtr<OnlineContext> c(context_);
            if (c->recordsEnd > c->recordsBegin) {
                // The first session listed, with no rating window.
                GuestAddress block = Block(16);
                Store32(block, Load32(c->recordsBegin));
                Store32(block + 12, 1);
                return RequestJoinListedSession(manager_, 0, block) == 1;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool OnlineConsole::ReachState(uint32_t target, int limitMs) {
    if (!Enter()) return false;
    return Until([&] { return state() == target; }, limitMs);
}

void OnlineConsole::HoldUntilGivenUp(int limitMs) {
    if (giveUp_) Until([&] { return GivenUp(); }, limitMs);
}

bool OnlineConsole::Leave(int limitMs) {
    // Leaving always runs its course, given up or not.
    giveUp_ = nullptr;
    RequestOnlineStop(manager_);
    return Until([&] { return state() == 1; }, limitMs);
}

GuestAddress OnlineConsole::CreateMatch() {
    GuestAddress block = Block(sizeof(NetMatch));
    CreateOnlineNetMatch(block, slot());
    return block;
}

}  // namespace guest::testing
