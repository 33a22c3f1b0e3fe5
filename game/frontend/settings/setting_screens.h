// The setting screens the system hub opens and their building blocks: the
// text panel (a heading task: one or two lines inside an animated screen
// element), the confirmation dialog, the audio options screen, the page
// viewer, the calibration screen and the small screen elements.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/frontend/list_records.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- the text panel: a HeadingTask ------------------------------------------------

inline constexpr uint32_t kHeadingTextBytes = 64;

struct HeadingTask {
    framework::TaskHeader header;     // +0x000  TaskNode fields (+0 the class descriptor)
    char text[kHeadingTextBytes];     // +0x50  the heading, at most 63 characters
    char subtext[kHeadingTextBytes];  // +0x90  the sub-heading, the same
    uint8_t textLength;               // +0xD0  full length modulo 256; 0 = none
    uint8_t subtextLength;            // +0xD1
    uint8_t pad_D2[2];                // +0xD2
    be<float> position[4];            // +0xD4  x, y, depth, a fourth value: the element's first 16 bytes
    be<float> headingX;               // +0xE4
    be<GuestAddress> element;         // +0xE8  the background element's work area
};
static_assert(offsetof(HeadingTask, text) == 80 && offsetof(HeadingTask, subtext) == 144);
static_assert(offsetof(HeadingTask, textLength) == 208 && offsetof(HeadingTask, subtextLength) == 209);
static_assert(offsetof(HeadingTask, position) == 212 && offsetof(HeadingTask, headingX) == 228);
static_assert(offsetof(HeadingTask, element) == 232 && sizeof(HeadingTask) == 236);

// The text panel's class descriptor (update UpdateHeadingTask).
// The name the screens give their text panel's task.
// The durations every setting screen's text panel opens and closes in.
inline constexpr GuestAddress kPanelOpenFramesAddress = image::kAt82003F88;
inline constexpr GuestAddress kPanelCloseFramesAddress = image::kAt82003F64;

// Turns a spawned node into a text panel: both texts copied, the element
// spawned under it. Answers the node. Also called StartCharacterObjectTask.
GuestAddress StartTextPanelTask(GuestAddress node, GuestAddress text, GuestAddress subtext, uint32_t unused4,
                                uint32_t unused5, uint32_t elementWord, float openFrames,
                                float closeFrames);  // guest 0x821702C0
// Also called SetCharacterObjectTitle.
void SetHeadingText(GuestAddress node, GuestAddress text);  // guest 0x82170200
// Also called SetCharacterObjectSubtitle.
void SetHeadingSubtext(GuestAddress node, GuestAddress text);  // guest 0x82170260

// Spawns a passive child of `parent` and makes it a text panel with `text`;
// the panel node, or 0 when the pool gave none.
GuestAddress SpawnTextPanel(GuestAddress parent, GuestAddress text);

// The heading's frame: copies the position into the element, ends with the
// element (mode 5), draws nothing while it opens or closes, then the heading
// and (only with a heading) the sub-heading.
void UpdateHeadingTask(GuestAddress node);  // address unknown
// End routines freeing a screen task's texture set held in its word +80 / +84.
void ReleaseTaskTextureSetA(GuestAddress node);  // address unknown
void ReleaseTaskTextureSetB(GuestAddress node);  // address unknown
// Puts the generic task descriptor back; with bit 0 of `flags` the task ends.
void DestroyTaskObject(GuestAddress node, uint32_t flags);  // address unknown

// ---- host memory: image data without a known address ----
struct HeadingImageData {
    GuestAddress styleFormat = 0;  // selects the heading style; takes the body scale
    GuestAddress titleStyleFormat = 0;
    GuestAddress headingFormat = 0;  // "%s"-like: the heading is its argument
    GuestAddress subheadingFormat = 0;
    GuestAddress sample = 0;  // the one-character measuring sample
    float bodyScale = 0.0f;
    float headingBandTop = 0.0f, titleBandTop = 0.0f, bandHeight = 0.0f;
};
inline HeadingImageData g_headingImageData{};

// ---- the confirmation dialog --------------------------------------------------------

