// The fight HUD as the scene flow and the fighters reach it: its task record
// and pointer word, the layout record, and the entry points that set it up
// for a match and show health changes. Its pieces are in hud_sprites.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::frontend {

struct SpriteTask;
struct SidePanel;
struct HistoryRow;

// The HUD's task: its work area holds the HUD's state, every piece is a child
// sprite task of it.
struct HudTask {
    // The task node's own words: the common descriptor, flags 0x0C00 while hidden, wordB UpdateHudTask.
    framework::TaskHeader header;           // +0x000  the task node's own words
    be<int32_t> markerSlots[2];             // +0x050  per side, 0..8
    be<int32_t> winCount[2];                // +0x058  per side, 0..slots
    be<uint32_t> rosterFlag;                // +0x060  nonzero: roster mode
    be<int32_t> rosterCodes[2][8];          // +0x064  -1: no fighter
    be<int32_t> rosterVariants[2][8];       // +0x0A4
    be<float> markerOriginX;                // +0x0E4
    be<float> markerOriginY;                // +0x0E8
    be<float> alpha;                        // +0x0EC  the last SetHudAlpha value
    be<GuestAddress> textures;              // +0x0F0  TextureSetHolder
    GuestPtr<SpriteTask> layerSprite;       // +0x0F4
    GuestPtr<SidePanel> sidePanels[2];      // +0x0F8
    GuestPtr<SpriteTask> timer;             // +0x100
    GuestPtr<SpriteTask> markers[2][8];     // +0x104  RoundMarker sprites, 0: none
    GuestPtr<SpriteTask> cornerSprites[2];  // +0x144  the side portraits
    GuestPtr<HistoryRow> historyRow;        // +0x14C
    uint8_t shown;                          // +0x150  0 hides the HUD
    uint8_t pad_151[79];                    // +0x151
};
static_assert(offsetof(HudTask, header) == 0);
static_assert(offsetof(HudTask, markerSlots) == 80 && offsetof(HudTask, winCount) == 88);
static_assert(offsetof(HudTask, rosterFlag) == 96 && offsetof(HudTask, rosterCodes) == 100);
static_assert(offsetof(HudTask, rosterVariants) == 164 && offsetof(HudTask, markerOriginX) == 228);
static_assert(offsetof(HudTask, alpha) == 236 && offsetof(HudTask, textures) == 240);
static_assert(offsetof(HudTask, layerSprite) == 244 && offsetof(HudTask, sidePanels) == 248);
static_assert(offsetof(HudTask, timer) == 256 && offsetof(HudTask, markers) == 260);
static_assert(offsetof(HudTask, cornerSprites) == 324 && offsetof(HudTask, historyRow) == 332);
static_assert(offsetof(HudTask, shown) == 336);
static_assert(sizeof(HudTask) == 0x1A0);

// The fight HUD's task node, 0 when there is none.
inline constexpr GuestAddress kHudTaskPointerAddress = 0x8257D99C;
inline GuestAddress HudTaskPointer() { return Load32(kHudTaskPointerAddress); }

// The HUD's layout record: the layout offsets and the layout value that the
// HUD adds into its positions; the scene flow's debug labels read it too. Its
// first words are the match settings the mode table is built from (by game
// mode: the arcade and team modes, the versus modes) and the display switch of
// the description panels.
struct HudLayoutRecord {
    be<int32_t> ruleL4;            // +0x00  every mode's L4
    be<int32_t> matchCount;        // +0x04  the count every mode starts from
    be<int32_t> versusMatchCount;  // +0x08  the versus and watch modes' count
    be<float> arcadeScale;         // +0x0C  the arcade and team modes' scale
    be<int32_t> arcadeTimer;       // +0x10  the arcade and team modes' time setting
    be<int32_t> versusTimer;       // +0x14  the versus and watch modes' time setting
    be<int32_t> arcadeRuleL3;      // +0x18
    be<int32_t> versusRuleL2;      // +0x1C
    be<int32_t> ruleL5;            // +0x20
    be<uint32_t> textEnable;       // +0x24  0: the description panels draw nothing
    be<float> offsetX;             // +0x28
    be<float> offsetY;             // +0x2C
    be<float> offsetC;             // +0x30
    be<float> offsetD;             // +0x34
    be<float> layoutValue;         // +0x38
};
static_assert(offsetof(HudLayoutRecord, arcadeScale) == 12 && offsetof(HudLayoutRecord, ruleL5) == 32);
static_assert(offsetof(HudLayoutRecord, textEnable) == 36);
static_assert(offsetof(HudLayoutRecord, offsetX) == 40 && offsetof(HudLayoutRecord, layoutValue) == 56);
static_assert(sizeof(HudLayoutRecord) == 60);
inline constexpr GuestAddress kHudLayoutAddress = 0x82577CB0;
inline GuestPtr<HudLayoutRecord> HudLayout() { return GuestPtr<HudLayoutRecord>(kHudLayoutAddress); }

