// Watching the fight HUD frame by frame, in the headless fight and in the
// bout: what it showed of each side, its timer and its pieces
// (fixture_hud_fight_test.cpp checks them; the bout is shared with the
// bout's determinism test, filled_bout.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"

namespace fixture_hud_testing {

using game::framework::TaskNode;
using game::frontend::HudTask;
using game::frontend::SidePanel;
using game::frontend::SpriteTask;
using guest::GuestAddress;
using guest::GuestPtr;

// The most task nodes the watcher follows (the main pool's count).
constexpr uint32_t kMostNodes = 1024;

// What the HUD showed of one side.
struct SideWatch {
    uint32_t lifeFalls = 0;      // frames on which the side's life went down
    uint32_t barMismatches = 0;  // frames of a life fall on which the bar did not show the new life
    uint32_t firstMismatch = 0;  // the first of them (0: none)
    float barAtMismatch = 0, expectedAtMismatch = 0;
    uint32_t pieces = 0;  // falling pieces of the bar that started under the side's panel
    uint32_t piecesEnded = 0, piecesLiveAtEnd = 0;
    uint32_t longestPiece = 0, shortestPiece = 0;  // in frames, of the pieces that ended
    float endBar = 0, endLife = 0, endShown = 0;
    int32_t endWins = 0, endRoundsWon = 0;
    // The portrait by the timer at the end: the region it shows, the left
    // and right of its texture corners and its width, and the side's fighter.
    uint32_t portraitRegion = 0;
    float portraitLeft = 0, portraitRight = 0, portraitWidth = 0;
    int32_t character = -1;
};

struct HudRun {
    bool started = false;
    uint32_t frames = 0;
    uint32_t framesWithHud = 0;       // frames with the HUD word naming a live task of the pool
    uint32_t framesBuilt = 0;         // ... whose update routine, timer, panels and bars are there
    uint32_t framesShown = 0;         // ... shown (its byte set, its task not held)
    uint32_t framesLiveAndShown = 0;  // frames the fight was live and the HUD was shown
    uint32_t framesLive = 0;
    uint32_t hudChanged = 0;       // frames on which the HUD word named another task than the first
    uint32_t mostPieces = 0;       // the most live tasks below the HUD's task
    uint32_t timerMismatches = 0;  // fight-state frames on which the timer did not show the clock
    uint32_t firstTimerMismatch = 0;
    float timerAtMismatch = 0;
    int32_t clockAtMismatch = 0;
    uint32_t fightFrames = 0;  // frames in the fight's scene state
    float firstTimer = 0, lastTimer = 0;
    int32_t firstClock = 0, lastClock = 0;
    float gaugeScale = 0, mostLife = 0;
    int32_t roundSeconds = 0;  // the image's versus round time
    SideWatch sides[2];
};

inline bool IsBelow(GuestAddress node, GuestAddress ancestor) {
    GuestAddress at = GuestPtr<TaskNode>(node)->parent.Address();
    for (int depth = 0; depth < 16 && at != 0; ++depth) {
        if (at == ancestor) return true;
        at = GuestPtr<TaskNode>(at)->parent.Address();
    }
    return false;
}

// Watches the HUD after each frame's game work.
class HudWatcher {
public:
    explicit HudWatcher(HudRun& run) : run_(run) { std::fill(std::begin(pieceSide_), std::end(pieceSide_), -1); }
    HudWatcher(const HudWatcher&) = delete;
    HudWatcher& operator=(const HudWatcher&) = delete;

