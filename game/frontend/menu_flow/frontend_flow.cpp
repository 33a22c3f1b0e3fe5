// The front-end flow routine: its entry steps, the state table, the load-slot
// test and the boot, intro and loading states.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_flow.h"

#include <cstring>

#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_info_panels.h"
#include "game/frontend/menu_flow/menu_restart.h"
#include "game/frontend/menu_flow/menu_states.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menu_flow/return_states.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/input/pad_state.h"
#include "game/platform/files/file_read.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::frontend {

namespace {

// Image constants of the three states.
constexpr GuestAddress kStandardFadeLength = image::kAt82004194;
constexpr GuestAddress kIntroLength = image::kAt8200DECC;
constexpr GuestAddress kIntroSkipAfter = image::kAt82006CF4;
constexpr GuestAddress kIntroAlphaScale = image::kTwo;
constexpr GuestAddress kIntroTextX = image::kAt82003D10, kIntroTextY = image::kIntroTextY;
constexpr GuestAddress kIntroPanelText = image::kAt820067BC, kIntroPanelName = image::kIntroPanelName;
constexpr GuestAddress kPageX = image::kAt8200723C, kPageY = image::kPageY;
constexpr GuestAddress kPagePanelText = image::kAt820067C4, kPagePanelName = image::kPagePanelName;
constexpr GuestAddress kPageCounterX = image::kAt820075A0, kPageCounterY = image::kPageCounterY;
constexpr int32_t kIntroPanelKind = 10, kPagePanelKind = 9;
constexpr int32_t kIntroTextDelayFrames = 120;
constexpr int32_t kLoadingPageKind = 5, kLoadingDescriptionKind = 16;
constexpr int32_t kCategoryCount = 16;
constexpr uint8_t kCategoryOpened = 3;

float SpeedFactor() { return input::PadTime()->frameStepFactor; }
GuestAddress WorkArea() { return Load32(kFrontEndWorkAreaWord); }
int32_t Language() { return flow::GetGameState()->textLanguage; }

// A duration: a constant of the image over the speed factor, truncated.
int32_t Frames(GuestAddress constant) { return ConvertToS32Saturating(LoadFloat(constant) / SpeedFactor()); }

bool MenuFilesIn(GuestAddress work) {
    for (uint32_t record : kWorkMenuFileRecords)
        if (Load32(work + record + 8) == 0) return false;
    return true;
}

// The doubles of a variadic call travel as their bit patterns.
uint64_t DoubleBits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

void FreeTextureSet(be<uint32_t>& word) { flow_detail::FreeTextureSetWord(word); }
GuestAddress LoadSetAt(GuestAddress data) { return flow_detail::LoadSetInRoom(data); }

// The sprite tables the intro and the loading pages start from.
void ResetSpriteTables() {
    GuestPtr<FrontEndStateBanks> banks = StateBanks();
    for (int i = 0; i < kBankSlots; ++i) {
        banks->floats[i] = 1.0f;
        banks->bytes[i] = 0;
        MenuSpriteSlots()[i] = 0;
    }
}

// An information task that stays on screen with `text` after the given image text.
void SpawnTextPanel(float x, float y, GuestAddress heading, GuestAddress text, int32_t kind, GuestAddress name) {
    GuestStackFrame frame(16);
    GuestAddress block = frame.Take(16, 4);
    Store32(block, heading);
    Store32(block + 4, text);
    SpawnMenuInfoTask(x, y, block, 0, kind, name, 0);
}

void InstallMenuTextTables(GuestAddress work) {
    const GuestAddress file = work + kWorkTextFile;
    const uint32_t kinds[2] = {kMenuTextKindA, kMenuTextKindB};
    for (int32_t k = 0; k < 2; ++k) {
        // Departure: the console ended the program when the file held fewer than two
        // tables; a missing one is installed empty here, so its texts read
        // empty. Deliberate difference.
        const GuestAddress table = GetCheckedBlockEntry(file, k);
        if (table == 0)
            ZUK_LOG_WARN("io", "Front-end text file at {:08X} has no table {}; its texts read empty", file, k);
        text::SetTextTable(kinds[k], table, static_cast<uint32_t>(Language()), 0);
    }
}

// ---- state 0x100 ----
void RunBootState(GuestPtr<FrontEndFlowTask> node) {
    const GuestAddress work = WorkArea();
    if (!MenuFilesIn(work)) return;
    FrontEndState& s = *FrontEndStateBlock();
    const GuestAddress set = LoadSetAt(work + kWorkMenuTextureFile);
    FreeTextureSet(TextureSetWords()->menuSprites);
    TextureSetWords()->menuSprites = set;
    InstallMenuTextTables(work);
    EndFrontEndFlowTask();
    if (s.introFlag == 0) {
        LoadFrontEndFileSet(s.category);
    } else {
        LoadFrontEndFile(IntroTextFile(Language(), s.category), work + kWorkIntroTextureFile,
                         work + kWorkMenuFileRecords[0], 0);
        CallRegistered<&sound::PlayMusicTrack>(kBootMusicTrack, 0, 0, 0);
        s.musicTrack = 0xFFFFFFFFu;
    }
    GuestPtr<SpriteIdSet> ids = SpriteIdSetAt(0);
    ids->bitCount = kSpriteIdBitCount;
    ids->bits = kSpriteIdBitsAddress;
    ids->tag = kSpriteIdSetTag;
    for (uint32_t i = 0; i < 4; ++i) Store32(kSpriteIdBitsAddress + 4 * i, 0);
    node->frameCount = 0;
    s.subState = kSubEnter;
    s.menuState = kFlowIntro;
}

// ---- state 0x101 ----
void FinishIntro(FrontEndState& s) {
    framework::FadeStart(1, Frames(kStandardFadeLength), 0.0f, 0.0f, 0.0f);
    s.inputLock = 0;
    s.subState = kSubEnter;
    s.menuState = kFlowLoading;
    s.timer = 0;
    if (s.introFlag != 0)
        SpawnTextPanel(LoadFloat(kIntroTextX), LoadFloat(kIntroTextY), kIntroPanelText,
                       text::LookupText(kIntroTextBase + uint32_t(s.category), Language()), kIntroPanelKind,
                       kIntroPanelName);
}

void StartIntro(GuestPtr<FrontEndFlowTask> node, FrontEndState& s) {
    const GuestAddress work = WorkArea();
    EndFrontEndFlowTask();
    ResetSpriteTables();
    framework::FadeStart(2, Frames(kStandardFadeLength), 0.0f, 0.0f, 0.0f);
    FreeTextureSet(TextureSetWords()->introSet);
    const GuestAddress set = LoadSetAt(work + kWorkIntroTextureFile);
    TextureSetWords()->introSet = set;
    for (uint32_t element = 0; element < 2; ++element) {
        const GuestAddress sprite = SpawnMenuSprite(
            g_frontEndImageData.introPictureX, g_frontEndImageData.introPictureY, set, element, 0, 0, 1.0f, 0,
            SpriteIdSetAt(0).Address(), image::kDefaultMenuSpriteName, 0, 0, 0, 0, g_frontEndImageData.introPictureZ);
        MenuSpriteSlots()[element] = sprite;
        SetScreenObjectOpacity(sprite, 0.0f);
    }
    GuestPtr<FrontEndSettingsBlock> settings(s.settings);
    const int32_t character =
        settings ? static_cast<int32_t>(static_cast<uint16_t>(settings->selectionCode.get()) & 0xFF) : 0;
    // Clears the enable word until the pictures are in: the flow waits, frozen.
    LoadFrontEndFile(IntroPictureFile(character), work + kWorkPictureBuffer,
                     node.Address() + offsetof(FrontEndFlowTask, request), 0);
    s.inputLock = 0;
    s.subState = kSubRun;
}

void DrawIntro(GuestPtr<FrontEndFlowTask> node, FrontEndState& s, int32_t limit) {
    const int32_t n = node->frameCount;
    const float factor = SpeedFactor(), r = LoadFloat(kIntroAlphaScale), length = static_cast<float>(limit);
    const int32_t b = input::PadTime()->framesPerSecond;
    SetScreenObjectOpacity(MenuSpriteSlots()[0], r * (factor * static_cast<float>(n - b)) / length);
    SetScreenObjectOpacity(MenuSpriteSlots()[1], factor * static_cast<float>(n) * r / length);
    render::ResetDebugText(0);
    const float alpha = ClampUnit(r * static_cast<float>(n - kIntroTextDelayFrames) / length);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kIntroTextFormat, int32_t{1}, int32_t{8},
                    DoubleBits(1.0), DoubleBits(1.0), DoubleBits(1.0), DoubleBits(alpha));
    CallRegistered<&text::DrawTextLinesAt>(LoadFloat(kIntroTextX), LoadFloat(kIntroTextY),
                                           text::LookupText(kIntroTextBase + uint32_t(s.category), Language()));
}

