// The selection's overlay page (screen set 35): the page a
// side's back at its first step opens over the selection, for that side's
// pad. It holds one back row labelled with the pause menu's CONTINUE text, so
// a confirm or a back closes it and the selection goes on. Only that back
// reads the page.
#include "tools/fixture_game/selection_overlay_files.h"

#include <cstddef>
#include <cstdint>

#include "game/frontend/menus/menu_screens.h"
#include "tools/fixture_game/bytes.h"
#include "tools/fixture_game/pause_files.h"

namespace fixture {

namespace {

namespace fe = ::game::frontend;

// The pause menu's CONTINUE label (pause_files.cpp's second label).
constexpr uint32_t kContinueText = kPauseLabelBase + 1;

}  // namespace

void AddSelectionOverlayFiles(FixtureGame& game) {
    Bytes back(sizeof(fe::MenuBackItem), 0);
    SetBe32(back, offsetof(fe::MenuBackItem, labelText), kContinueText);
    const uint32_t backItem = game.Place(back, 4);
    Bytes rows((kSelectionOverlayRows + 1) * sizeof(fe::MenuEntry), 0);
    SetBe32(rows, offsetof(fe::MenuEntry, kind), fe::kRowBack);
    SetBe32(rows, offsetof(fe::MenuEntry, item), backItem);
    SetBe32(rows, offsetof(fe::MenuEntry, text), kContinueText);
    SetBe32(rows, offsetof(fe::MenuEntry, availability), 1);
    SetBe32(rows, sizeof(fe::MenuEntry) + offsetof(fe::MenuEntry, kind), fe::kRowEnd);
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
        "selection): one back row, CONTINUE, which closes it");
}

}  // namespace fixture
