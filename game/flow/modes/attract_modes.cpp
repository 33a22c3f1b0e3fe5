// The title, the attract showcase and their demo cursors.
#include "game/effects/particles/particle_effects.h"
#include "game/fight/tasks/character_setup.h"
#include "game/flow/modes/attract_modes.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/character_info.h"
#include "game/progress/presence.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/play_rankings.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/game_reset.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/play_record.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/match_banners.h"
#include "game/progress/session.h"
#include "game/progress/storage_job.h"
#include "game/progress/transition.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"
#include "zuk/log.h"

namespace game::flow {

namespace {

constexpr int32_t kLastCursor = 24;
constexpr int32_t kCursorPositions = 25;
constexpr int32_t kShuffleSteps = 100;

bool CursorAvailable(int32_t cursor, int32_t column) {
    return CallRegistered<&fight::IsVariantAvailable>(GetCharacterCode(cursor), column, 0) != 0;
}

// Departure: moves a cursor to the next available character. The console called itself
// until one turned up, for ever when none is; here at most the 25 positions
// are walked, and with none available the cursor and its lap counter stay
// (said once).
void AdvanceCursor(be<int32_t>& cursor, be<int32_t>& lap, int32_t column) {
    const int32_t startCursor = cursor, startLap = lap;
    for (int32_t step = 0; step < kCursorPositions; ++step) {
        cursor = cursor + 1;
        if (cursor > kLastCursor) {
            cursor = 0;
            lap = lap + 1;
        }
        if (CursorAvailable(cursor, column)) return;
    }
    cursor = startCursor;
    lap = startLap;
    if (FrontModes()->cursorWalkLogged == 0) {
        FrontModes()->cursorWalkLogged = 1;
        ZUK_LOG_WARN("core", "Demo cursor: no character is available in column {}; the cursor stays", column);
    }
}

}  // namespace

GuestAddress ClearDemoCursorsA() {
    GameState& game = *GetGameState();
    game.demoCursorA = 0;
    game.demoLapA = 0;
    return GuestAddressOf(&game.demoLapA);
}
GUEST_ROUTINE_AT(0x821D1A50, ClearDemoCursorsA);

void AdvanceDemoCursorA() {
    GameState& game = *GetGameState();
    AdvanceCursor(game.demoCursorA, game.demoLapA, 2);
}
GUEST_ROUTINE_AT(0x821D1A70, AdvanceDemoCursorA);

void AdvanceDemoCursorB() {
    GameState& game = *GetGameState();
    AdvanceCursor(game.demoCursorB, game.demoLapB, 3);
}
GUEST_ROUTINE_AT(0x821D1C60, AdvanceDemoCursorB);

void ShuffleDemoCursorB() {
    GameState& game = *GetGameState();
    game.demoCursorB = 0;
    game.demoLapB = 0;
    const int32_t n = framework::CrtRand() % kShuffleSteps;
    for (int32_t i = 0; i < n; ++i) AdvanceDemoCursorB();
}
GUEST_ROUTINE_AT(0x821D3620, ShuffleDemoCursorB);

// ---- the title and the showcase --------------------------------------------------------------

namespace {

constexpr int kTitlePictureArena = 13;
constexpr int32_t kProgressTaskSmall = 12, kProgressTaskMedium = 13, kProgressTaskLarge = 14;
constexpr int32_t kProgressMedium = 110, kProgressLarge = 286;
constexpr int32_t kSecondRegionOffset = 20;
constexpr uint8_t kSecondRegion = 3;

// Departure: the voice bank in arena 0, or 0 while arena 0 does not hold the front-end
// file (the memory modes that lay other arenas over it do not read it back):
// the console played from whatever the range held; here no voice plays.
GuestAddress VoiceBank(const char* who) {
    if (FrontModes()->frontEndFileInArena0 == 0) {
        ZUK_LOG_WARN("core", "{}: the front-end file is not in arena 0; no voice", who);
        return 0;
    }
    return GetNamedArena(0)->base + kVoiceBankOffset;
}

// The controlling player's pad record, or 0 for an index past the slots.
GuestPtr<input::PadInputRecord> ControllingPad() {
    const uint32_t pad = Load32(progress::kActiveUserIndexAddress);
    if (pad >= input::kPadSlotCount) return GuestPtr<input::PadInputRecord>();
    return GuestPtr<input::PadInputRecord>(GuestAddressOf(&input::PadTime()->input.slots[pad]));
}

// Departure: a character's variant for a demo: the lap counter modulo its unlocked
// entries (a character with none takes 0, where the console divided by 0).
int32_t DemoVariant(int32_t lap, int32_t character) {
    const int32_t entries = CallRegistered<&fight::CountEntriesToLastUnlocked>(character);
    return entries > 0 ? lap % entries : 0;
}

bool AcceptableOpponent(int32_t second, int32_t first, int32_t partner) {
    return second != first && second != partner && CallRegistered<&fight::IsVariantAvailable>(second, 2, 0) != 0;
}

}  // namespace

void SpawnProgressModeTask() {
    const int32_t n = CallRegistered<&progress::CountUnlockedContentSlots>();
    int32_t id = n >= kProgressLarge    ? kProgressTaskLarge
                 : n >= kProgressMedium ? kProgressTaskMedium
                                        : kProgressTaskSmall;
    if (input::PadTime()->region == kSecondRegion) id += kSecondRegionOffset;
    CallRegistered<&progress::SpawnModeTask>(id);
}
GUEST_ROUTINE_AT(0x821D1E40, SpawnProgressModeTask);

void PickAttractEntry(int32_t entry) {
    ModeControl& control = *GetModeControl();
    if (entry != -1) {
        control.attractEntry = static_cast<int16_t>(entry);
        return;
    }
    const int32_t n = CallRegistered<&progress::CountUnlockedEntrySlots>();
    const float half = LoadFloat(kAttractHalfAddress);
    const float p = static_cast<float>(n) * LoadFloat(image::kAttractChance) * half;
    int32_t picked = 0;
    if (!(CallRegistered<&framework::RandomFloat15>() > p)) {
        const int32_t inverse = CallRegistered<&framework::RandomFloatA>() > half ? 1 : 0;
        picked = PickCharacterByUsage(GetPlayRecord(), inverse);
    }
    control.attractEntry = static_cast<int16_t>(picked);
}
GUEST_ROUTINE_AT(0x821D1678, PickAttractEntry);

void SetUpTitleDemo() {
    GameState& game = *GetGameState();
    const int32_t first = GetCharacterCode(game.demoCursorA);
    GuestPtr<fight::CharacterInfoRecord> info = CallRegistered<&fight::GetCharacterInfoRecord>(first);
    const int32_t partner = info ? static_cast<int32_t>(info->courseStep7Character) : -1;
    // Departure: the console drew until an opponent fitted, for ever when none does:
    // here at most 64 draws, then the first fitting character in order.
    int32_t second = -1;
    const float scale = LoadFloat(kDemoDrawScaleAddress);
    for (int32_t d = 0; d < kDemoOpponentDraws && second < 0; ++d) {
        const int32_t m = ConvertToS32Saturating(double(CallRegistered<&framework::RandomFloatA>() * scale));
        const int32_t code = GetCharacterCode(m);
        if (AcceptableOpponent(code, first, partner)) second = code;
    }
    for (int32_t k = 0; k < kRosterSize && second < 0; ++k)
        if (AcceptableOpponent(GetCharacterCode(k), first, partner)) second = GetCharacterCode(k);
    if (second < 0) {
        // No opponent at all: no demo; the default mode follows.
        ZUK_LOG_WARN("core", "Title demo: no opponent for character {} is available; no demo", first);
        ChooseDefaultMode();
        return;
    }
    const int32_t variant1 = DemoVariant(game.demoLapA, first);
    game.modeSetB = 1;
    const int32_t variant2 = DemoVariant(game.demoLapA, second);
    const int32_t stage = info ? static_cast<int32_t>(info->modeSetA[0]) : 0;
    CallRegistered<&ConfigureMatch>(1, 1, kGameModeChallenger, first, variant1, 1, second, variant2, 1, stage);
    RequestModeChange(kFlowModeMatch, 30);
    const int32_t old = game.demoCursorA;
    game.demoCursorA = old + 1;
    if (old >= kLastCursor) {
        game.demoCursorA = 0;
        game.demoLapA = game.demoLapA + 1;
    }
    if (!CursorAvailable(game.demoCursorA, 2)) AdvanceDemoCursorA();
}
GUEST_ROUTINE_AT(0x821D1AE8, SetUpTitleDemo);

void SetUpShowcaseDemo() {
    GameState& game = *GetGameState();
    const int32_t code = GetCharacterCode(game.demoCursorB);
    const int32_t variant = DemoVariant(game.demoLapB, code);
    game.modeSetB = 1;
    CallRegistered<&ConfigureMatch>(4, 1, kGameModeShowcase, code, variant, 1, 0, 0, 0,
                                    CallRegistered<&GetCharacterSceneMusicId>(code));
    SetRequestedMode(kFlowModeMatch);
    AdvanceDemoCursorB();
}
GUEST_ROUTINE_AT(0x821D1CD8, SetUpShowcaseDemo);

void StartTitle(GuestPtr<framework::TaskNode> node) {
    FrontWork(node)->arena = SetupModeMemoryLayout(1);
    ResetSessionForMode();
    SpawnProgressModeTask();
    ModeWorkBlock& block = *GetModeWorkBlock();
    if (block.titleReturnPress != 0) {
        block.titleReturnPress = 0;
        CallRegistered<&sound::PlaySoundEffect>(0, 0.0f);
    }
    CallRegistered<&progress::UpdateUserPresenceContexts>(1, 0);
}
GUEST_ROUTINE_AT(0x821D2940, StartTitle);

void UpdateTitle(GuestPtr<framework::TaskNode> node) {
    const int32_t f = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    if (CallRegistered<&framework::DimUpdate>() != 0u) return;
    const GuestAddress prompt =
        CallRegistered<&text::LookupText>(kTitlePromptTextId, static_cast<int32_t>(Load32(flow::kLanguageWordAddress)));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(kTitlePromptXAddress),
                    LoadFloat(kTitlePromptYAddress), prompt);
    if (CallRegistered<&progress::IsProgressReady>() == 0) return;
    ModeWorkBlock& block = *GetModeWorkBlock();
    if (f == 0) {
        GuestPtr<framework::NamedArena> pictures = GetNamedArena(kTitlePictureArena);
        const uint32_t size = static_cast<uint32_t>(pictures->current) - static_cast<uint32_t>(pictures->base);
        GuestPtr<render::TextureSetHolder> holder =
            CallRegistered<&render::LoadTextureSet>(static_cast<uint32_t>(pictures->base), size);
        block.titleHolder = holder.Address();
        CallRegistered<&progress::SpawnPictureElement>(holder, 1.0f, 0);
        CallRegistered<&progress::SpawnModeTask>(39);
        const float c = LoadFloat(kTitleFadeColourAddress);
        framework::FadeStart(2, 60, c, c, c);
    } else if (f == kTitleVoiceFrame) {
        if (const GuestAddress bank = VoiceBank("Title"))
            CallRegistered<&sound::StartVoiceSequence>(5, bank, int32_t(GetModeControl()->attractEntry));
    } else if (f == kTitleDemoFrame) {
        SetUpTitleDemo();
        EndModeTask(30);
    } else if (GuestPtr<input::PadInputRecord> pad = ControllingPad();
               pad && (static_cast<uint32_t>(pad->pressed) & kTitlePressButton) != 0) {
        CallRegistered<&sound::PlaySoundEffect>(3, 0.0f);
        RequestModeChange(kFlowModeFrontEndEntry, 30);
        return;
    }
    node->word44 = node->word44 + 1;
}
GUEST_ROUTINE_AT(0x821D29B8, UpdateTitle);