void RunIntroState(GuestPtr<FrontEndFlowTask> node, uint32_t padA) {
    if (!MenuFilesIn(WorkArea())) return;
    FrontEndState& s = *FrontEndStateBlock();
    const float q = 1.0f / SpeedFactor();
    const int32_t limit = ConvertToS32Saturating(q * LoadFloat(kIntroLength));
    if (s.introFlag == 0) return FinishIntro(s);
    if ((padA & 0x8000) != 0 && node->frameCount > ConvertToS32Saturating(q * LoadFloat(kIntroSkipAfter)))
        return FinishIntro(s);
    const int32_t before = node->frameCount;
    node->frameCount = before + 1;
    if (before > limit) return FinishIntro(s);
    if (s.subState == kSubEnter) StartIntro(node, s);
    else if (s.subState == kSubRun) DrawIntro(node, s, limit);
}

// ---- state 0x102 ----
void DrawPage(GuestAddress text, int32_t page, float opacity) {
    const GuestAddress pageText = text::SkipPackedStrings(text, page);
    CallRegistered<&DrawScrolledMarkupText>(LoadFloat(kPageX), LoadFloat(kPageY), pageText, opacity, 0, 20);
}

void RunLoadingPages(FrontEndState& s, uint32_t padA) {
    if (s.subState == kSubEnter) {
        EndFrontEndFlowTask();
        ResetSpriteTables();
        framework::FadeStart(2, Frames(kStandardFadeLength), 0.0f, 0.0f, 0.0f);
        ShowMenuPicture(WorkArea() + kWorkPictureBuffer, 0, 0, 0, 0);
        LoadFrontEndFileSet(s.category);
        s.pageTurn = 0;
        s.subState = kSubRun;
        return;
    }
    if (s.subState != kSubRun) return;
    const GuestAddress text = GetCharacterInfoText(s.category);
    const int32_t pages = text::MatchTextTag(text);
    const int32_t turn = Frames(kStandardFadeLength);
    const int32_t page = static_cast<int32_t>(uint32_t(s.timer));
    if (s.pageTurn == 0) {
        DrawPage(text, page, 1.0f);
        // Departure: a turn length of 0 frames or fewer turns at once (the console
        // divided by it, and a negative count never ran out).
        auto turnTo = [&](int32_t next) {
            s.answer = static_cast<uint32_t>(page);
            s.timer = static_cast<uint32_t>(next);
            s.pageTurn = turn > 0 ? static_cast<uint32_t>(turn) : 0u;
        };
        if ((padA & 0x40) != 0 || (padA & 0x8000) != 0) {
            if (page + 1 < pages) {
                turnTo(page + 1);
            } else {
                s.inputLock = 1;
                const GuestAddress states = ItemMarks()->flags;
                // Departure: only a category of the menu is marked (the console wrote at
                // whatever the category word gave).
                if (states != 0 && s.category >= 0 && s.category < kCategoryCount)
                    Store8(states + static_cast<uint32_t>(s.category), kCategoryOpened);
            }
        } else if ((padA & 0x4020) != 0 && page >= 1) {
            turnTo(page - 1);
        }
    } else {
        const float part = static_cast<float>(uint32_t(s.pageTurn)) / static_cast<float>(turn);
        DrawPage(text, static_cast<int32_t>(uint32_t(s.timer)), 1.0f - part);
        DrawPage(text, static_cast<int32_t>(uint32_t(s.answer)), part);
        s.pageTurn = uint32_t(s.pageTurn) - 1;
    }
    const int32_t shown = static_cast<int32_t>(uint32_t(s.timer)) + 1;
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesRight), LoadFloat(kPageCounterX), LoadFloat(kPageCounterY),
                     text::LookupText(kPageCounterText, Language()), shown, pages);
    DrawPageInfoTexts(kLoadingPageKind, s.category, s.entry);
    DrawEntryDescription(kLoadingDescriptionKind, s.category, shown == pages ? -1 : shown, 0);
}

