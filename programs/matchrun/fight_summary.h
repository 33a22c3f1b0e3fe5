// What a headless fight did, read from the game's own records frame by frame:
// the fighter records (life, position, the fall and down variables), the
// object pools' effect tasks and their particles, the HUD's pieces, the sound
// manager's requests and voices, the active camera's eye and look-at point,
// the pair's midpoint, and the round results. Only the frames of a match
// count: the mode manager in the match's mode with its scene flow past idle.
// The frames before (the boot, the menus, the selection, where the records
// are reset and loaded) and between two matches count nothing, and the first
// frame of a match compares with none before it. It only reads guest memory:
// a run observed gives the same hash stream as one that is not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guest/kit.h"

namespace matchrun {

class FightSummary {
public:
    // One fighter side's share of the fight.
    struct Side {
        uint32_t hitsLanded = 0;      // separate falls of the opponent's life
        float lifeLost = 0.0f;        // the sum of this fighter's life drops
        float distanceWalked = 0.0f;  // horizontal travel while on its feet
        uint32_t falls = 0;           // times the fighter went falling or down
        // The computer opponent playing this side (read from its control
        // record; all 0 while its data is not bound).
        uint32_t opponentFrames = 0;  // frames its data was bound
        uint32_t actionsStarted = 0;  // sequences of its data it started
        uint32_t walkingIn = 0;       // frames its movement went toward the opponent
        uint32_t guarding = 0;        // frames its generated pad word held the guard
    };
    // One round result as the game booked it.
    struct Round {
        uint32_t frame = 0;
        int32_t result = 0;  // GameState::roundResult
        float life[2] = {0.0f, 0.0f};
    };

    // Reads the state after a frame's game work; call once a frame.
    void Observe();

    // Whether the game is in a match now: the frames Observe counts.
    static bool InMatch();

    // The frames observed, and those of them in a match.
    uint32_t frames() const { return frames_; }
    uint32_t matchFrames() const { return matchFrames_; }
    const Side& side(int i) const { return sides_[i & 1]; }
    uint32_t effectsSpawned() const { return effects_; }
    uint32_t particlesSpawned() const { return particles_; }
    uint32_t soundRequests() const { return soundRequests_; }
    uint32_t voicesStarted() const { return voices_; }
    // The requests to start a sound the sound engine was handed since the manager started.
    uint32_t soundStarts() const { return soundStarts_; }
    float cameraTravel() const { return cameraTravel_; }
    // How the fighters stood in the stage's space: the nearest they came to
    // each other on the ground plane (frames of a placement left out), the
    // furthest either got from the stage's centre along x or z (the walls
    // stand square to those axes), and how far the active camera's look-at
    // point travelled against the fighters' midpoint.
    float nearestDistance() const { return nearest_; }
    float furthestOut() const { return furthestOut_; }
    float cameraTargetTravel() const { return lookAtTravel_; }
    float midpointTravel() const { return midpointTravel_; }
    // The most pieces (live tasks below the HUD's task) the HUD had in a
    // frame, and the frames it was there.
    uint32_t hudPieces() const { return hudPieces_; }
    uint32_t hudFrames() const { return hudFrames_; }
    // What the HUD showed at the last frame it was there: each side's life
    // bar (the end of its span, a fraction of the bar), the round clock and
    // each side's lit win markers.
    bool hudSeen() const { return hudSeen_; }
    float hudLifeBar(int i) const { return hudBars_[i & 1]; }
    // The life the game fed each side's bar at that frame (the fighter's
    // shown life): a bar moves only where the HUD takes it.
    float hudShownLife(int i) const { return hudShown_[i & 1]; }
    float hudTimer() const { return hudTimer_; }
    int32_t hudWins(int i) const { return hudWins_[i & 1]; }
    const std::vector<Round>& rounds() const { return rounds_; }

    // The summary as printed: one line per measure, each starting "summary:".
    std::string Format(bool withRounds) const;

    // A step longer than this in one frame is a placement (the round's start
    // or a reset), not travel.
    static constexpr float kPlacementStep = 1.0f;

private:
    // What was seen of a task node the frame before.
    struct NodeSeen {
        uint32_t serial = 0;
        bool live = false;
        int32_t count = 0;  // the particles its record says it emitted so far (a burst: all it holds)
    };

    // Outside a match the readers only keep up with the records (so that
    // what was there before a match is not counted in it) and count nothing.
    void ObserveFighters();
    void ObserveTasks(bool counting);
    void ObserveHud();
    void ObserveSound(bool counting);
    void ObserveCamera();
    void ObserveSpace();
    void ObserveRounds(bool counting);
    void ObserveOpponents();
    // A frame outside a match: the next frame of a match starts afresh.
    void ForgetFrameBefore();

    uint32_t frames_ = 0, matchFrames_ = 0;
    Side sides_[2];
    // Per fighter: the previous frame's life, position and fall state.
    bool fighterSeen_[2] = {false, false};
    float life_[2] = {0.0f, 0.0f};
    bool lifeFalling_[2] = {false, false};
    float position_[2][2] = {};
    bool down_[2] = {false, false};
    bool sequenceRunning_[2] = {false, false};  // the opponent's sequence ran the frame before

    std::vector<NodeSeen> nodes_;  // by node index in the main task pool
    guest::GuestAddress poolNodes_ = 0;
    bool tasksSeen_ = false;
    uint32_t effects_ = 0, particles_ = 0;

    bool soundSeen_ = false;
    int32_t soundSerial_ = 0;
    std::vector<uint32_t> voiceIds_;
    uint32_t soundRequests_ = 0, voices_ = 0;
    uint64_t soundStartsSeen_ = 0;
    uint32_t soundStarts_ = 0;

    uint32_t hudPieces_ = 0, hudFrames_ = 0;
    bool hudSeen_ = false;
    float hudBars_[2] = {0.0f, 0.0f};
    float hudShown_[2] = {0.0f, 0.0f};
    float hudTimer_ = 0.0f;
    int32_t hudWins_[2] = {0, 0};

    bool cameraSeen_ = false;   // the frame before had an active camera
    bool cameraFound_ = false;  // a frame of a match had one
    float eye_[3] = {0.0f, 0.0f, 0.0f};
    float cameraTravel_ = 0.0f;

    // The space: the frame before's positions (for the placement test), the
    // look-at point and the midpoint.
    bool spaceSeen_ = false;
    float spacePosition_[2][2] = {};
    float nearest_ = 0.0f;
    bool nearestSeen_ = false;
    float furthestOut_ = 0.0f;
    float lookAt_[3] = {0.0f, 0.0f, 0.0f};
    bool lookAtSeen_ = false;
    float lookAtTravel_ = 0.0f;
    float midpoint_[3] = {0.0f, 0.0f, 0.0f};
    float midpointTravel_ = 0.0f;

    int32_t lastRoundResult_ = 0;
    std::vector<Round> rounds_;
};

}  // namespace matchrun
