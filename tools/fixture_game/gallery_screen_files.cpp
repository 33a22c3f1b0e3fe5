// The fixture game's gallery screens (gallery_screen_files.h): the two
// modes, the hub's sub-list and records that ask for them, the picture
// gallery's values, its picture table of group 0 and its files, made up and
// small.
#include "tools/fixture_game/gallery_screen_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "game/flow/scene_records.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "game/text/presentations/presentation_files.h"
#include "tests/game/render/model/par_builder.h"
#include "tests/game/text/text_table_builder.h"
#include "tools/fixture_game/boot_files.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

using ::game::frontend::GalleryRowImageData;
using ::game::frontend::ItemGalleryImageData;
using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;
using ::game::frontend::PictureGalleryImageData;
using ::game::frontend::TextPageImageData;

// The availability routine of an entry that is always open (the data
// files' byte-order query, which answers 1).
constexpr uint32_t kAlwaysOpen = 0x822C9130;

constexpr uint32_t kEntryLabelBase = 0x010000E1;

struct ScreenMode {
    int32_t mode;
    uint32_t start, update;
    const char* name;
};
constexpr ScreenMode kScreenModes[] = {
    {kPictureGalleryMode, 0x821D2BC0, 0x821D1508, "the picture gallery (element screen A)"},
    {kItemGalleryMode, 0x821D2CA8, 0x821D15C0, "the item gallery (element screen B)"},
};

struct ScreenItem {
    const char* label;
    int16_t kind;
    int32_t mode;
    uint32_t variable, value;
};
constexpr uint32_t kCourseWord = ::game::flow::kGameStateAddress + offsetof(::game::flow::GameState, word24);
constexpr ScreenItem kScreenItems[kGalleryScreenEntryCount] = {
    {"PICTURE GALLERY", 0, kPictureGalleryMode, kCourseWord, kPictureGalleryVariant},
    {"ITEM GALLERY", 0, kItemGalleryMode, 0, 0},
    {"PAGE VIEWER", kPageViewerActionKind, 0, 0, 0},
};

// The screens' first action record: set when the action table is written,
// read when the sub-list is.
int16_t g_firstAction = -1;
int16_t GalleryScreenAction(int32_t entry) { return static_cast<int16_t>(g_firstAction + entry); }

// A texture set of `count` pictures, each of its own colour.
Bytes PictureSet(const std::string& name, uint32_t count, uint32_t width, uint32_t height, uint32_t argb) {
    std::vector<game::render::device_testing::ParEntry> entries;
    for (uint32_t n = 0; n < count; ++n)
        entries.push_back({name + std::to_string(n) + ".tex", 0, TextureImage(width, height, argb + n * 0x00302010u)});
    return game::render::device_testing::BuildParFile(entries);
}

uint32_t Format(FixtureGame& game, const char* text) {
    const std::string s(text);
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return game.Place(b, 4);
}

PictureGalleryImageData PictureValues(FixtureGame& game, uint32_t table) {
    // Every field starts as zero bits (the record's defaults), padding too,
    // so the image's block is the same from build to build.
    PictureGalleryImageData d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.pictureTable = table;
    d.screenCentreX = 320.0f, d.screenCentreY = 240.0f;
    d.pictureDepth = 0.5f, d.startScale = 0.75f;
    d.backgroundDepth = 0.9f, d.screenWidth = 640.0f, d.screenHeight = 480.0f;
    d.fadeColour = 0.0f;
    d.speedStart = 9.0f, d.speedEnd = 13.0f;
    d.highlightLarge = 112.0f, d.highlightSmall = 84.0f;
    d.cursorFirst = 0.25f, d.cursorSecond = 0.75f, d.cursorFrames = 30.0f;
    d.cursorColour[0] = 1.0f, d.cursorColour[1] = 0.5f;
    d.thumbLarge = 96.0f, d.thumbSmall = 72.0f;
    d.pitchLarge = 128.0f, d.pitchSmall = 100.0f;
    d.highlightScale = 1.25f;
    d.gap = 32.0f, d.gridCentreX = 0.0f, d.gridCentreY = 20.0f;
    d.bandX1 = 0.0f, d.bandX2 = 640.0f, d.bandY1 = 24.0f, d.bandY2 = 64.0f, d.bandDepth = 0.2f;
    d.titleX = 40.0, d.titleY = 32.0;
    // The debug text's codes: #C takes the packed colour word, #X #Y #Z the
    // place's doubles, in the order the screens pass them.
    d.titleFormat = Format(game, "#C#X#Y%s: %s");
    d.fadeInStep = 0.125f;
    d.helpBarY = 432.0f, d.helpBarDepth = 0.1f, d.helpBarHeight = 32.0f;
    d.helpRight = 600.0, d.helpY = 440.0, d.helpThird = 0.0;
    d.helpMeasureFormat = Format(game, "%s %s %s %s");
    d.helpPrintFormat = Format(game, "#X#Y#Z#C%s %s %s %s");
    return d;
}