void RunLoadingState(uint32_t padA, uint32_t lockAtStart) {
    FrontEndState& s = *FrontEndStateBlock();
    if (s.introFlag != 0 && lockAtStart == 0) return RunLoadingPages(s, padA);
    if (AreLoadSlotsDone() == 0) return;
    framework::FadeStart(1, Frames(kStandardFadeLength), 0.0f, 0.0f, 0.0f);
    s.subState = kSubEnter;
    s.menuState = s.returnState;
    if (s.introFlag != 0) {
        const GuestAddress text = GetCharacterInfoText(s.category);
        const int32_t pages = text::MatchTextTag(text);
        SpawnTextPanel(LoadFloat(kPageX), LoadFloat(kPageY), kPagePanelText, text::SkipPackedStrings(text, pages - 1),
                       kPagePanelKind, kPagePanelName);
        s.introFlag = 0;
    }
}

}  // namespace

int32_t IntroTextFile(int32_t language, int32_t category) {
    int32_t base = 224;
    switch (language) {
        case 3:
            base = 537;
            break;
        case 4:
            base = 521;
            break;
        case 5:
            base = 569;
            break;
        case 6:
            base = 553;
            break;
        default:
            break;
    }
    return base + category;
}

int32_t IntroPictureFile(int32_t character) {
    if (character >= 1 && character <= 6) return 264 + (character - 1);
    if (character >= 11 && character <= 13) return 270 + (character - 11);
    if (character == 15) return 273;
    if (character == 17 || character == 18) return 274 + (character - 17);
    if (character == 20 || character == 21) return 276 + (character - 20);
    if (character >= 23 && character <= 29) return 279 + (character - 23);
    return 278;
}

