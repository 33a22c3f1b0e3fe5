// The character viewer's values block in the fixture game (viewer_files.h):
// where its text pages and voice list stand and print, how the stage page's
// camera circles, and how far and how fast the free look turns the camera.
// The formats they print with lie in the fixture's own stretch.
#include "tools/fixture_game/viewer_files.h"

#include <cstring>
#include <string>

#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/fixture_game.h"

namespace fixture {

namespace {

using game::flow::ViewerFreeLookImageData;
using game::flow::ViewerPagesImageData;

template <class Record>
void PutRecord(FixtureGame& game, uint32_t at, const Record& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (uint32_t o = 0; o < sizeof(Record); o += 4) {
        uint32_t v;
        std::memcpy(&v, bytes + o, 4);
        game.Put32(at + o, v);
    }
}

uint32_t Text(FixtureGame& game, const char* text) {
    Bytes b(text, text + std::strlen(text) + 1);
    return game.Place(b, 4);
}

uint32_t TextIdTable(FixtureGame& game, uint32_t base, uint32_t count) {
    Writer w;
    for (uint32_t i = 0; i < count; ++i) w.U32(base + i);
    return game.Place(w.Take(), 4);
}

// The pages: a window at the screen's right, eight lines a page one line
// height apart; the voice list's window below it with the voice's name and
// the counter; the stage page's camera circling the stage's middle.
ViewerPagesImageData Pages(FixtureGame& game) {
    // Value-initialised: its padding zeroed, so the image's bytes are the
    // same in every build and run.
    auto p = ViewerPagesImageData();
    p.characterTexts = TextIdTable(game, kViewerProfileTextBase, kViewerProfileTexts);
    p.characterTextCount = kViewerProfileTexts;
    p.stageTexts = TextIdTable(game, kViewerStageTextBase, kViewerStageTexts);
    p.stageTextCount = kViewerStageTexts;
    p.pageWindow = {760.0f, 120.0f, 0.5f, 440.0f, 240.0f, 10.0f, 10.0f};
    p.voiceWindow = {760.0f, 480.0f, 0.5f, 440.0f, 120.0f, 10.0f, 10.0f};
    p.pageX = 780.0f;
    p.pageY = 140.0f;
    p.lineHeight = 26.0f;
    p.textScale = 1.0;
    // The line prefix takes the line's place, its scale and the colour (-1,
    // the text's own): "#X#Y#z#C".
    p.linePrefix = Text(game, "#X#Y#z#C");
    p.lineStyleFormat = Text(game, "#z#C");
    p.upArrowFormat = Text(game, "#z#C^");
    p.downArrowFormat = Text(game, "#z#Cv");
    p.upArrowX = 980.0f;
    p.upArrowY = 116.0f;
    p.downArrowX = 980.0f;
    p.downArrowY = 364.0f;
    p.cameraScale = 0.1f;
    p.stageViewAngle = 0.8f;
    p.stagePitch = 0.05f;
    p.orbitHeight = 1.5f;
    p.yawStep = 0.002f;
    p.lowerYawBound = -0.5f;
    p.phaseOffset = 0.25f;
    p.orbitRadius = 6.0f;
    p.bobRate = 0.002f;
    p.bobAmplitude = 0.02f;
    p.bobOffset = 0.01f;
    p.nameX = 780.0f;
    p.nameOneLineY = 520.0f;
    p.nameTwoLineY = 506.0f;
    p.voiceUpArrowY = 488.0f;
    p.voiceDownArrowY = 580.0f;
    p.counterRight = 1180.0f;
    p.counterY = 560.0;
    p.counterMeasureFormat = Text(game, "%d/%d");
    p.counterPrintFormat = Text(game, "#X#Y#z#C%d/%d");
    return p;
}

// The free look: a stick past a quarter turns the camera (the d-pad a half
// push), the shoulders narrow and widen the view, the legend at the screen's
// right with its four rows.
ViewerFreeLookImageData FreeLook(FixtureGame& game) {
    auto k = ViewerFreeLookImageData();
    k.deadZone = 0.25f;
    k.negativeDirection = -0.5f;
    k.pitchRate = kFreeLookPitchRate;
    k.yawRate = kFreeLookYawRate;
    k.narrowStep = -0.01f;
    k.lowerViewAngle = 0.2f;
    k.wideStep = 0.01f;
    k.upperViewAngle = 1.2f;
    k.entryViewAngleFloor = 0.5f;
    k.upperPitch = kFreeLookPitchBound;
    k.lowerPitch = -kFreeLookPitchBound;
    k.legendRight = 1240.0f;
    k.legendMargin = 24.0f;
    k.legendInset = 12.0f;
    k.legendY = 520.0f;
    k.legendZ = 0.5f;
    k.legendHeight = 130.0f;
    k.legendOpenFrames = 10.0f;
    k.legendCloseFrames = 10.0f;
    k.rowY[0] = 530.0f;
    k.rowY[1] = 560.0f;
    k.rowY[2] = 590.0f;
    k.rowY[3] = 620.0f;
    k.legendStyleFormat = Text(game, "#z");
    k.numberRowFormat = Text(game, "#X#Y#C%s %d");
    k.plainRowFormat = Text(game, "#X#Y#C%s");
    k.numberMeasureFormat = Text(game, "%s %d");
    k.plainMeasureFormat = Text(game, "%s");
    return k;
}

}  // namespace

void AddViewerFiles(FixtureGame& game) {
    const ViewerPagesImageData pages = Pages(game);
    const ViewerFreeLookImageData look = FreeLook(game);
    game.Put32(kViewerValuesAddress, kViewerValuesMagic);
    game.Put32(kViewerValuesAddress + 4, sizeof(ViewerPagesImageData));
    game.Put32(kViewerValuesAddress + 8, sizeof(ViewerFreeLookImageData));
    PutRecord(game, kViewerValuesAddress + kViewerValuesHeader, pages);
    PutRecord(game, kViewerValuesAddress + kViewerValuesHeader + sizeof(ViewerPagesImageData), look);
    game.Note(
        "image: the character viewer's values (a fixture block the headless world reads, ApplyViewerValues): the "
        "text pages' window at the screen's right, eight lines of 26 a page, their texts the viewer's own table "
        "(kind 10: a character's profile entry 1 + its id, a stage's text 0x41 + its kind); the voice list's "
        "window below it; the stage page's camera circling at 6 units; the free look turning a hundredth of a turn "
        "a frame sideways and half that up and down (within a fifth of a turn), the stick's dead zone a quarter, "
        "its legend of four rows; the formats they print with");
}

}  // namespace fixture