struct ConfirmDialog {
    framework::TaskHeader header;  // +0x000  TaskNode fields
    be<GuestAddress> textureSet;   // +0x50  the button pictures' TextureSetHolder
    be<GuestAddress> result;       // +0x54  set to 1 when the dialog is done
    be<GuestAddress> player;       // +0x58  the controlling player's 136-byte record
    be<int32_t> state;             // +0x5C  0 opening, 1 shown
    be<GuestAddress> panel;        // +0x60  the text panel, 0 = none
    be<int32_t> screen;            // +0x64  the choice screen
    be<GuestAddress> frame;        // +0x68  the dialog frame element
    be<int32_t> decided;           // +0x6C
    uint8_t pad_70[4];             // +0x70
    be<GuestAddress> buttons[2];   // +0x74  first, second (ScreenObjects)
    uint8_t saved16;               // +0x7C  option slot 16's low byte
    uint8_t pad_7D[3];             // +0x7D
};
static_assert(offsetof(ConfirmDialog, textureSet) == 80 && offsetof(ConfirmDialog, result) == 84);
static_assert(offsetof(ConfirmDialog, player) == 88 && offsetof(ConfirmDialog, state) == 92);
static_assert(offsetof(ConfirmDialog, panel) == 96 && offsetof(ConfirmDialog, screen) == 100);
static_assert(offsetof(ConfirmDialog, frame) == 104 && offsetof(ConfirmDialog, decided) == 108);
static_assert(offsetof(ConfirmDialog, buttons) == 116 && offsetof(ConfirmDialog, saved16) == 124);
static_assert(sizeof(ConfirmDialog) == 128);

inline constexpr uint32_t kConfirmChoiceScreen = 29;
// Not 0: the first button is highlighted; 0: the second.
inline constexpr GuestAddress kConfirmHighlightWordAddress = 0x82577CF0;

// Also called OpenCharacterSubScreen.
GuestAddress SetUpConfirmDialog(GuestAddress node, GuestAddress result, GuestAddress padRecord,
                                GuestAddress textureData);  // guest 0x82172DA0
void UpdateConfirmDialog(GuestAddress node);                // guest 0x82170530

// ---- the audio options screen -------------------------------------------------------

struct AudioOptionsScreen {
    framework::TaskHeader header;  // +0x000  TaskNode fields
    be<GuestAddress> soundBuffer;  // +0x50  receives the sound file
    be<GuestAddress> textureSet;   // +0x54
    be<GuestAddress> result;       // +0x58
    be<GuestAddress> player;       // +0x5C
    be<int32_t> state;             // +0x60  0 opening, 1 shown, 4 closing
    be<uint32_t> load[4];          // +0x64  the file load's status record; +0x6C non-zero once read
    be<GuestAddress> panel;        // +0x74
    be<int32_t> screen;            // +0x78
    uint8_t pad_7C[4];             // +0x7C
    be<int32_t> decided;           // +0x80
    be<int32_t> lastTop;           // +0x84  the top screen's value + 1
    be<uint32_t> lastWords[5];     // +0x88  the option words last seen
    be<int32_t> shown;             // +0x9C
    be<int32_t> registered;        // +0xA0
    be<int32_t> countdown;         // +0xA4  frames until the next sample
    be<int32_t> sampleEnabled;     // +0xA8
    be<int32_t> samplePlayed;      // +0xAC
    uint8_t pad_B0[0x90];          // +0xB0
    uint8_t saved[5];              // +0x140  option slots 18..22
    uint8_t pad_145[3];            // +0x145
};
static_assert(offsetof(AudioOptionsScreen, soundBuffer) == 80 && offsetof(AudioOptionsScreen, state) == 96);
static_assert(offsetof(AudioOptionsScreen, load) == 100 && offsetof(AudioOptionsScreen, panel) == 116);
static_assert(offsetof(AudioOptionsScreen, screen) == 120 && offsetof(AudioOptionsScreen, decided) == 128);
static_assert(offsetof(AudioOptionsScreen, lastTop) == 132 && offsetof(AudioOptionsScreen, lastWords) == 136);
static_assert(offsetof(AudioOptionsScreen, shown) == 156 && offsetof(AudioOptionsScreen, countdown) == 164);
static_assert(offsetof(AudioOptionsScreen, samplePlayed) == 172 && offsetof(AudioOptionsScreen, saved) == 320);
static_assert(sizeof(AudioOptionsScreen) == 328);

inline constexpr uint32_t kAudioOptionsScreen = 30;
// The option words the screen answers with a sound (+136..+152 in order).
inline constexpr GuestAddress kAudioOptionWord0 = 0x82576058, kAudioOptionWord2 = 0x82577CFC,
                              kAudioOptionWord1 = 0x82577D00, kAudioOptionWord3 = 0x82577D04;
inline constexpr GuestAddress kAudioOptionWords[5] = {kAudioOptionWord0, kAudioOptionWord1, kAudioOptionWord2,
                                                      kAudioOptionWord3,
                                                      flow::kGameStateAddress + offsetof(flow::GameState, word15C)};
