// The character viewer: its work record, the data block records it reads,
// the handler context its pages share, and the pages' fixed values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_node.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "guest/kit.h"

namespace game::flow {

inline constexpr uint32_t kViewerLineCapacity = 256;
inline constexpr uint32_t kViewerTextSize = 16384;

// States of the viewer.
enum ViewerState : int32_t {
    kViewerMenu = 0,
    kViewerCharacterPage = 1,
    kViewerStagePage = 2,
    kViewerVoiceList = 3,
    kViewerFreeLook = 4,
    kViewerReturning = 5,
};

// Status words a TextWindow mirrors.
enum ViewerWindowStatus : int32_t {
    kWindowOpening = 2,
    kWindowOpen = 3,
    kWindowClosing = 4,
    kWindowClosed = 5,
};

// The viewer's work record, at the base of its arena; cleared on the first
// frame. The fighter's voice banks follow from the first 2048-byte boundary
// after it.
struct ViewerWork {
    be<int32_t> state;                        // +0
    be<uint32_t> window;                      // +4   the page's TextWindow, 0 none
    be<int32_t> windowStatus;                 // +8
    be<int32_t> menuScreen;                   // +12
    be<int32_t> entered;                      // +16
    be<int32_t> selection;                    // +20  first visible line / selected item
    be<float> turnFrom;                       // +24
    be<float> turnTo;                         // +28
    be<float> turnProgress;                   // +32
    framework::Float4 startPosition;          // +36
    be<float> startFacing;                    // +52
    be<uint32_t> presets;                     // +56  ViewerCameraPresets
    be<uint32_t> voiceEntries;                // +60
    be<uint32_t> voiceItems;                  // +64
    be<float> legendX;                        // +68
    be<uint32_t> itemCount;                   // +72
    be<int32_t> lineCount;                    // +76
    be<uint32_t> lines[kViewerLineCapacity];  // +80
    uint8_t text[kViewerTextSize];            // +1104
    uint8_t reserved[40];                     // +17488  the rest of the record's 17,528 bytes
};
static_assert(offsetof(ViewerWork, startPosition) == 36 && offsetof(ViewerWork, presets) == 56);
static_assert(offsetof(ViewerWork, lineCount) == 76 && offsetof(ViewerWork, lines) == 80);
static_assert(offsetof(ViewerWork, text) == 1104);
static_assert(sizeof(ViewerWork) == 17528);

// One camera preset: pitch, yaw, point x, y, z, view angle.
struct ViewerCameraPreset {
    be<float> pitch;
    be<float> yaw;
    be<float> pointX;
    be<float> pointY;
    be<float> pointZ;
    be<float> viewAngle;
};
static_assert(sizeof(ViewerCameraPreset) == 24);

// Opening and menu view, character text page, voice list.
struct ViewerCameraPresets {
    ViewerCameraPreset preset[3];
};
static_assert(sizeof(ViewerCameraPresets) == 72);
inline constexpr uint32_t kPresetMenu = 0, kPresetCharacterPage = 1, kPresetVoiceList = 2;

// One preset's values as read from the block. The block's entries need not
// be aligned, so presets are read field by field, never through the record.
struct ViewerPresetValues {
    float pitch = 0, yaw = 0, pointX = 0, pointY = 0, pointZ = 0, viewAngle = 0;
};
// Preset `index` of the work record's presets; false when it has none.
bool ReadViewerPreset(GuestPtr<ViewerWork> work, uint32_t index, ViewerPresetValues& out);

// One voice entry; bit 0x8000 of the id picks the player voice slot.
struct VoiceEntry {
    be<uint16_t> soundId;
    be<uint16_t> parameter;
};
static_assert(sizeof(VoiceEntry) == 4);

// The viewer's globals, in the pose globals' page: the menu's pending choice
// and cursor, and the screen-data words the viewer sets (the menu's start
// item and the option word).
struct ViewerGlobals {
    be<int16_t> viewerChoice;   // +0  ViewerChoice: 0 none, 1..5 the item chosen
    be<int16_t> viewerCursor;   // +2  ViewerCursor: the last chosen item, 0-based
    be<int32_t> menuStartItem;  // +4
    be<int32_t> optionWord;     // +8
};
static_assert(sizeof(ViewerGlobals) == 12);
inline constexpr GuestAddress kViewerGlobalsAddress = 0x1BFD3800;
inline GuestPtr<ViewerGlobals> Viewer() { return GuestPtr<ViewerGlobals>(kViewerGlobalsAddress); }

// ---- host memory: the scene's fixed values (read-only data of the image; a
// loader or a test fills them) -------------------------------------------------

// Where the fighter stands and faces at set-up.
struct ViewerStartPlace {
    float x = 0, z = 0, facing = 0;
};
struct ViewerSceneImageData {
    // By the fighter's short +90: 5 or 15, 6, 18, 20 (any other stands at the
    // origin facing 0).
    ViewerStartPlace places[4] = {
        {1.5f, -2.5f, 0.125f}, {3.5f, -4.5f, 0.25f}, {5.5f, -6.5f, 0.375f}, {7.5f, -8.5f, -0.125f}};
    float turnStep = 0.0625f;      // the angle one turn adds or takes away
    float turnRate = 0.03125f;     // turn progress lost per unit of the frame's time step
    float turnStartValue = 11.0f;  // handed to SetFighterFloat10584 when a turn starts
};
inline ViewerSceneImageData g_viewerSceneImageData;

// The scene state whose handler is RunCharacterViewer: the state the match
// phase enters for game mode 15, whose sound path serves the viewer's three
// voice banks.
inline constexpr int32_t kCharacterViewerSceneState = 23;
// The camera controller's child the viewer drives.
inline constexpr int32_t kViewerCameraChild = 5;
// The pad bits that start a turn (pressed word).
inline constexpr uint32_t kViewerTurnLeft = 0x10000, kViewerTurnRight = 0x20000;
// The menu waits this many frames of the state before it opens.
inline constexpr int32_t kViewerMenuFrame = 10;
// The voice banks: three buffers from the first 2048-byte boundary after the
// work record.
inline constexpr uint32_t kViewerBankAlign = 2048, kViewerBankBytes = 3 * 665600;

// The scene handler: once per frame while the scene is in the viewer's state.
// Answers 0 (the state machine does not run the state again this frame).
int32_t RunCharacterViewer();

// Menu item callbacks: item k stores k as the choice and k - 1 as the cursor.
void ChooseViewerItem1();
void ChooseViewerItem2();
void ChooseViewerItem3();
void ChooseViewerItem4();
void ChooseViewerItem5();

// The viewer data block's entries of one fighter, read from `blockSize`
// loaded bytes: the camera presets of `presetKey` (fighter short +90) and
// the voice list of `characterId` in `voiceSet`. An entry outside the block,
// or one too small for what its counts say, is left out: no presets (0), an
// empty voice list. Answers whether the presets were found.
bool ReadViewerDataBlock(GuestPtr<ViewerWork> work, GuestAddress block, uint32_t blockSize, int32_t presetKey,
                         int32_t characterId, int32_t voiceSet);

// What every page of one handler call works on.
struct ViewerContext {
    camera::NodePtr camera;
    GuestAddress fighter = 0;
    GuestPtr<ViewerWork> work;
    GuestPtr<input::PadInputRecord> pad;  // 0 when the fighter's pad byte names no record
    int32_t frame = 0;
};

// The seven set-up values of a TextWindow.
struct ViewerWindowValues {
    float x = 0, y = 0, z = 0, width = 0, height = 0, openFrames = 0, closeFrames = 0;
};

// Fixed values of the text pages and the voice list (read-only data of the
// image; a loader or a test fills them).
struct ViewerPagesImageData {
    GuestAddress characterTexts = 0;  // TextId table by character id
    uint32_t characterTextCount = 0;
    GuestAddress stageTexts = 0;  // TextId table by stage kind
    uint32_t stageTextCount = 0;
    ViewerWindowValues pageWindow;
    ViewerWindowValues voiceWindow;
    float pageX = 0, pageY = 0, lineHeight = 0;
    double textScale = 0;
    GuestAddress linePrefix = 0;       // the 16-character style prefix of PrintTextLines
    GuestAddress lineStyleFormat = 0;  // the style format of PrintTextLinesAt
    GuestAddress upArrowFormat = 0, downArrowFormat = 0;
    float upArrowX = 0, upArrowY = 0, downArrowX = 0, downArrowY = 0;
    float cameraScale = 0;
    // stage page
    float stageViewAngle = 0, stagePitch = 0, orbitHeight = 0, yawStep = 0, lowerYawBound = 0;
    float phaseOffset = 0, orbitRadius = 0, bobRate = 0, bobAmplitude = 0, bobOffset = 0;
    // voice list
    float nameX = 0, nameOneLineY = 0, nameTwoLineY = 0, voiceUpArrowY = 0, voiceDownArrowY = 0;
    float counterRight = 0;
    double counterY = 0;
    GuestAddress counterMeasureFormat = 0, counterPrintFormat = 0;
};
inline ViewerPagesImageData g_viewerPagesImageData;

// Fixed values of the free-look page.
struct ViewerFreeLookImageData {
    float deadZone = 0;
    float negativeDirection = 0;  // up and left; down and right give 0.5
    float pitchRate = 0, yawRate = 0;
    float narrowStep = 0, lowerViewAngle = 0;  // held 0x0200
    float wideStep = 0, upperViewAngle = 0;    // held 0x0100
    float entryViewAngleFloor = 0;
    float upperPitch = 0, lowerPitch = 0;
    float legendRight = 0, legendMargin = 0, legendInset = 0;
    float legendY = 0, legendZ = 0, legendHeight = 0, legendOpenFrames = 0, legendCloseFrames = 0;
    float rowY[4] = {};
    GuestAddress legendStyleFormat = 0;
    GuestAddress numberRowFormat = 0, plainRowFormat = 0;          // printing
    GuestAddress numberMeasureFormat = 0, plainMeasureFormat = 0;  // measuring
};
inline ViewerFreeLookImageData g_viewerFreeLookImageData;

// The four legend rows: text id and number (row 3 has none).
inline constexpr uint32_t kLegendTextIds[4] = {0x06000013, 0x06000014, 0x06000018, 0x06000002};
inline constexpr int32_t kLegendNumbers[4] = {2, 3, 0, 5};
inline constexpr uint32_t kLegendPlainRow = 2;

// The camera's second vector: the target look-at point with w 1.0.
inline void SetViewerLookPoint(camera::NodePtr node, float x, float y, float z) {
    camera::CameraSetTargetLookAt(node, x, y, z);
    node->targetLookAt.w = 1.0f;
}

inline constexpr uint32_t kPrintLineBufferSize = 168;
inline constexpr uint32_t kPrintLinePrefixSize = 16;

}  // namespace game::flow