// ---- entry points ----
// Those that take the HUD task do nothing when given 0 (a match whose task
// pool had no node for the HUD has none).
// Sets a HUD task up for a match: its texture set (releasing the last
// HUD's), the timer, the side panels and portraits, the history row, the
// layout, two unlit marker slots a side and full bars. A failed spawn ends
// the set-up at that step. Also called SetupFightHud.
void BuildHud(GuestAddress hud, int32_t rosterFlag);  // guest 0x821E6E70
// Shows a side's portrait by the timer; in roster mode also records the
// side's current fighter. Also called SetupHudSide.
void SetSideCharacter(GuestAddress hud, int32_t side, int32_t character, int32_t variant);  // guest 0x821E6678
// A side's roster: its slot count and each fighter's code and variant.
// Also called ReceiveFighterPairList.
void SetHudRoster(GuestAddress hud, int32_t side, int32_t count, GuestAddress codes,
                  GuestAddress variants);  // guest 0x821E71A8

// ---- reached by the fighters' progress, life and lists ----
// Sets the number of win-marker slots of a side. Also called ShowRoundMarkers.
void SetMarkerSlots(GuestAddress hud, int32_t side, int32_t slots);  // guest 0x821E6C10
// Forwards to the render's RunInstanceBindings (the instance's bindings run
// with the draw node). Also called PrepareModelDrawNode.
void ApplyObjectTypeHandlersEntry(GuestAddress container, uint32_t value);  // guest 0x821E7880

// ---- health changes ----
// The change kinds that leave the lost span behind: 2 fades it, 3 drops and
// fades it. Other kinds change nothing.
inline constexpr int32_t kHealthChangeFade = 2;
inline constexpr int32_t kHealthChangeDrop = 3;
// Shows a change of a fighter's life on its side panel: kinds 2 and 3 leave
// the lost part of the bar behind as a falling piece spawned under the panel
// and shrink the bar to [0, fraction]. The second, fourth, fifth and sixth
// words are passed but not read (the life step passes the fighter index + 62
// as the sixth). Also called UpdateLifeGauge.
void ShowHealthChange(GuestAddress panel, uint32_t word2, int32_t kind, uint32_t word4, uint32_t word5, uint32_t word6,
                      float fraction);  // guest 0x821E6008

// ---- the HUD test screen ----
// A task that builds a full HUD with two history rows outside a match, over a
// backdrop and beside a text panel, lays it out every frame from the layout
// record and moves the cursor of option record 14 from the pad.
struct HudTestScreenNode {
    framework::TaskHeader header;   // +0x000  TaskNode fields
    GuestPtr<HudTask> hud;          // +0x50
    GuestPtr<HistoryRow> rows[2];   // +0x54  side 0, side 1
    be<GuestAddress> backdrop;      // +0x5C  screen elements (work areas)
    be<GuestAddress> textPanel;     // +0x60
    be<GuestAddress> thirdElement;  // +0x64
    be<GuestAddress> endFlag;       // +0x68  a word set to 1 when the screen ends
    be<GuestAddress> pad;           // +0x6C  pad record: button words +4 and +12
    be<int32_t> state;              // +0x70  0 set-up, 1 running, 2 ending, 3 waiting
    be<int32_t> nextState;          // +0x74  the state after 3
    uint8_t pad_78[4];              // +0x78
    uint8_t savedCursors[4];        // +0x7C  records 10..13
    union {                         // +0x80
        uint8_t savedCursor14;      //        record 14, until the first frame
        be<float> scale;            //        the HUD scale of the frame
    };
};
static_assert(offsetof(HudTestScreenNode, hud) == 80 && offsetof(HudTestScreenNode, rows) == 84);
static_assert(offsetof(HudTestScreenNode, backdrop) == 92 && offsetof(HudTestScreenNode, thirdElement) == 100);
static_assert(offsetof(HudTestScreenNode, endFlag) == 104 && offsetof(HudTestScreenNode, pad) == 108);
static_assert(offsetof(HudTestScreenNode, state) == 112 && offsetof(HudTestScreenNode, nextState) == 116);
static_assert(offsetof(HudTestScreenNode, savedCursors) == 124 && offsetof(HudTestScreenNode, scale) == 128);
static_assert(sizeof(HudTestScreenNode) == 132);

void UpdateRoundMarker();  // guest 0x821E6268
// Lays the HUD's pieces out from a centre, a scale (f4, f5 passed on).
void LayoutHudElements(GuestPtr<HudTask> hud, float x, float y, float scale);  // guest 0x821E6758
void LayoutHud(GuestPtr<HudTask> hud, float x, float y, float historyX, float historyY,
               float scale);  // guest 0x821E69C8
void InitRoundMarker(GuestPtr<SpriteTask> marker, uint32_t side, uint32_t rosterFlag,
                     GuestAddress holder);  // guest 0x821E6A50

}  // namespace game::frontend