    void Frame(uint32_t frame) {
        run_.frames = frame;
        const game::flow::GameState& g = *game::flow::GetGameState();
        const GuestAddress manager = guest::Load32(game::framework::kMainTaskManagerWord);
        const GuestAddress hudAddress = game::frontend::HudTaskPointer();
        if (manager == 0 || hudAddress == 0) return;
        const GuestPtr<game::framework::TaskManager> m(manager);
        if (m->nodeCount > kMostNodes) return;
        const GuestAddress first = m->nodes.Address();
        const GuestAddress end = first + m->nodeCount * static_cast<uint32_t>(sizeof(TaskNode));
        if (hudAddress < first || hudAddress >= end || game::framework::IsFreeTask(*GuestPtr<TaskNode>(hudAddress)))
            return;
        ++run_.framesWithHud;
        if (firstHud_ == 0) firstHud_ = hudAddress;
        if (hudAddress != firstHud_) ++run_.hudChanged;
        const GuestPtr<HudTask> hud(hudAddress);

        // The pieces: the live tasks below the HUD's, the bars' new falling pieces among them.
        uint32_t pieces = 0;
        for (uint32_t k = 0; k < m->nodeCount; ++k) {
            const GuestAddress at = first + k * static_cast<uint32_t>(sizeof(TaskNode));
            const TaskNode& node = *GuestPtr<TaskNode>(at);
            const bool live = !game::framework::IsFreeTask(node);
            const bool fresh = live && (!seen_[k] || serial_[k] != node.serial);
            // A falling piece that ended since the frame before.
            if (pieceSide_[k] >= 0 && (!live || fresh)) {
                SideWatch& w = run_.sides[pieceSide_[k]];
                const uint32_t lived = frame - pieceFrame_[k];
                ++w.piecesEnded;
                w.longestPiece = std::max(w.longestPiece, lived);
                w.shortestPiece = w.shortestPiece == 0 ? lived : std::min(w.shortestPiece, lived);
                pieceSide_[k] = -1;
            }
            seen_[k] = live;
            serial_[k] = node.serial;
            if (!live || !IsBelow(at, hudAddress)) continue;
            ++pieces;
            if (!fresh || node.wordB != GUEST_ADDRESS_OF(game::frontend::UpdateHealthBar)) continue;
            for (int side = 0; side < 2; ++side)
                if (node.parent.Address() == hud->sidePanels[side].Address() &&
                    hud->sidePanels[side]->bar.Address() != at) {
                    ++run_.sides[side].pieces;
                    pieceSide_[k] = side;
                    pieceFrame_[k] = frame;
                }
        }
        run_.mostPieces = std::max(run_.mostPieces, pieces);
        for (int side = 0; side < 2; ++side) run_.sides[side].piecesLiveAtEnd = 0;
        for (uint32_t k = 0; k < m->nodeCount; ++k)
            if (pieceSide_[k] >= 0) ++run_.sides[pieceSide_[k]].piecesLiveAtEnd;

        const GuestPtr<SpriteTask> timer = hud->timer;
        GuestPtr<SpriteTask> bars[2];
        for (int side = 0; side < 2; ++side)
            if (const GuestPtr<SidePanel> panel = hud->sidePanels[side]) bars[side] = panel->bar;
        if (hud->header.wordB != GUEST_ADDRESS_OF(game::frontend::UpdateHudTask) || !timer || !bars[0] || !bars[1])
            return;
        ++run_.framesBuilt;
        const bool shown =
            hud->shown != 0 && (hud->header.flags & game::frontend::kHudHiddenFlags) != game::frontend::kHudHiddenFlags;
        if (shown) ++run_.framesShown;
        if (g.short134 != 0) {
            ++run_.framesLive;
            if (shown) ++run_.framesLiveAndShown;
        }

        // The timer shows the round's clock while the round is fought.
        const float shownTime = timer->timer.value;
        const int32_t clock = g.timerSeconds;
        if (g.sceneState == game::flow::kSceneStateFight) {
            if (run_.fightFrames == 0) {
                run_.firstTimer = shownTime;
                run_.firstClock = clock;
            }
            ++run_.fightFrames;
            run_.lastTimer = shownTime;
            run_.lastClock = clock;
            if (shownTime != static_cast<float>(clock)) {
                if (run_.timerMismatches++ == 0) {
                    run_.firstTimerMismatch = frame;
                    run_.timerAtMismatch = shownTime;
                    run_.clockAtMismatch = clock;
                }
            }
        }

        // Each side's bar shows the life the life step shows once it falls.
        const float scale = guest::LoadFloat(game::image::kAt820126A4);
        for (int side = 0; side < 2; ++side) {
            const game::fight::FighterRecord& f = *game::fight::GetFighterRecord(side);
            SideWatch& w = run_.sides[side];
            const float life = f.health;
            const float bar = bars[side]->bar.end;
            if (lifeSeen_ && life < life_[side] && g.sceneState == game::flow::kSceneStateFight) {
                ++w.lifeFalls;
                const float expected = std::clamp(static_cast<float>(f.shownLife) * scale, 0.0f, 1.0f);
                if (bar != expected && w.barMismatches++ == 0) {
                    w.firstMismatch = frame;
                    w.barAtMismatch = bar;
                    w.expectedAtMismatch = expected;
                }
            }
            life_[side] = life;
            w.endBar = bar;
            w.endLife = life;
            w.endShown = f.shownLife;
            w.endWins = hud->winCount[side];
            w.endRoundsWon = f.progressIndex;
            w.character = f.characterId;
            if (const GuestPtr<SpriteTask> portrait = hud->cornerSprites[side]) {
                w.portraitRegion = portrait->word104;
                w.portraitLeft = portrait->ownCorners[0].x;
                w.portraitRight = portrait->ownCorners[1].x;
                w.portraitWidth = portrait->entry.widthA;
            }
        }
        lifeSeen_ = true;
    }

private:
    HudRun& run_;
    GuestAddress firstHud_ = 0;
    bool lifeSeen_ = false;
    float life_[2] = {0, 0};
    bool seen_[kMostNodes] = {};
    uint32_t serial_[kMostNodes] = {};
    // Per node: the side whose falling piece it holds (-1: none) and the frame it started.
    int8_t pieceSide_[kMostNodes];
    uint32_t pieceFrame_[kMostNodes] = {};
};

// The watch of a run's frames: the image's HUD values on its first frame,
// then the HUD itself, after each frame.
class HudRunWatch {
public:
    explicit HudRunWatch(HudRun& run) : run_(run), watcher_(run) {}
    void AfterFrame(uint32_t frame) {
        if (frame == 1) {
            run_.gaugeScale = guest::LoadFloat(game::image::kAt820126A4);
            run_.mostLife = guest::LoadFloat(game::image::kAt82007034);
            run_.roundSeconds = game::frontend::HudLayout()->versusTimer;
        }
        watcher_.Frame(frame);
    }

private:
    HudRun& run_;
    HudWatcher watcher_;
};

}  // namespace fixture_hud_testing
