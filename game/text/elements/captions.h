// Captions of the scenes: the intro caption group (a word caption of four
// words or a name caption), the scene caption of scene state 3, the word row
// reveal and the notice panel. Each shows its lines through text pop-ups of
// its own (children, so they end with it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

// ---- guest records ----------------------------------------------------------

inline constexpr uint32_t kWordCaptionWords = 4;
inline constexpr uint32_t kRevealWordCount = 8;  // RevealWords has a ninth: the notice panel's text
inline constexpr uint32_t kScratchTextSize = 64;
inline constexpr int32_t kSceneCaptionFrames = 300;
inline constexpr int32_t kNoticePanelFrames = 1200;
inline constexpr int32_t kNoticePanelPriority = -100;

// The word caption's work area.
struct WordCaption {
    be<int32_t> watched;                  // +0x00  its pop-ups' int, never set
    be<int32_t> sound;                    // +0x04  the group's sound argument
    be<int32_t> show;                     // +0x08  1 unless game mode 11
    be<float> widths[kWordCaptionWords];  // +0x0C
    be<float> left;                       // +0x1C  x of the line's left end
    be<float> nextX;                      // +0x20  centre x of the next word
    be<float> delay;                      // +0x24  seconds until the next word
    be<int32_t> index;                    // +0x28  next word, 0..4
};
static_assert(offsetof(WordCaption, widths) == 0x0C && offsetof(WordCaption, index) == 0x28);
static_assert(sizeof(WordCaption) == 0x2C);

// The name caption's work area.
struct NameCaption {
    char text[128];              // +0x00
    be<int32_t> shown;           // +0x80
    be<int32_t> style;           // +0x84  10 or 14
    be<float> driftSpeed;        // +0x88
    be<int32_t> watched;         // +0x8C  its pop-up's int, never set
    be<int32_t> secondSound;     // +0x90  category-3 sound after the delay
    be<float> secondSoundDelay;  // +0x94
    be<int32_t> sound;           // +0x98  the group's sound argument
    be<int32_t> show;            // +0x9C  1 unless game mode 11
};
static_assert(offsetof(NameCaption, shown) == 0x80 && offsetof(NameCaption, secondSoundDelay) == 0x94);
static_assert(sizeof(NameCaption) == 0xA0);

// The scene caption's work area.
struct SceneCaption {
    char text[128];       // +0x00
    be<int32_t> watched;  // +0x80  stays 0
    be<float> elapsed;    // +0x84
};
static_assert(sizeof(SceneCaption) == 0x88);

// The notice panel's work area.
struct NoticePanel {
    char text[kScratchTextSize];  // +0x00  a format: printed with three values
    be<float> open;               // +0x40  0..1
    be<float> slide;              // +0x44  0..1
    be<int32_t> side;             // +0x48  0 from the left edge, else from the right
    be<int32_t> blink;            // +0x4C  frames since the start
    be<float> edgeX;              // +0x50
    be<float> centreY;            // +0x54
    be<float> depth;              // +0x58
    be<float> span;               // +0x5C
    be<float> slideOffset;        // +0x60
    be<float> nearHalfHeight;     // +0x64
    be<float> farHalfHeight;      // +0x68
    be<float> sweep;              // +0x6C  [0, 1)
    be<float> ease;               // +0x70
    be<float> textWidth;          // +0x74
    be<float> textHeight;         // +0x78
    be<float> smoothedX;          // +0x7C
    be<float> previousOpen;       // +0x80
    be<float> targetX;            // +0x84
};
static_assert(offsetof(NoticePanel, open) == 0x40 && offsetof(NoticePanel, sweep) == 0x6C);
static_assert(offsetof(NoticePanel, targetX) == 0x84 && sizeof(NoticePanel) == 0x88);

