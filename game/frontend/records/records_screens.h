// The records screens' records: the roll that introduces a table's rows, its
// header and caption windows, and the records browser's screen; the routines
// are declared in records_roll.h and records_browser.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/frontend/records_tables.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- records -------------------------------------------------------------------------

// A caption window: a text block following an anchor; the record row panels
// are caption windows. Also called RecordRowPanel.
struct CaptionWindow {
    framework::TaskHeader header;  // +0x000  the task node's header (class word at +0)
    be<uint32_t> portrait;         // +0x50  the portrait child
    uint8_t pad_54[16];            // +0x54
    be<uint32_t> position;         // +0x64  the anchor (four floats)
    be<uint32_t> alpha;            // +0x68  the alpha float, or 0 (opaque)
    be<uint32_t> slotFlag;         // +0x6C  the spawner's slot flag byte
    char caption[16];              // +0x70  empty: the character's name is shown
    char label[8];                 // +0x80  the right-hand label (the rank text)
    be<int32_t> character;         // +0x88  character index 0..24
    be<float> anchor[4];           // +0x8C  the text lines' anchor
    be<int32_t> values[9];         // +0x9C  the class's values (+156 .. +188)
};
static_assert(offsetof(CaptionWindow, position) == 100 && offsetof(CaptionWindow, alpha) == 104);
static_assert(offsetof(CaptionWindow, caption) == 112 && offsetof(CaptionWindow, label) == 128);
static_assert(offsetof(CaptionWindow, character) == 136 && offsetof(CaptionWindow, values) == 156);
static_assert(sizeof(CaptionWindow) == 192);

// One of a row panel's two text labels, a task under the panel whose class
// word comes from the game image. The set-up places it at the panel's text
// anchor and gives it its alpha; its class routines draw from there.
struct RecordRowLabel {
    framework::TaskHeader header;  // +0x000  the task node's header (class word at +0)
    be<float> anchor[4];           // +0x50  the panel's text anchor when spawned
    uint8_t alpha;                 // +0x60  192 without a fade value, else the fade's byte
    uint8_t line;                  // +0x61  0 the first label, 1 the second
};
static_assert(offsetof(RecordRowLabel, anchor) == 80 && offsetof(RecordRowLabel, alpha) == 96);

// The header bar with its title and help texts, sliding in and out.
struct ScreenHeader {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<float> titleOffset[4];      // +0x50
    be<float> secondOffset[4];     // +0x60
    be<float> thirdOffset[4];      // +0x70
    be<float> helpOffset[4];       // +0x80
    be<uint32_t> slideState;       // +0x90  0 still, 1 opening, 2 closing
    uint8_t pad_94[4];             // +0x94
    be<uint32_t> counter;          // +0x98
    be<uint32_t> request;          // +0x9C  the request byte: bit 0 open, bit 1 close
};
static_assert(offsetof(ScreenHeader, header) == 0);
static_assert(offsetof(ScreenHeader, titleOffset) == 80 && offsetof(ScreenHeader, helpOffset) == 128);
static_assert(offsetof(ScreenHeader, slideState) == 144 && offsetof(ScreenHeader, counter) == 152);
static_assert(offsetof(ScreenHeader, request) == 156 && sizeof(ScreenHeader) == 160);

// The records roll (the records screen's task).
struct RecordsRoll {
    framework::TaskHeader header;  // +0x000  (state byte +36: 12 ends the task)
    be<float> slots[5][4];         // +0x50  x, y, z, fade of each slot
    uint8_t slotFlags[5];          // +0xA0  0x02: a panel occupies the slot; 1 sends it away
    uint8_t showOrder[5];          // +0xA5
    uint8_t occupied;              // +0xAA  (+170)
    uint8_t nextSlot;              // +0xAB
    be<float> introA[4];           // +0xAC
    be<float> introB[4];           // +0xBC
    uint8_t state;                 // +0xCC  (+204) 0..9
    uint8_t kind;                  // +0xCD  (+205)
    uint8_t shown;                 // +0xCE
    uint8_t rowCount;              // +0xCF  (+207)
    be<float> timer;               // +0xD0  (+208)
    be<uint32_t> status;           // +0xD4  (+212) the status word's address
    be<uint32_t> frameCounter;     // +0xD8  (+216)
    uint8_t flags;                 // +0xDC  (+220) 0x01 waits to start, 0x02 holds; the header's request byte
    uint8_t introFlags[2];         // +0xDD
    uint8_t pad_DF;                // +0xDF
};
static_assert(offsetof(RecordsRoll, slotFlags) == 160 && offsetof(RecordsRoll, occupied) == 170);
static_assert(offsetof(RecordsRoll, introA) == 172 && offsetof(RecordsRoll, state) == 204);
static_assert(offsetof(RecordsRoll, rowCount) == 207 && offsetof(RecordsRoll, timer) == 208);
static_assert(offsetof(RecordsRoll, frameCounter) == 216 && offsetof(RecordsRoll, flags) == 220);
static_assert(offsetof(RecordsRoll, introFlags) == 221 && sizeof(RecordsRoll) == 224);

// ---- globals -------------------------------------------------------------------------

inline constexpr GuestAddress kRecordsSecondWordAddress = 0x82576A94;  // handed to the first layer group
inline constexpr GuestAddress kRecordsTextureSetAddress = 0x82576A98;  // the screen's TextureSetHolder
inline constexpr GuestAddress kRecordsTitleIndexAddress = 0x82576A9C;
// 17 entries of 8 bytes: +0 the title text, +4 the title bar's first element.
inline constexpr GuestAddress kRecordsTitleTableAddress = 0x82518E68;
inline constexpr int kRecordsTitleCount = 17;

