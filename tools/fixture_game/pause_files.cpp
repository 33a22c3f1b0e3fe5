// The in-match menu pages beyond practice's own page: the pause menu of
// screen set 0 and the practice dummy's control-mode and pad pages. Each is
// a menu page of the screen stack (a screen descriptor, its rows and their
// item records); the pause menu lies at its set's places in the image, the
// dummy's pages in the fixture's own stretch (the pad page's rows where the
// game keeps them).
#include "tools/fixture_game/pause_files.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/frontend/menus/menu_screens.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

namespace {

namespace fe = ::game::frontend;

// Routines the rows name, by their console addresses: the mode-choice
// handlers (the control modes' in the order of kDummyModeEntries, each 0x58
// bytes after the one before; the pads' each 0x90 after the one before), the
// pad page's opening routine and the front end's exit request.
constexpr uint32_t kFirstModeChoice = 0x82107068;
constexpr uint32_t kModeChoiceStride = 0x58;
constexpr uint32_t kFirstPadChoice = 0x821078A8;
constexpr uint32_t kPadChoiceStride = 0x90;
constexpr uint32_t kEnablePadEntries = 0x82107AE8;
constexpr uint32_t kDrawCentredNotice = 0x820FFF98;
constexpr uint32_t kRequestFrontEndExit = 0x821D4968;

// A row the character filter keeps (any availability but 0 and 6).
constexpr uint32_t kRowAvailable = 1;
constexpr uint32_t kActionNone = 0;

// Labels, by their place past kPauseLabelBase.
enum Label : uint32_t {
    kPauseTitle = 0,
    kContinueLabel,
    kExitLabel,
    kDummyTitle,
    kPadsTitle,
    kPadLabel0,  // .. 3
    kModeLabel0 = kPadLabel0 + kDummyPadRows,
};
constexpr uint32_t LabelId(uint32_t l) { return kPauseLabelBase + l; }

// A panel anchored a little left of the screen's middle, a row's height for
// each row; it opens and closes at once (open kind 2, close kind 4) and takes
// the controlling pad's input. `flags` adds to the page's own.
Bytes Page(uint32_t title, uint32_t entries, int32_t rows, uint32_t flags, uint32_t routine = 0) {
    Bytes d(sizeof(fe::ScreenDescriptor), 0);
    SetBe32(d, offsetof(fe::ScreenDescriptor, titleText), title);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorX), 440.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, anchorY), 240.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, width), 400.0f);
    SetBeFloat(d, offsetof(fe::ScreenDescriptor, height), 20.0f * static_cast<float>(rows));
    SetBe32(d, offsetof(fe::ScreenDescriptor, entries), entries);
    SetBe32(d, offsetof(fe::ScreenDescriptor, rowCount), static_cast<uint32_t>(rows));
    SetBe32(d, offsetof(fe::ScreenDescriptor, inputEnableValue), 1);
    SetBe32(d, offsetof(fe::ScreenDescriptor, flags), flags);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openKind), 2);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeKind), 4);
    SetBe16(d, offsetof(fe::ScreenDescriptor, openFrames), 8);
    SetBe16(d, offsetof(fe::ScreenDescriptor, closeFrames), 8);
    SetBe32(d, offsetof(fe::ScreenDescriptor, routine), routine);
    return d;
}

struct Row {
    uint32_t kind;
    uint32_t item;
    uint32_t label;
};

// The rows, then the end row.
Bytes Rows(const std::vector<Row>& rows) {
    Bytes b((rows.size() + 1) * sizeof(fe::MenuEntry), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t at = i * sizeof(fe::MenuEntry);
        SetBe32(b, at + offsetof(fe::MenuEntry, kind), rows[i].kind);
        SetBe32(b, at + offsetof(fe::MenuEntry, item), rows[i].item);
        SetBe32(b, at + offsetof(fe::MenuEntry, text), LabelId(rows[i].label));
        SetBe32(b, at + offsetof(fe::MenuEntry, availability), kRowAvailable);
    }
    SetBe32(b, rows.size() * sizeof(fe::MenuEntry) + offsetof(fe::MenuEntry, kind), fe::kRowEnd);
    return b;
}

uint32_t CallItem(FixtureGame& game, uint32_t routine) {
    Bytes item(sizeof(fe::MenuCallItem), 0);
    SetBe32(item, offsetof(fe::MenuCallItem, routine), routine);
    SetBe32(item, offsetof(fe::MenuCallItem, action), kActionNone);
    return game.Place(item, 4);
}

uint32_t BackItem(FixtureGame& game, uint32_t label) {
    Bytes item(sizeof(fe::MenuBackItem), 0);
    SetBe32(item, offsetof(fe::MenuBackItem, labelText), LabelId(label));
    return game.Place(item, 4);
}

}  // namespace