// The item gallery's characters: the fixture's four, their texts from entry
// 12 k of the gallery text file.
constexpr int16_t kItemCharacters[4] = {3, 4, 6, 10};

ItemGalleryImageData ItemValues(FixtureGame& game, uint32_t characters, uint32_t placements, uint32_t bounce) {
    ItemGalleryImageData d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.characterTable = characters;
    for (int32_t& file : d.textFileByLanguage) file = kItemGalleryTextFile;
    d.speedStart = 9.0f, d.speedEnd = 13.0f;
    d.fadeColour = 0.0f;
    d.backgroundX = 320.0f, d.backgroundY = 240.0f, d.backgroundZ = 0.9f;
    d.backgroundWidth = 640.0f, d.backgroundHeight = 480.0f;
    d.elementA = {40.0f, 72.0f, 0.6f, 560.0f, 300.0f, 10.0f, 10.0f, 0};
    d.elementB = {40.0f, 384.0f, 0.6f, 560.0f, 64.0f, 10.0f, 10.0f, 0};
    d.confirm = {320.0f, 96.0f, 0.5f, 280.0f, 280.0f, 6.0f, 4.0f, 0};
    d.cursorSide = 44.0f, d.cursorFirst = 0.25f, d.cursorSecond = 0.75f, d.cursorFrames = 30.0f;
    d.cursorColour[0] = 1.0f, d.cursorColour[1] = 0.5f, d.cursorColour[2] = 0.0f, d.cursorColour[3] = 1.0f;
    d.rowX = 60.0f, d.firstRowY = 96.0f, d.rowSpacing = 48.0f, d.rowZ = 0.5f;
    d.iconX = 60.0f, d.highlightHalf = 22.0f, d.highlightZ = 0.4f;
    d.bandMiddleX = 320.0f, d.bandRightX = 640.0f, d.bandTopY = 24.0f, d.bandBottomY = 64.0f, d.bandZ = 0.2f;
    d.bandAlpha = 0.75f;
    d.titleFormat = Format(game, "#C#X#Y%s");
    d.titleX = 40.0, d.titleY = 32.0;
    d.bounceTable = bounce;
    d.listMarkerX = 24.0f, d.listUpY = 88.0f, d.listDownY = 380.0f;
    d.listUpFormat = Format(game, "#C^");
    d.listDownFormat = Format(game, "#Cv");
    d.captionMarkerX = 600.0f, d.captionUpY = 392.0f, d.captionDownY = 440.0f;
    d.captionUpFormat = Format(game, "#C^");
    d.captionDownFormat = Format(game, "#Cv");
    d.stepLeftX = 40.0f, d.stepRightX = 600.0f, d.stepMarkerY = 240.0f;
    d.stepLeftFormat = Format(game, "#C<");
    d.stepRightFormat = Format(game, "#C>");
    d.captionTextSize = 0.3f;
    d.captionStyleFormat = Format(game, "#C");
    d.itemFormat = Format(game, "#C#X#Y%s");
    d.lockedFormat = Format(game, "#C#X#YLOCKED");
    d.nameFormat = Format(game, "#C#X#Y%s %s");
    d.itemX = 60.0, d.itemY = 392.0, d.lockedX = 60.0, d.lockedY = 392.0, d.nameX = 60.0, d.nameY = 416.0;
    d.placementTable = placements;
    d.anchorOffsetX = 0.0f, d.anchorOffsetY = 0.0f;
    d.displayPhaseStep = 0.01f;
    d.helpRectX = 0.0f, d.helpRectY = 432.0f, d.helpRectZ = 0.1f, d.helpRectWidth = 640.0f, d.helpRectHeight = 32.0f;
    d.helpAlpha = 0.75f;
    d.helpMeasureFormat = Format(game, "%s");
    d.helpPrintFormat = Format(game, "#X#Y#C%s");
    d.helpRight = 600.0, d.helpY = 440.0;
    return d;
}