inline constexpr GuestAddress kAudioReloadByteAddress = 0x82576A90;
inline constexpr GuestAddress kAudioBusyWordAddress = 0x82576A8C;
inline constexpr GuestAddress kAudioStepByteAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, framesPerSecond);
inline constexpr GuestAddress kAudioRestoreTableAddress = 0x82516CE0;

// Also called OpenCharacterSubScreenWithLoad.
GuestAddress SetUpAudioOptionsScreen(GuestAddress node, GuestAddress result, GuestAddress padRecord,
                                     GuestAddress textureData, GuestAddress soundBuffer);  // guest 0x82173000
void UpdateAudioOptionsScreen(GuestAddress node);                                          // guest 0x82170838
uint32_t HoldTrackRecordWhileBusy();                                                       // guest 0x82170788
void RestoreAudioOptionRecords();                                                          // guest 0x821707E0

// ---- the page viewer ----------------------------------------------------------------

struct PageViewer {
    framework::TaskHeader header;  // +0x000  TaskNode fields
    be<GuestAddress> textureSet;   // +0x50
    be<int32_t> fileNumber;        // +0x54
    uint8_t pad_58[4];             // +0x58
    be<GuestAddress> file;         // +0x5C  where the page file is read
    be<GuestAddress> result;       // +0x60
    be<GuestAddress> player;       // +0x64
    be<float> rest[4];             // +0x68  0, 0, z, 1
    be<float> shownAt[4];          // +0x78
    uint8_t pad_88[0x20];          // +0x88
    be<int32_t> state;             // +0xA8  0 waiting for the panel, 1 browsing, 5 closing
    be<int32_t> selected;          // +0xAC
    be<int32_t> shownPage;         // +0xB0
    be<int32_t> count;             // +0xB4  7 or 8
    be<float> float184;            // +0xB8  0.0 whenever a page is shown
    be<int32_t> blink;             // +0xBC
    be<GuestAddress> panel;        // +0xC0
    uint8_t pad_C4[0x10];          // +0xC4
    be<GuestAddress> page;         // +0xD4  the shown page's screen object
    uint8_t pad_D8[4];             // +0xD8
    be<GuestAddress> rightArrow;   // +0xDC
    be<GuestAddress> leftArrow;    // +0xE0
    be<uint32_t> load[4];          // +0xE4  the file load's status record; +0xEC non-zero once read
    uint8_t started;               // +0xF4
    uint8_t saved16;               // +0xF5
    uint8_t pad_F6[2];             // +0xF6
};
static_assert(offsetof(PageViewer, fileNumber) == 84 && offsetof(PageViewer, file) == 92);
static_assert(offsetof(PageViewer, result) == 96 && offsetof(PageViewer, player) == 100);
static_assert(offsetof(PageViewer, rest) == 104 && offsetof(PageViewer, shownAt) == 120);
static_assert(offsetof(PageViewer, state) == 168 && offsetof(PageViewer, count) == 180);
static_assert(offsetof(PageViewer, blink) == 188 && offsetof(PageViewer, panel) == 192);
static_assert(offsetof(PageViewer, page) == 212 && offsetof(PageViewer, rightArrow) == 220);
static_assert(offsetof(PageViewer, leftArrow) == 224 && offsetof(PageViewer, load) == 228);
static_assert(offsetof(PageViewer, started) == 244 && offsetof(PageViewer, saved16) == 245);
static_assert(sizeof(PageViewer) == 248);

inline constexpr GuestAddress kPageSetByteAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, region);  // 3: the eight-page set

// The page file of a language: (file, count).
int32_t PageFileNumber(int32_t language, bool eightPages);
// Also called StartLoadingSubScreen.
void SetUpPageViewer(GuestAddress node, GuestAddress result, GuestAddress padRecord);  // guest 0x82173140
void StartPageViewerPages(GuestAddress node);                                          // guest 0x821733E8
void UpdatePageViewer(GuestAddress node);                                              // guest 0x82173628
// Makes a spawned node an arrow sprite (kind 2 left, 3 right) whose entry
// display byte its owner switches.
void SetUpPageArrow(GuestAddress node, GuestAddress textureSet, GuestAddress position, int32_t kind,
                    int32_t count);  // guest 0x821732C0

// ---- the calibration screen ---------------------------------------------------------