// Departure: while nobody has joined (the player count 0, as from the boot
// until a match is set up) or in the attract demo, the mode manager's pad pass
// copies every press of A (0x40) into a press of start (0x8000) for its return
// to the title. The console's menus took that copy for a start of their own:
// an A on the category, entry or grid menu opened the menu dialog (start comes
// first) and never chose, so the map could not be played from the boot. A
// start pressed with an A while the controlling pad does not hold start is
// the pass's copy, and the flow takes it back; a start the player holds stays.
uint32_t TakeBackCopiedStart(uint32_t padA) {
    constexpr uint32_t kStart = 0x8000, kA = 0x40;
    if ((padA & (kStart | kA)) != (kStart | kA)) return padA;
    const flow::GameState& game = *flow::GetGameState();
    if (game.playerCount != 0 && game.attractFlag == 0) return padA;
    const GuestAddress player = game.controllingPlayer;
    if (player == 0) return padA;
    const uint32_t pad = static_cast<uint32_t>(static_cast<int8_t>(Load8(player + flow::kFighterPadOffset)));
    if (pad >= input::kPadSlotCount) return padA;
    const uint32_t held = (GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad)->held;
    return (held & kStart) != 0 ? padA : padA & ~kStart;
}

uint32_t AreLoadSlotsDone() {
    const GuestAddress work = WorkArea();
    for (uint32_t i = 0; i < kFileCacheSlots; ++i) {
        if (static_cast<int32_t>(Load32(work + kFileCacheFiles + 4 * i)) == -1) continue;
        if (Load32(work + kFileCacheCompletions + 16 * i + 8) == 0) return 0;
    }
    return 1;
}

void RunFrontEndFlow() {
    GuestPtr<FrontEndFlowTask> node(framework::Scheduler()->current.Address());
    if (node->enable == 0) return;
    FrontEndState& s = *FrontEndStateBlock();
    // The mode-change fade step runs every frame; under a fade only the
    // closing sequence goes on. The mode record's fade word 1 is a fade out.
    const uint32_t fading = framework::DimUpdate();
    if ((fading != 0 || flow::GetModeControl()->fade.fadeMode == 1) && s.menuState != kFlowClosing) return;

    const uint32_t lockAtStart = s.inputLock;
    uint32_t padA = 0, padB = 0;
    if (lockAtStart == 0) {
        padA = TakeBackCopiedStart(GetActivePadWord());
        padB = GetActiveMovementWord();
    }
    s.frameCounter = uint32_t(s.frameCounter) + 1;

    const uint32_t state = s.menuState;
    if (state - 0x100u >= 16u) return;
    switch (state) {
        case kFlowBoot:
            RunBootState(node);
            break;
        case kFlowIntro:
            RunIntroState(node, padA);
            break;
        case kFlowLoading:
            RunLoadingState(padA, lockAtStart);
            break;
        case kFlowCategoryMenu:
        case kFlowGridPage:
            CallRegistered<&RunMenuStateStep>(padA, padB, lockAtStart);
            break;
        case kFlowEntryMenu:
            if (AreLoadSlotsDone() != 0) CallRegistered<&RunMenuStateStep>(padA, padB, lockAtStart);
            break;
        case kFlowReturn:
            CallRegistered<&RunReturnState>(padA, padB);
            break;
        case kFlowCategorySwitch:
            CallRegistered<&RunCategorySwitchState>(padA, padB);
            break;
        case kFlowClosing:
            CallRegistered<&RunClosingSequenceState>(padA, padB);
            break;
        case kFlowRestartToBoot:
        case kFlowRestartToReturn:
            if (platform::IsArchiveReadBusy() == 0) CallRegistered<&RestartFrontEndMenus>();
            break;
        default:
            break;  // 0x106..0x108, 0x10A, 0x10C: no step
    }
}
GUEST_ROUTINE_AT(0x821458F0, RunFrontEndFlow);

}  // namespace game::frontend
