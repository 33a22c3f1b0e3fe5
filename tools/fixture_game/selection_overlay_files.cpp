// The selection's overlay page (screen set 35): the page a
// side's back at its first step opens over the selection, for that side's
// pad. Its rows take the pause menu's labels: CONTINUE, a back row (a
// confirm or a back closes the page and the selection goes on), and EXIT, the
// front end's exit request (the selection ends, mode 16, then the title).
// Only that back reads the page.
#include "tools/fixture_game/selection_overlay_files.h"

#include <cstddef>
#include <cstdint>

#include "game/frontend/menus/menu_screens.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/pause_files.h"

namespace fixture {

namespace {

namespace fe = ::game::frontend;

// The pause menu's CONTINUE and EXIT labels (pause_files.cpp's second and
// third labels) and the front end's exit request, by its console address.
constexpr uint32_t kContinueText = kPauseLabelBase + 1;
constexpr uint32_t kExitText = kPauseLabelBase + 2;
constexpr uint32_t kRequestFrontEndExit = 0x821D4968;

}  // namespace

void AddSelectionOverlayFiles(FixtureGame& game) {
    Bytes back(sizeof(fe::MenuBackItem), 0);
    SetBe32(back, offsetof(fe::MenuBackItem, labelText), kContinueText);
    const uint32_t backItem = game.Place(back, 4);
    Bytes call(sizeof(fe::MenuCallItem), 0);
    SetBe32(call, offsetof(fe::MenuCallItem, routine), kRequestFrontEndExit);
    const uint32_t exitItem = game.Place(call, 4);
    struct Row {
        uint32_t kind, item, text;
    };
    const Row list[kSelectionOverlayRows] = {{fe::kRowBack, backItem, kContinueText},
                                             {fe::kRowCall, exitItem, kExitText}};
    Bytes rows((kSelectionOverlayRows + 1) * sizeof(fe::MenuEntry), 0);
    for (int32_t i = 0; i < kSelectionOverlayRows; ++i) {
        const size_t at = sizeof(fe::MenuEntry) * static_cast<size_t>(i);
        SetBe32(rows, at + offsetof(fe::MenuEntry, kind), list[i].kind);
        SetBe32(rows, at + offsetof(fe::MenuEntry, item), list[i].item);
        SetBe32(rows, at + offsetof(fe::MenuEntry, text), list[i].text);
        SetBe32(rows, at + offsetof(fe::MenuEntry, availability), 1);
    }
    SetBe32(rows, sizeof(fe::MenuEntry) * kSelectionOverlayRows + offsetof(fe::MenuEntry, kind), fe::kRowEnd);
    const uint32_t entries = game.Place(rows, 4);
    // A panel a little left of the middle, opening and closing at once, on
    // the controlling pad's input.
    Bytes d(sizeof(fe::ScreenDescriptor), 0);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorX), 440.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorY), 240.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, width), 400.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, height), 20.0f * kSelectionOverlayRows);
    SetBe32(d, offsetof(fe::ScreenDescriptor, entries), entries);
    SetBe32(d, offsetof(fe::ScreenDescriptor, rowCount), kSelectionOverlayRows);
    SetBe32(d, offsetof(fe::ScreenDescriptor, inputEnableValue), 1);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openKind), 2);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeKind), 4);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openFrames), 8);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeFrames), 8);
    game.PutBytes(fe::kPage35Screen, d);
    game.Note(
        "image: the selection's overlay page (screen set 35, which a side's back at its first step opens over the "
        "selection): CONTINUE (a back row: it closes) and EXIT (the front end's exit request: mode 16, then the "
        "title)");
}

}  // namespace fixture