// ---- game-image data named by its role (host memory) -----------------------
// Filled by the image loader or by tests. Game-state fields whose place is not
// known are given by address (0: the field reads as its neutral value).
struct CaptionImageData {
    // Game-state fields.
    GuestAddress captionKindField = 0;      // s16; 8..10 select the word caption
    GuestAddress modeByteField = 0;         // byte; 14 and 17 are tested
    GuestAddress selectedFighterField = 0;  // byte; 255 (also when 0) none
    GuestAddress nameVariantField = 0;      // byte
    GuestAddress buttonWordField = 0;       // the front end's button word B
    GuestAddress buttonMask1Field = 0;      // M1
    GuestAddress buttonMask2Field = 0;      // M2
    // Shared.
    float centreX = 640.0f;                        // X of the captions, the reveal and the panel
    float captionY[3] = {520.0f, 560.0f, 600.0f};  // Y1 (mode 3, mode byte 14), Y2 (the effects' variant), Y3
    // The word caption.
    GuestAddress wordTexts = 0;   // WordCaptionTextTable: four text pointers
    GuestAddress wordFormat = 0;  // the word as its one argument
    float firstWordDelay = 0.5f;
    float wordDelay = 0.25f;
    // The name caption.
    GuestAddress ownFormat = 0;      // the first fixed text (the player's fighter)
    GuestAddress otherFormat = 0;    // the second fixed text
    GuestAddress nameFormat = 0;     // the character name as its one argument
    float ownDrift = 0.002f;         // D1
    float otherDrift = 0.002f;       // D2
    float nameDrift = 0.002f;        // D3
    float nameSoundDelay = 0.5f;     // T1
    float nameSoundDelay23 = 0.75f;  // T2: character 23
    float nameShowTime = 0.25f;      // the group's elapsed time before the pop-up
    // The scene caption.
    GuestAddress sceneCaptionTexts = 0;  // SceneCaptionTexts: text pointers, each a format without arguments
    uint32_t sceneCaptionCount = 0;      // entries the table has
    float sceneShowDelay = 0.25f;
    float sceneY = 560.0f;
    float sceneAltY = 600.0f;
    float sceneDriftSpeed = 0.002f;  // the pop-up's fifth and sixth floats
    float scenePopHeight = 0.0f;
    // The word row.
    GuestAddress revealWords = 0;   // RevealWords: nine text pointers
    GuestAddress revealFormat = 0;  // the word as its one argument
    float revealInterval = 0.2f;
    float revealY = 360.0f;
    float revealValueY = 420.0f;
};
inline CaptionImageData g_captionImageData;

struct NoticePanelImageData {
    GuestAddress textFormat = 0;   // RevealWords entry 8 as its one argument
    GuestAddress printFormat = 0;  // the two DebugPrint lines' format (one double)
    double printValues[2] = {0.0, 0.0};
    double measureValue = 1.0;  // the double passed to the measure
    float width = 1280.0f;      // W, also the right edge's x
    float halfHeight = 40.0f;   // H
    float centreY = 360.0f;
    float depth = 0.0f;
    float openRate = 2.0f;       // RA, per second
    float slideRate = 1.5f;      // RB
    float sweepRate = 0.75f;     // RS
    float angle = 0.25f;         // Q, also the smoothing gain
    float offset = 0.75f;        // P, also the smoothing keep factor
    float green = 0.5f;          // G of the band colour
    float alpha1 = 0.8f;         // A1
    float alpha2 = 0.6f;         // A2
    float textChannel = 1.0f;    // T
    float trailingAlpha = 0.5f;  // A3
};
inline NoticePanelImageData g_noticePanelImageData;

// ---- the intro caption group ------------------------------------------------------

// Starts the caption group under the current task; `value` non-zero plays the
// caption's sound. Also called SpawnResultPopUp.
void SpawnIntroCaption(int32_t value);  // guest 0x82116DA8
// The same with an update that never ends the group by itself. Also called
// SpawnOnScreenNoticeTask.
void SpawnIntroCaptionUnbound(int32_t value);
void StartIntroCaption(GuestPtr<framework::TaskNode> node);   // guest 0x82116C00
void EndIntroCaption(GuestPtr<framework::TaskNode> node);     // guest 0x82116D30
void UpdateIntroCaption(GuestPtr<framework::TaskNode> node);  // guest 0x82116D58
void UpdateIntroCaptionUnbound(GuestPtr<framework::TaskNode> node);
void StartWordCaption(GuestPtr<framework::TaskNode> node);
void UpdateWordCaption(GuestPtr<framework::TaskNode> node);
void StartNameCaption(GuestPtr<framework::TaskNode> node);
void UpdateNameCaption(GuestPtr<framework::TaskNode> node);

// Measures `count` texts of `table` (a word table of the image), each through
// `format`, into `widths`; their single-precision sum. An absent text or format
// measures as the empty text.
float MeasureWords(GuestAddress table, GuestAddress format, uint32_t count, be<float>* widths);

// ---- the scene caption ------------------------------------------

// Also called StartResultElement.
void SpawnSceneCaption();  // guest 0x82117648
void SceneCaptionStart(GuestPtr<framework::TaskNode> node);
void SceneCaptionUpdate(GuestPtr<framework::TaskNode> node);
// The text elements' step of a match restart (not built yet).
void ResetCaptionsForRestart();  // guest 0x82117A78

// ---- task work areas ----------------------------------------------------------------

template <class T>
GuestPtr<T> WorkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<T>(node.Address() + framework::kTaskWorkOffset);
}

}  // namespace game::text