struct CalibrationScreen {
    framework::TaskHeader header;  // +0x000  TaskNode fields
    be<int32_t> state;             // +0x50  0 set-up, 1 objects, 2 active, 3 close, 4 finish, 6 wait
    be<int32_t> nextState;         // +0x54
    be<uint32_t> constant;         // +0x58
    be<float> slider;              // +0x5C  value / the largest value
    uint8_t pad_60[4];             // +0x60
    be<GuestAddress> knob;         // +0x64
    be<GuestAddress> bar;          // +0x68
    be<GuestAddress> exit;         // +0x6C  receives 1 when finished
    be<GuestAddress> pad;          // +0x70  the controlling PadInputRecord
    be<GuestAddress> textureSet;   // +0x74
    be<GuestAddress> elementA;     // +0x78
    be<GuestAddress> elementB;     // +0x7C
    uint8_t snapshot;              // +0x80  option slot 15's low byte
    uint8_t pad_81[3];             // +0x81
};
static_assert(offsetof(CalibrationScreen, state) == 80 && offsetof(CalibrationScreen, constant) == 88);
static_assert(offsetof(CalibrationScreen, slider) == 92 && offsetof(CalibrationScreen, knob) == 100);
static_assert(offsetof(CalibrationScreen, bar) == 104 && offsetof(CalibrationScreen, exit) == 108);
static_assert(offsetof(CalibrationScreen, pad) == 112 && offsetof(CalibrationScreen, textureSet) == 116);
static_assert(offsetof(CalibrationScreen, elementA) == 120 && offsetof(CalibrationScreen, elementB) == 124);
static_assert(offsetof(CalibrationScreen, snapshot) == 128 && sizeof(CalibrationScreen) == 132);

inline constexpr int32_t kCalibrationSlot = 15;
inline constexpr uint32_t kRampColours[4] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu};

// ---- host memory: image data without a known address ----
struct CalibrationImageData {
    GuestAddress displayLevelWord = 0;  // the float word publishing slot 15 writes; 0: none
    uint32_t constant = 0;              // stored at +88
    float elementX = 0, elementAY = 0, elementBY = 0, elementZ = 0, elementW = 0, elementAH = 0, margin = 0;
    float openFrames = 0, closeFrames = 0;
    GuestAddress explanationStyle = 0, explanationFormat = 0;
    GuestAddress barName = 0, knobName = 0;
    float barX = 0, barY = 0, barZ = 0, barA = 0, barB = 0;
    float knobX = 0, knobY = 0, knobZ = 0, knobW = 0, knobH = 0;
    float upperLevel = 0;
    float trackX = 0, trackY = 0, trackW = 0, trackH = 0, depth = 0;
    float rampLeft = 0, rampTop = 0, boxStep = 0, rowStep = 0, boxW = 0, boxH = 0, intensityStep = 0;
};
inline CalibrationImageData g_calibrationImageData{};

// One frame of the calibration screen (the running task's node).
void UpdateCalibrationScreen(GuestAddress node);  // address unknown

// ---- small screen elements ----------------------------------------------------------

struct RectElement {
    framework::TaskHeader header;  // +0x000  TaskNode fields
    be<float> offset[4];           // +0x50
    be<GuestAddress> owner;        // +0x60  the owner's position (a Float4)
    be<float> width;               // +0x64
    be<float> height;              // +0x68
    uint8_t colour[4];             // +0x6C  alpha last
    uint8_t extra[8];              // +0x70  passed to the drawing
    be<GuestAddress> fade;         // +0x78  a fade value, 0 = none
};
static_assert(offsetof(RectElement, owner) == 96 && offsetof(RectElement, width) == 100);
static_assert(offsetof(RectElement, colour) == 108 && offsetof(RectElement, extra) == 112);
static_assert(offsetof(RectElement, fade) == 120 && sizeof(RectElement) == 124);

struct SmallElementImageData {
    float barStep = 0, barBase = 0;
    float orientation2 = 0, orientation3 = 0;
    float spriteW = 0, spriteH = 0;
    GuestAddress panelBaseClass = 0;
};
inline SmallElementImageData g_smallElementImageData{};

// Spawns a bar element under `parent` (flags 13); its node, or 0.
GuestAddress SpawnBarElement(GuestAddress parent, int32_t priority, GuestAddress position,
                             int32_t count);  // address unknown
void InitSpriteElement(GuestAddress node, GuestAddress textureSet, GuestAddress position, int32_t orientation,
                       int32_t index, uint32_t colour);                // address unknown
void DrawRectElement(GuestAddress node);                               // address unknown
GuestAddress DestroyPanelObject(GuestAddress object, uint32_t flags);  // address unknown
// End routine of a screen: frees its texture set (+80), then memory mode 2.
void EndScreenReleaseTextures(GuestAddress node);  // address unknown

}  // namespace game::frontend