void EndTitle(GuestPtr<framework::TaskNode>) {
    ModeWorkBlock& block = *GetModeWorkBlock();
    if (const GuestAddress holder = block.titleHolder) {
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
        platform::OperatorDelete(holder);
        block.titleHolder = 0;
    }
    sound::SetChannelByteParams();
}
GUEST_ROUTINE_AT(0x821D1218, EndTitle);

void StartAttractShowcase(GuestPtr<framework::TaskNode> node) {
    FrontWork(node)->arena = SetupModeMemoryLayout(1);
    ResetSessionForMode();
    SpawnProgressModeTask();
    if (const GuestAddress bank = VoiceBank("Showcase"))
        CallRegistered<&sound::LoadVoiceSet>(4, bank, int32_t(GetModeControl()->attractEntry));
    GetModeWorkBlock()->titleReturnFlag = 1;
    PresetFadeColour(1.0f, 1.0f, 1.0f, 1.0f);
}
GUEST_ROUTINE_AT(0x821D24F0, StartAttractShowcase);

void UpdateAttractShowcase(GuestPtr<framework::TaskNode> node) {
    const int32_t f = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    if (CallRegistered<&framework::DimUpdate>() != 0u) return;
    if (f == 0) {
        const float black = LoadFloat(kZeroFloatAddress);
        framework::FadeStart(2, 30, black, black, black);
    }
    if (f == kShowcaseVoiceFrame) {
        if (const GuestAddress bank = VoiceBank("Showcase"))
            CallRegistered<&sound::StartVoiceSequence>(4, bank, int32_t(GetModeControl()->attractEntry));
    }
    CallRegistered<&text::DrawDebugLabel>(1u, LoadFloat(kShowcaseCaptionXAddress), LoadFloat(image::kShowcaseCaptionY),
                                          effects::kDefaultSpriteColourAddress, 1.0f, 1.0f,
                                          LoadFloat(kShowcaseCaptionExtraAddress));
    if (f >= kShowcaseDemoFrame) {
        SetUpShowcaseDemo();
        EndModeTask(30);
    }
    node->word44 = node->word44 + 1;
}
GUEST_ROUTINE_AT(0x821D2588, UpdateAttractShowcase);

}  // namespace game::flow