DummyPages AddDummyPages(FixtureGame& game) {
    DummyPages pages;
    std::vector<Row> modes;
    for (int32_t r = 0; r < kDummyModeRows; ++r)
        modes.push_back({fe::kRowCall, CallItem(game, kFirstModeChoice + kModeChoiceStride * static_cast<uint32_t>(r)),
                         kModeLabel0 + static_cast<uint32_t>(r)});
    const uint32_t modeRows = game.Place(Rows(modes), 4);
    pages.modes =
        game.Place(Page(LabelId(kDummyTitle), modeRows, kDummyModeRows,
                        fe::kPageStartAtRemembered | fe::kPageCoversBelow | fe::kPageNotifyOnOpen, kDrawCentredNotice),
                   4);
    std::vector<Row> pads;
    for (int32_t k = 0; k < kDummyPadRows; ++k)
        pads.push_back({fe::kRowCall, CallItem(game, kFirstPadChoice + kPadChoiceStride * static_cast<uint32_t>(k)),
                        kPadLabel0 + static_cast<uint32_t>(k)});
    game.PutBytes(kDummyPadRowsAddress, Rows(pads));
    pages.pads = game.Place(Page(LabelId(kPadsTitle), kDummyPadRowsAddress, kDummyPadRows,
                                 fe::kPageNotifyOnOpen | fe::kPageCoversBelow, kEnablePadEntries),
                            4);
    std::string entries;
    for (int32_t e : kDummyModeEntries) entries += (entries.empty() ? "" : ", ") + std::to_string(e);
    game.Note(
        "image: the practice dummy's control-mode page (a sub-page of practice's pause menu): a row for each of "
        "the mode-choice entries " +
        entries +
        ", each row that entry's handler (the dummy's control mode written, every screen closed); it keeps its "
        "cursor, and its opening routine draws the centred notice above the open screens");
    game.Note(
        "image: the practice dummy's pad page (a sub-page of practice's pause menu): pads 1 to 4 (entries 27..30, "
        "each handing the dummy to that pad), its rows where the game keeps them (0x824F9E10), its opening routine "
        "the one that enables the rows of the pads present");
    return pages;
}

const std::vector<NamedText>& PauseTexts() {
    static const std::vector<NamedText> texts = [] {
        std::vector<NamedText> t = {
            {LabelId(kPauseTitle), "PAUSE"},      {LabelId(kContinueLabel), "CONTINUE"},
            {LabelId(kExitLabel), "EXIT"},        {LabelId(kDummyTitle), "DUMMY"},
            {LabelId(kPadsTitle), "DUMMY'S PAD"}, {LabelId(kPadLabel0 + 0), "PAD 1"},
            {LabelId(kPadLabel0 + 1), "PAD 2"},   {LabelId(kPadLabel0 + 2), "PAD 3"},
            {LabelId(kPadLabel0 + 3), "PAD 4"},
        };
        static const char* const kModes[kDummyModeRows] = {
            "STAND", "CROUCH", "JUMP",   "GUARD",  "WALK",   "DASH",   "BACK",   "ROLL",
            "SPIN",  "RISE",   "JAB",    "KICK",   "THROW",  "COMBO",  "CHARGE", "DODGE",
            "TAUNT", "SWEEP",  "REPEAT", "RECORD", "REPLAY", "RANDOM", "CPU",    "HOP",
        };
        for (int32_t r = 0; r < kDummyModeRows; ++r) t.push_back({LabelId(kModeLabel0 + r), kModes[r]});
        // The notice of the front end's first entry (kind 8), which practice's
        // host task row shows and the first category's entry book captions; it
        // ends in the character page's name (its markup draws nothing while the
        // image's page name words are 0).
        t.push_back({kFrontEndFirstNoticeText, "THE DUMMY STANDS READY.\nPRESS BACK TO CLOSE.#R"});
        return t;
    }();
    return texts;
}

void AddPauseFiles(FixtureGame& game) {
    const std::vector<Row> rows = {
        {fe::kRowBack, BackItem(game, kContinueLabel), kContinueLabel},
        {fe::kRowCall, CallItem(game, kRequestFrontEndExit), kExitLabel},
    };
    static_assert(kPauseMenuRows == 2);
    const uint32_t entries = game.Place(Rows(rows), 4);
    const Bytes page = Page(LabelId(kPauseTitle), entries, kPauseMenuRows, 0);
    game.PutBytes(fe::kPage0Screen, page);
    game.PutBytes(fe::kPage0ScreenB, page);
    game.Note(
        "image: the pause menu of screen set 0 (both its forms; the scene kind of the game modes without a page of "
        "their own, sparring among them, picks it): CONTINUE (a back row: the menu closes) and EXIT (the front end's "
        "exit request: mode 16, then the title)");
    std::string labels;
    for (const NamedText& t : PauseTexts()) labels += std::string(labels.empty() ? "" : ", ") + "\"" + t.text + "\"";
    game.Note("main text file: the pause menu's and the dummy pages' labels (kind 1): " + labels);
}

}  // namespace fixture