// Descriptors, tags and constants of the game image.

// Host memory: constants of the roll no address is known for; the image
// loader or a test fills them (the defaults are sentinels).
struct RecordsRollImageData {
    float sweepRate = -1.0f;   // intro t per unit of timer
    float sineFactor = -2.0f;  // angle of the sweep at t = 1
    float introKeysA[2][4] = {{-3.0f, -3.0f, -3.0f, 1.0f}, {-4.0f, -4.0f, -4.0f, 1.0f}};
    float introKeysB[2][4] = {{-5.0f, -5.0f, -5.0f, 1.0f}, {-6.0f, -6.0f, -6.0f, 1.0f}};
    float introFade = -7.0f;
    float initialFade = -8.0f;
    float spawnLine = -9.0f;
    float spacingLine = -10.0f;
    float stopLine2 = -11.0f;
    float stopLine3 = -12.0f;
    float stopLine4 = -13.0f;
    float secondRowLine = -14.0f;
    float exitLine = -15.0f;
    float scrollSpeed = -16.0f;
    float fadeInStep = -17.0f;
    float fadeOutLength = -18.0f;
};
inline RecordsRollImageData g_recordsRollImageData{};

// Host memory: constants of the row panels no address is known for; the
// image loader or a test fills them (class words, tags, formats and styles
// are guest addresses, 0 meaning not known; the floats are sentinels).
struct RecordRowPanelImageData {
    GuestAddress panelTag = 0;   // the task name of a row panel
    GuestAddress baseClass = 0;  // the shared class word
    GuestAddress teamClass = 0, usageClass = 0, winRateClass = 0;
    GuestAddress frameTag = 0, bandTag = 0, portraitTag = 0;
    uint32_t frameElement = 0, bandElement = 0;
    GuestAddress frameParameters = 0, bandParameters = 0, portraitParameters = 0;
    float frameSize[2] = {-301.0f, -302.0f}, bandSize[2] = {-303.0f, -304.0f}, portraitSize[2] = {-305.0f, -306.0f};
    float anchorOffset[3] = {-307.0f, -308.0f, -309.0f};
    float alphaScale = -310.0f;       // fade to an alpha byte
    GuestAddress labelTag = 0;        // the task name of a text label
    GuestAddress labelClass = 0;      // the text labels' class word
    float labelAlphaScale = -315.0f;  // fade to a label's alpha byte
    GuestAddress rankFormat = 0;      // the rank text's format (one text)
    GuestAddress lineStyle = 0;       // printed with the line's alpha
    float lineOffsets[2][2] = {{-311.0f, -312.0f}, {-313.0f, -314.0f}};
    GuestAddress scoreSuffix = 0;  // the suffix of a score of 50 or more
    GuestAddress statFormat = 0;   // (x, y, text, value)
};
inline RecordRowPanelImageData g_recordRowPanelImageData{};

// ---- the browser ---------------------------------------------------------------------

// The records browser's screen in its task node.
struct RecordsScreen {
    framework::TaskHeader header;   // +0x000  the task node's own words
    be<uint32_t> exitWord;          // +0x50  receives 1 when the screen has finished
    be<uint32_t> padRecord;         // +0x54
    be<uint32_t> textureSet;        // +0x58  the arrows' texture set
    be<uint32_t> element;           // +0x5C  the background element's work area
    be<uint32_t> currentPanel;      // +0x60
    be<uint32_t> incomingPanel;     // +0x64
    be<float> basePosition[4];      // +0x68
    be<float> currentPosition[4];   // +0x78
    be<float> incomingPosition[4];  // +0x88
    be<float> slideVector[4];       // +0x98
    be<int32_t> nextState;          // +0xA8
    be<int32_t> state;              // +0xAC  0 browsing, 1 sliding, 2 closing, 3 finishing
    be<int32_t> cursor;             // +0xB0
    be<int32_t> shownCategory;      // +0xB4
    be<float> slideTime;            // +0xB8
    be<int32_t> blinkCounter;       // +0xBC
    be<uint32_t> arrows[4];         // +0xC0  upper, lower and the two category arrows
};
static_assert(offsetof(RecordsScreen, header) == 0);
static_assert(offsetof(RecordsScreen, exitWord) == 80 && offsetof(RecordsScreen, basePosition) == 104);
static_assert(offsetof(RecordsScreen, slideVector) == 152 && offsetof(RecordsScreen, state) == 172);
static_assert(offsetof(RecordsScreen, blinkCounter) == 188 && offsetof(RecordsScreen, arrows) == 192);
static_assert(sizeof(RecordsScreen) == 208);

inline constexpr int kRecordCategoryCount = 17;

// Host memory: constants of the browser no address is known for; the image
// loader or a test fills them (formats and styles are guest addresses, 0
// prints nothing; the floats' defaults are sentinels).
struct RecordsBrowserImageData {
    float slideNext = -201.0f, slidePrevious = -202.0f;
    float slideDuration = -203.0f, sineFactorA = -204.0f, sineFactorB = -205.0f;
    GuestAddress textStyle = 0, numberMeasureFormat = 0, numberFormat = 0, playTimeFormat = 0;
    float numberRightEdge = -206.0f, numberY = -207.0f, playTimeX = -208.0f, playTimeY = -209.0f;
    float arrowWidth = -210.0f, arrowHeight = -211.0f;
    float orientation2 = -212.0f, orientation3 = -213.0f;
    GuestAddress categoryTaskNames[kRecordCategoryCount] = {};
};
inline RecordsBrowserImageData g_recordsBrowserImageData{};

}  // namespace game::frontend
