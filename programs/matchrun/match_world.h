// A headless fight: a fresh guest memory with the game started on the
// recording device (no window, no audio device, no display clock) over the
// game image of a data folder, the data folder as the game's device, and its
// start-up frames run; then both fighters' tasks started, their files loaded
// by their own loaders frame by frame, their pads fed through the network
// pads, and frames run through the game's frame step on a frozen clock that
// moves 1/60 s a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "guest/kit.h"
#include "runtime/input/system_services.h"

namespace zuk {
class GuestMemory;
}
namespace game::platform {
struct SoundEngine;
}

namespace matchrun {

// The console's time base runs at 50 MHz; a frame is 1/60 s of it.
inline constexpr uint64_t kTicksPerSecond = 50'000'000;
inline constexpr uint64_t kTicksPerFrame = kTicksPerSecond / 60;
// The local date and time the headless runs give the game, whenever they run
// (a Thursday noon).
inline constexpr zuk::input::LocalTime kRoadLocalTime{2026, 12, 4, 31, 12, 0, 0, 0};

// The requests to start a sound (a cue, a positioned or a bank sound) the
// worlds of this process handed their sound engine.
uint64_t SoundStartRequestsServed();

// The fixture game's data folder the build writes (a path compiled in).
std::string DefaultDataFolder();

struct WorldOptions {
    // The byte every heap block and the main guest stack are filled with
    // before use; -1 leaves them as they are (zero on a fresh memory).
    int fillByte = -1;
    // The characters of the two fighters.
    int16_t characters[2] = {3, 4};
    // Both fighters played by the computer opponent (style 3, level 8) instead
    // of the pad script.
    bool computerFighters = false;
    // The game data folder: the game image default.xex and the data files.
    std::string dataFolder = DefaultDataFolder();
    // The user-data folder the console's content store keeps the saves in
    // (a road's); empty: the console has no storage device.
    std::string userData;
    // The world stops once the game's boot is done (the mode after the
    // start-up screen runs): no stage, no fighters, no fight. What comes next
    // is the game's own modes, asked for by whoever runs the world.
    bool bootOnly = false;
};

// The seeded random pad script: one pad word per fighter per frame.
class PadScript {
public:
    explicit PadScript(uint32_t seed) : rng_(seed) {}
    // The words of the next frame for both fighters.
    void Next(uint32_t words[2]);

private:
    std::mt19937 rng_;
    uint32_t held_[2] = {0, 0};
    uint32_t hold_[2] = {0, 0};
};

// The game's sound engine served in step with the frames: once the sound
// manager has its engine, the engine's thread is ended (its wiring put back),
// then each step runs what the thread's loop does in one: every queued
// request to its handler, the voices a frame on and a frame of the mix.
class SteppedSoundEngine {
public:
    SteppedSoundEngine();
    // One frame's worth; nothing before the sound manager has an engine.
    void Step();

private:
    // False when the engine's thread does not end.
    bool Hold(guest::GuestPtr<game::platform::SoundEngine> engine);

    guest::GuestAddress held_ = 0;
    std::vector<float> mix_;
};

class MatchWorld {
public:
    explicit MatchWorld(const WorldOptions& options);
    ~MatchWorld();
    MatchWorld(const MatchWorld&) = delete;
    MatchWorld& operator=(const MatchWorld&) = delete;

    // False when the start-up failed (the reason was printed).
    bool ok() const { return ok_; }
    // One frame: the two pad words go into network pads 0 and 1, then the
    // frame step runs and the clock moves on.
    void Frame(const uint32_t words[2]);
    // The main loop's step of one frame, without pad words: the frame step,
    // the sound service, then the clock moves on (not counted in frames()).
    void StepFrame();
    uint32_t frames() const { return frames_; }
    // The guest address of network pad i.
    guest::GuestAddress NetPadAddress(int i) const;
    // The heap blocks the boot's start of the online layer made (the online
    // manager and what it keeps): each machine's own, as the session a
    // console then runs in them is.
    const std::vector<guest::GuestAddress>& OnlineStartBlocks() const { return onlineStartBlocks_; }

private:
    // Loads the game image's values into guest memory; false (and the reason
    // printed) when the folder holds no image this world can load.
    bool LoadGameImage(const std::string& folder);
    // Starts both fighters' tasks; false (and why printed) when the image
    // lacks what they need.
    bool StartFight(const WorldOptions& options);
    // Runs frames until the fighters' files are loaded; false (and why
    // printed) when they do not load.
    bool LoadFighters();
    bool FightersLoaded() const;
    // The boot's modes are behind the game: the mode after them runs.
    bool BootDone() const;
    // The start-up screen's step, or -1 while it does not run.
    int32_t StartupScreenStep() const;
    // Keeps the heap blocks of the online manager among those its start made.
    void NoteOnlineStartBlocks(const std::set<guest::GuestAddress>& made);

    std::unique_ptr<zuk::GuestMemory> memory_;
    std::unique_ptr<guest::GuestContext> context_;
    std::unique_ptr<guest::ScopedContextBinding> binding_;
    bool ok_ = false;
    uint32_t frames_ = 0;
    guest::GuestAddress pads_ = 0;
    std::vector<guest::GuestAddress> onlineStartBlocks_;
    SteppedSoundEngine sound_;
};

}  // namespace matchrun