GalleryRowImageData RowValues(uint32_t descriptor) {
    GalleryRowImageData d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.routineTable = descriptor;
    d.characterIconTable = 0;  // no icons: the rows build their quads untextured
    d.characterIconCount = 0;
    d.lockedTint = 0.35f;
    d.iconWidth = 36.0f;
    d.iconSpacing = 44.0f;
    d.textureExtent = 1.0f;
    return d;
}

TextPageImageData PageValues(uint32_t descriptor) {
    TextPageImageData d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.routineTable = descriptor;
    d.styleFormat = 0;
    d.x = 60.0f, d.y = 120.0f;
    return d;
}

// The gallery text file: twelve item names and captions of each character
// (entries 12 k .. 12 k + 11 the names, 253 + 12 k .. the captions), and the
// name label (entry 506).
Bytes GalleryTextFile() {
    std::vector<std::string> texts(507);
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = "entry " + std::to_string(i + 1);
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t item = 0; item < 12; ++item) {
            const std::string who = "character " + std::to_string(kItemCharacters[c]);
            texts[static_cast<size_t>(12 * c + item)] = who + " item " + std::to_string(item);
            texts[static_cast<size_t>(253 + 12 * c + item)] =
                who + ", item " + std::to_string(item) + ":\nmade up for the fixture\nand small";
        }
    texts[506] = "CHARACTER";
    return game::text::testing::TextTableBytes(kTextLanguage, texts);
}

}  // namespace

uint32_t AddGalleryScreenModes(FixtureGame& game, uint32_t at, std::string& names) {
    using ::game::flow::ModeTableEntry;
    for (const ScreenMode& m : kScreenModes) {
        game.Put32(at + offsetof(ModeTableEntry, modeId), static_cast<uint32_t>(m.mode));
        game.Put32(at + offsetof(ModeTableEntry, start), m.start);
        game.Put32(at + offsetof(ModeTableEntry, update), m.update);
        game.Put32(at + offsetof(ModeTableEntry, end), 0);
        at += sizeof(ModeTableEntry);
        names += (names.empty() ? "" : ", ") + std::to_string(m.mode) + " " + m.name;
    }
    return at;
}

void PutGalleryScreenActions(Bytes& table) {
    const size_t first = table.size() / sizeof(MenuHubAction);
    g_firstAction = static_cast<int16_t>(first);
    table.resize(sizeof(MenuHubAction) * (first + kGalleryScreenEntryCount), 0);
    for (int32_t i = 0; i < kGalleryScreenEntryCount; ++i) {
        const size_t at = sizeof(MenuHubAction) * (first + static_cast<size_t>(i));
        // Kind 0 begins no game mode: the hub writes the record's word and
        // asks for its mode. Kind -12 opens the page viewer over the hub.
        SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(kScreenItems[i].kind));
        SetBe16(table, at + offsetof(MenuHubAction, modeArgument), 0);
        SetBe32(table, at + offsetof(MenuHubAction, variable), kScreenItems[i].variable);
        SetBe32(table, at + offsetof(MenuHubAction, value), kScreenItems[i].value);
        SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kScreenItems[i].mode));
        SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
    }
}

void AppendGalleryScreensExtrasEntries(Bytes& list) {
    if (g_firstAction < 0) {
        std::fprintf(stderr, "fixture_game: the gallery screens' extras entries come before their action records\n");
        std::exit(1);
    }
    // The end entry is the first whose label is 0: the new entries take its
    // place and a new end entry follows them.
    size_t at = 0;
    while (at + sizeof(MenuHubEntry) <= list.size() && GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0)
        at += sizeof(MenuHubEntry);
    list.resize(std::max(list.size(), at + (kGalleryScreenEntryCount + 1) * sizeof(MenuHubEntry)), 0);
    for (int32_t i = 0; i < kGalleryScreenEntryCount; ++i, at += sizeof(MenuHubEntry)) {
        SetBe32(list, at + offsetof(MenuHubEntry, text), kEntryLabelBase + static_cast<uint32_t>(i));
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(GalleryScreenAction(i)));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kAlwaysOpen);
    }
}

