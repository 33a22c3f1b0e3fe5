// The selection's option pages in the fixture game (option_page_files.h).
#include "tools/fixture_game/option_page_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/frontend/hub/menu_hub.h"
#include "game/records/game_modes.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The action record's index, once PutOptionPagesAction has given it.
int16_t g_optionPagesAction = -1;

uint32_t Routine(const char* name) { return PlaceholderAddress(std::string("game::frontend::") + name); }

uint32_t PlaceWords(FixtureGame& game, std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words) {
        b.push_back(uint8_t(w >> 24));
        b.push_back(uint8_t(w >> 16));
        b.push_back(uint8_t(w >> 8));
        b.push_back(uint8_t(w));
    }
    return game.Place(b);
}

uint32_t PlaceText(FixtureGame& game, const char* text) {
    Writer w;
    w.Text(text);
    return game.Place(w.Take(), 4);
}

}  // namespace

void PutOptionPagesAction(Bytes& table) {
    const size_t at = table.size() - table.size() % sizeof(MenuHubAction);
    table.resize(at + sizeof(MenuHubAction), 0);
    g_optionPagesAction = static_cast<int16_t>(at / sizeof(MenuHubAction));
    // Versus, a match from the hub, with the second value set; no word set, no unlock.
    SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(::game::flow::kGameModeVersus));
    SetBe16(table, at + offsetof(MenuHubAction, modeArgument), static_cast<uint16_t>(kOptionPagesModeArgument));
    SetBe32(table, at + offsetof(MenuHubAction, variable), 0);
    SetBe32(table, at + offsetof(MenuHubAction, value), 0);
    SetBe16(table, at + offsetof(MenuHubAction, mode), static_cast<uint16_t>(kMatchFromHub));
    SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
}

void AppendOptionPagesExtrasEntry(Bytes& list) {
    if (g_optionPagesAction < 0) {
        std::fprintf(stderr, "fixture_game: the option pages' extras entry comes before its action record\n");
        std::exit(1);
    }
    // The end entry is the first whose label is 0: the new entry takes its
    // place and a new end entry follows it.
    size_t at = 0;
    while (at + sizeof(MenuHubEntry) <= list.size() && GetBe32(list, at + offsetof(MenuHubEntry, text)) != 0)
        at += sizeof(MenuHubEntry);
    list.resize(std::max(list.size(), at + 2 * sizeof(MenuHubEntry)), 0);
    SetBe32(list, at + offsetof(MenuHubEntry, text), kOptionPagesLabel);
    SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(g_optionPagesAction));
    SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
}

const std::vector<NamedText>& OptionPagesTexts() {
    static const std::vector<NamedText> texts = {{kOptionPagesLabel, "VERSUS WITH OPTIONS"}};
    return texts;
}

void AddOptionPagePanels(FixtureGame& game, game::frontend::SelectionImageData& d) {
    // The panel: start, update, end (its textures released), draw; its tabs,
    // frame and icons children of no routine of their own.
    d.infoPanelDescriptor = PlaceWords(game, {Routine("StartInfoPanel"), Routine("UpdateInfoPanel"),
                                              Routine("EndInfoPanel"), Routine("DrawInfoPanel")});
    d.iconDescriptor = PlaceWords(game, {0, 0, 0, 0});
    d.panelChildName = PlaceText(game, "panel part");
    // It slides in from its side over a tenth of a second's quarter turn.
    d.panelSlideAngle = 1.5707964f;
    d.panelTravel = 160.0f;
    d.panelMargin = 20.0f;
    d.panelScreenWidth = 640.0f;
    d.panelSlideSpeed = 0.1f;
    d.panelWindowHeight = 200.0f;
    d.panelLineHeight = 16.0f;
    d.panelShortLineHeight = 8.0f;
    d.panelPosition[0] = 240.0f;
    d.panelPosition[1] = 0.5f;
    d.panelScale[0] = d.panelScale[1] = 1.0f;
    d.tabScale = d.frameScale = d.iconScale = 1.0f;
    d.iconDepth = 0.5f;
    d.pageTextX[0] = 60.0f;
    d.pageTextX[1] = 420.0f;
    d.pageTextY[0] = d.pageTextY[1] = 40.0f;
    d.pageTextY[2] = 60.0f;
    d.pageTextFormat = PlaceText(game, "%d%s");
    game.Note(
        "image: the selection's information panel (in the selection block): its task class (start, update, end, "
        "draw), sliding in from its side; the hub's extras' entry VERSUS WITH OPTIONS starts versus with the second "
        "value set (argument " +
        std::to_string(kOptionPagesModeArgument) + "), a match from the hub");
}

void AddStageArrows(FixtureGame& game, game::frontend::SelectionImageData& d) {
    // Each arrow fades in over ten frames while it drifts out of the frame,
    // then fades out over twenty and ends itself; its label is its image's
    // number.
    d.arrowClass =
        PlaceWords(game, {Routine("StartStageArrow"), Routine("UpdateStageArrow"), 0, Routine("DrawStageArrowLabel")});
    const uint32_t name = PlaceText(game, "stage arrow");
    for (uint32_t& n : d.arrowNames) n = name;
    // The preview fades in a twentieth a frame; past half way its arrows come.
    d.previewLevelStep = 0.05f;
    d.arrowThreshold = 0.5f;
    d.arrowSpeed = -0.5f;
    d.arrowX0 = 320.0f;
    d.arrowY0 = 240.0f;
    d.arrowZ = 0.5f;
    d.arrowYd[0] = 160.0f;
    d.arrowYd[1] = 320.0f;
    d.arrowXd[0] = 220.0f;
    d.arrowXd[1] = 420.0f;
    d.arrowColour[0] = d.arrowColour[1] = d.arrowColour[2] = 0.5f;
    d.arrowFadeIn = 0.1f;
    d.arrowFadeOut = 0.05f;
    d.arrowFadeF = 0.95f;
    d.arrowFadeG = 0.02f;
    d.arrowLabelFormat = PlaceText(game, "%d");
    game.Note(
        "image: the stage preview's arrows (in the selection block): their task class (start, update, label draw), "
        "fading in over ten frames as they drift out of the frame, then out over twenty, each ending itself");
}

}  // namespace fixture
