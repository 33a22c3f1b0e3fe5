// One console of an online session in this process, for runs of two
// processes over loopback through the fake online service's shared folder:
// it signs in, hosts a session or finds one (quick match or list search,
// ranked or not), runs the session state machine frame by frame to the match
// state, builds the online net match and leaves. Each frame runs the caller's
// hook first (to move its clocks), then the manager and the service's pump.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "guest/kit.h"

namespace guest::testing {

// The frame counts of a session's two consoles, in memory both their
// processes share. A console that has run `kFramesAhead` frames more than its
// peer waits for it before its next frame, so whatever each console counts in
// frames (its time-outs, and the clocks its frame hook moves) runs in step
// with the peer's, however the machine shares its cores between the two.
struct FrameSteps {
    static constexpr uint32_t kFramesAhead = 4;
    std::atomic<uint32_t> frames[2];
    std::atomic<uint32_t> done[2];  // a console that is gone holds its peer back no longer
};

// Frame steps for consoles of child processes the caller forks after this
// (shared with them); unmapped with it.
class SharedFrameSteps {
public:
    SharedFrameSteps();
    ~SharedFrameSteps();
    SharedFrameSteps(const SharedFrameSteps&) = delete;
    SharedFrameSteps& operator=(const SharedFrameSteps&) = delete;
    FrameSteps* get() const { return steps_; }

private:
    FrameSteps* steps_ = nullptr;
};

struct OnlineConsolePlan {
    bool host = true;
    bool quickMatch = true;  // a joiner's way in: quick match, else list search
    bool ranked = false;
    uint32_t address = 0;   // this console's loopback address
    uint16_t portBase = 0;  // shared by the consoles of the session
    std::string folder;     // the service folder, shared too
    // When set, each frame keeps in step with the peer's (see FrameSteps).
    FrameSteps* steps = nullptr;
};

class OnlineConsole {
public:
    OnlineConsole(OnlineConsolePlan plan, std::function<void()> eachFrame);
    ~OnlineConsole();
    OnlineConsole(const OnlineConsole&) = delete;
    OnlineConsole& operator=(const OnlineConsole&) = delete;

    // The services, the manager and the sign-in of profile 0; false when any failed.
    bool SignIn();
    // Hosts or joins, then runs frames until the match state (11); false
    // when the console gave up first, or as a guard against a hang after
    // `limitMs` of real time (stretched for busy machines: no test waits for it).
    bool ReachMatch(int limitMs) { return ReachState(11, limitMs); }
    // The same, up to the first frame in state `target`.
    bool ReachState(uint32_t target, int limitMs);
    // No frame loop of this console goes on once `giveUp` answers true
    // (checked every frame).
    void SetGiveUp(std::function<bool()> giveUp) { giveUp_ = std::move(giveUp); }
    // Runs frames where the console stands until `giveUp` answers true (or,
    // as a hang guard, `limitMs` of real time, stretched as above).
    void HoldUntilGivenUp(int limitMs);
    // Asks to leave and runs frames until idle (1); false after `limitMs`.
    bool Leave(int limitMs);
    // One frame: first, with frame steps, the wait until the peer is close
    // enough behind (or gone).
    void Frame();
    // The online net match for this console's slot (0 host, 1 joiner), in a block of the heap.
    GuestAddress CreateMatch();
    int32_t slot() const { return plan_.host ? 0 : 1; }

    GuestAddress manager() const { return manager_; }
    GuestAddress context() const { return context_; }
    uint32_t state() const;
    uint32_t statesSeen() const { return statesSeen_; }
    // The state the console last went to idle from (0 none).
    uint32_t idleFrom() const { return idleFrom_; }

private:
    template <class Done>
    bool Until(Done done, int limitMs);
    bool Enter();
    bool GivenUp() const { return giveUp_ && giveUp_(); }
    GuestAddress Block(uint32_t bytes);
    void KeepStep();

    OnlineConsolePlan plan_;
    std::function<void()> eachFrame_;
    GuestAddress manager_ = 0;
    GuestAddress context_ = 0;
    uint32_t statesSeen_ = 0;
    uint32_t idleFrom_ = 0;
    uint32_t lastState_ = 0;
    std::function<bool()> giveUp_;
};

}  // namespace guest::testing