const std::vector<NamedText>& GalleryScreenTexts() {
    static const std::vector<NamedText> texts = [] {
        std::vector<NamedText> t;
        for (int32_t i = 0; i < kGalleryScreenEntryCount; ++i)
            t.push_back({kEntryLabelBase + static_cast<uint32_t>(i), kScreenItems[i].label});
        // The picture gallery's title, its group's and its help lines.
        t.push_back({0x01000022, "PICTURES"});
        t.push_back({0x01000023, "THE FIXTURE'S SKETCHES"});
        t.push_back({0x0100007A, "CHOOSE A PICTURE  A: VIEW  B: LEAVE"});
        t.push_back({0x06000013, "LB/RB:"});
        t.push_back({0x06000014, "PAGE"});
        t.push_back({0x06000002, "B:"});
        t.push_back({0x06000015, "BACK"});
        return t;
    }();
    return texts;
}

uint32_t AddGalleryScreenFiles(FixtureGame& game) {
    std::string items;
    for (int32_t i = 0; i < kGalleryScreenEntryCount; ++i)
        items += (i == 0 ? "" : "; ") + std::to_string(GalleryScreenAction(i)) + " " + kScreenItems[i].label +
                 (kScreenItems[i].kind == 0 ? " (kind 0, mode " + std::to_string(kScreenItems[i].mode) + ")"
                                            : " (kind " + std::to_string(kScreenItems[i].kind) + ", over the hub)");
    game.Note("image: the menu hub's extras' list gains three entries, always open, naming the action records " +
              items + "; the picture gallery's record writes " + std::to_string(kPictureGalleryVariant) +
              " into the game state's course word (element screen A's group 0)");

    // The picture table: group 0's first cells.
    using ::game::frontend::PictureTable;
    Bytes table(sizeof(PictureTable), 0);
    for (uint32_t g = 0; g < ::game::frontend::kPictureGroups; ++g)
        for (uint32_t k = 0; k < ::game::frontend::kPictureGroupCells; ++k) {
            const size_t at = 360u * g + 8u * k;
            const bool cell = g == 0 && k < static_cast<uint32_t>(kGalleryThumbnailCount);
            SetBe32(table, at, cell ? k : 0xFFFFFFFFu);
            SetBe32(table, at + 4, cell ? static_cast<uint32_t>(kGalleryPictureFiles[k]) : 0xFFFFFFFFu);
        }
    const uint32_t tableAt = game.Place(table, 8);

    using namespace ::game::frontend;
    const int archive = ::game::text::kPresentationArchive;
    PutOwnMember(game, archive, kPictureGalleryBackgroundFile, PictureSet("gallery_back", 1, 64, 32, 0xFF102030u),
                 "the picture gallery's background");
    const Bytes thumbnails = PictureSet("gallery_thumb", kGalleryThumbnailCount, 16, 16, 0xFF804020u);
    PutOwnMember(game, archive, kPictureGalleryThumbnailFile, thumbnails, "the picture gallery's group 0 thumbnails");
    PutOwnMember(game, archive, kPictureGalleryLargestThumbnailFile, thumbnails,
                 "the picture gallery's group 1 thumbnails");
    std::string pictures;
    for (int32_t k = 0; k < kGalleryThumbnailCount; ++k) {
        if (kGalleryPictureFiles[k] < 0) continue;
        PutOwnMember(game, archive, kGalleryPictureFiles[k],
                     PictureSet("gallery_picture" + std::to_string(k) + "_", 1, 64, 64, 0xFF206080u + 0x101010u * k),
                     "a picture of the picture gallery");
        pictures += (pictures.empty() ? "" : ", ") + std::to_string(kGalleryPictureFiles[k]);
    }
    game.Note("archive " + std::to_string(archive) + ": the picture gallery's background (member " +
              std::to_string(kPictureGalleryBackgroundFile) + ", one 64x32 picture), its thumbnails (members " +
              std::to_string(kPictureGalleryThumbnailFile) + " and " +
              std::to_string(kPictureGalleryLargestThumbnailFile) + ", four 16x16 pictures) and group 0's pictures (" +
              pictures + ", one 64x64 picture each); group 0's first four cells have thumbnails, the third no picture");

    // The item gallery's characters, their places in the item view and the
    // markers' bounce.
    using ::game::frontend::GalleryEntry;
    Bytes characters(sizeof(::game::frontend::GalleryCharacterTable), 0);
    for (uint32_t i = 0; i < ::game::frontend::kGalleryCharacters; ++i) {
        const size_t at = sizeof(GalleryEntry) * i;
        const bool known = i < std::size(kItemCharacters);
        // A code no character has past the fixture's four: the load's status
        // query leaves them out of the list (a special character's slot).
        SetBe16(characters, at + offsetof(GalleryEntry, code), known ? static_cast<uint16_t>(kItemCharacters[i]) : 6);
        SetBe16(characters, at + offsetof(GalleryEntry, textBase), known ? static_cast<uint16_t>(12 * i) : 0);
    }
    Bytes placements(sizeof(::game::frontend::GalleryPlacement) * ::game::frontend::kGalleryCharacters, 0);
    for (uint32_t i = 0; i < ::game::frontend::kGalleryCharacters; ++i) {
        SetBeFloat(placements, 16 * i, 0.0f);
        SetBeFloat(placements, 16 * i + 4, 0.0f);
        SetBeFloat(placements, 16 * i + 8, 0.5f);
    }
    Bytes bounce(16, 0);
    for (uint32_t i = 0; i < 16; ++i) bounce[i] = static_cast<uint8_t>(i < 8 ? i / 2 : (15 - i) / 2);
    const Bytes text = GalleryTextFile();
    PutOwnMember(game, archive, kItemGalleryTextFile, text, "the item gallery's text file");
    game.Note("archive " + std::to_string(archive) + " member " + std::to_string(kItemGalleryTextFile) +
              ": the item gallery's text file (" + std::to_string(text.size()) +
              " bytes; one table of the language: each character's twelve item names and captions and the name "
              "label); the item gallery's background is the unlock scene's (member 19, its region sized by member " +
              std::to_string(kPictureGalleryBackgroundFile) + ")");
    // The page viewer: its descriptor (its update; the image's word names
    // none else) and its page file.
    game.Put32(::game::image::kPageViewerDescriptor + 4, 0x82173628);
    PutOwnMember(game, archive, kPageViewerFile, PictureSet("page", kPageViewerPages, 64, 48, 0xFF305070u),
                 "the page viewer's pages");
    game.Note("image: the page viewer's descriptor (its update routine); archive " + std::to_string(archive) +
              " member " + std::to_string(kPageViewerFile) + ": its pages of the fixture's language, a set of " +
              std::to_string(kPageViewerPages) + " 64x48 pictures");
    // The gallery row's descriptor (its end routine) and the text page's
    // (its start and its draw hook).
    Bytes rowDescriptor(16, 0);
    SetBe32(rowDescriptor, 8, PlaceholderAddress("game::frontend::EndGalleryRow"));
    Bytes pageDescriptor(16, 0);
    SetBe32(pageDescriptor, 0, PlaceholderAddress("game::frontend::StartTextPage"));
    SetBe32(pageDescriptor, 12, PlaceholderAddress("game::frontend::DrawTextPage"));

    const PictureGalleryImageData pictureValues = PictureValues(game, tableAt);
    // One placement a statement, so the blocks' places do not depend on the
    // order a compiler evaluates a call's arguments in.
    const uint32_t charactersAt = game.Place(characters, 8);
    const uint32_t placementsAt = game.Place(placements, 16);
    const uint32_t bounceAt = game.Place(bounce, 4);
    const ItemGalleryImageData itemValues = ItemValues(game, charactersAt, placementsAt, bounceAt);
    const GalleryRowImageData rows = RowValues(game.Place(rowDescriptor, 16));
    const TextPageImageData page = PageValues(game.Place(pageDescriptor, 16));
    Bytes block(kGalleryScreenValuesHeader, 0);
    SetBe32(block, 0, kGalleryScreenValuesMagic);
    SetBe32(block, 4, sizeof(pictureValues));
    SetBe32(block, 8, sizeof(itemValues));
    SetBe32(block, 12, sizeof(rows));
    SetBe32(block, 16, sizeof(page));
    auto append = [&block](const auto& record) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
        const size_t from = block.size();
        block.resize(from + sizeof(record), 0);
        for (uint32_t o = 0; o < sizeof(record); o += 4) {
            uint32_t v;
            std::memcpy(&v, bytes + o, 4);
            SetBe32(block, from + o, v);
        }
    };
    append(pictureValues);
    append(itemValues);
    append(rows);
    append(page);
    const uint32_t at = game.Place(block, 8);
    game.Note(
        "image: the gallery screens' values (a block the headless world reads with the unlock gallery's): the "
        "picture gallery's picture table, screen, grid, cursor, title band and help bar; the item gallery's "
        "characters (the fixture's four), their places, the markers' bounce, its panels, rows, captions and "
        "formats; the gallery row's descriptor and sizes (no icon table: untextured quads); the text page's "
        "descriptor and place");
    return at;
}

}  // namespace fixture
