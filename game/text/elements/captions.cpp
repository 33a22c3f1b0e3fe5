// The intro caption group and the scene caption.
#include "game/text/elements/captions.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/caption_gate.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/elements/text_popup.h"
#include "standins/crt/format.h"

namespace game::text {

using framework::TaskNode;

namespace {

float FrameTime() { return input::PadTime()->frameStepFactor; }

int32_t FieldS16(GuestAddress at, int32_t absent) { return at == 0 ? absent : static_cast<int16_t>(Load16(at)); }
int32_t FieldByte(GuestAddress at, int32_t absent) { return at == 0 ? absent : Load8(at); }

GuestAddress TableEntry(GuestAddress table, uint32_t index) { return table == 0 ? 0 : Load32(table + 4 * index); }

GuestAddress WorkField(GuestPtr<TaskNode> node, size_t offset) {
    return node.Address() + framework::kTaskWorkOffset + static_cast<GuestAddress>(offset);
}

// `text` through a format that takes it as its one argument, cut to `size`;
// an absent text or format gives the empty text.
void FormatText(GuestAddress out, uint32_t size, GuestAddress format, GuestAddress text) {
    Store8(out, 0);
    if (format != 0 && text != 0) crt::sprintf(out, size, format, text);
}

float MeasureWidth(GuestAddress text) {
    GuestStackFrame frame(16);
    const GuestAddress extent = frame.Take(8);
    StoreFloat(extent, 0.0f);
    CallRegistered<&render::DebugTextExtentStyledText>(extent, extent + 4, text);
    return LoadFloat(extent);
}

// Y1 in game mode 3 with the mode byte 14, Y2 while the effects' variant
// applies, else Y3.
float CaptionY() {
    const CaptionImageData& k = g_captionImageData;
    if (flow::GetGameState()->gameMode == flow::kGameModeVersus && FieldByte(k.modeByteField, 0) == 14)
        return k.captionY[0];
    if (CallRegistered<&CheckGameStateForEffects>() != 0) return k.captionY[1];
    return k.captionY[2];
}

void PlayCategory3(int32_t id) { CallRegistered<&sound::PlayCategory3Sound>(id, int32_t{0}); }

void SpawnGeneric(uint32_t start, uint32_t update, uint32_t end, uint32_t spare) {
    GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, start, update, end);
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    node->word44 = spare;
}

}  // namespace

float MeasureWords(GuestAddress table, GuestAddress format, uint32_t count, be<float>* widths) {
    GuestStackFrame frame(kScratchTextSize);
    const GuestAddress scratch = frame.Take(kScratchTextSize);
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        FormatText(scratch, kScratchTextSize, format, TableEntry(table, i));
        const float width = MeasureWidth(scratch);
        widths[i] = width;
        sum = sum + width;
    }
    return sum;
}

// ---- the intro caption group ----

void StartIntroCaption(GuestPtr<TaskNode> node) {
    const CaptionImageData& k = g_captionImageData;
    if (GuestPtr<TaskNode> old = MatchText()->introCaptionSlot) old->state = framework::kTaskStateFinish;
    MatchText()->introCaptionSlot = node;
    int32_t kind = FieldS16(k.captionKindField, 0);
    const int32_t modeByte = FieldByte(k.modeByteField, 0);
    if ((modeByte == 14 || modeByte == 17) && FieldByte(k.selectedFighterField, 255) != 255) kind = -1;
    const int32_t show = flow::GetGameState()->gameMode != flow::kGameModeEleven ? 1 : 0;
    const bool words = kind >= 8 && kind <= 10;
    GuestPtr<TaskNode> child = framework::SpawnTask(node, 0, 0, 0, 0, 0, 0);
    if (!child) return;
    const int32_t sound = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    if (words) {
        WordCaption& w = *WorkOf<WordCaption>(child);
        w.sound = sound;
        w.show = show;
        InstallMatchTextDescriptor(child, offsetof(MatchTextGlobals, wordCaption), GUEST_ADDRESS_OF(StartWordCaption),
                                   GUEST_ADDRESS_OF(UpdateWordCaption), 0, 0);
    } else {
        NameCaption& n = *WorkOf<NameCaption>(child);
        n.sound = sound;
        n.show = show;
        InstallMatchTextDescriptor(child, offsetof(MatchTextGlobals, nameCaption), GUEST_ADDRESS_OF(StartNameCaption),
                                   GUEST_ADDRESS_OF(UpdateNameCaption), 0, 0);
    }
}
GUEST_ROUTINE_AT(0x82116C00, StartIntroCaption);

void EndIntroCaption(GuestPtr<TaskNode> node) {
    if (MatchText()->introCaptionSlot.Address() == node.Address()) MatchText()->introCaptionSlot = nullptr;
}
GUEST_ROUTINE_AT(0x82116D30, EndIntroCaption);

void UpdateIntroCaption(GuestPtr<TaskNode> node) {
    node->float48 = node->float48 + FrameTime();
    const flow::GameState& game = *flow::GetGameState();
    // The mute word is the restart word.
    if (!(game.restartWord == 0 && game.sceneState == flow::kSceneStateRoundDecision))
        node->command = uint16_t{framework::kTaskCommandEnd};
}
GUEST_ROUTINE_AT(0x82116D58, UpdateIntroCaption);

void SpawnIntroCaption(int32_t value) {
    SpawnGeneric(GUEST_ADDRESS_OF(StartIntroCaption), GUEST_ADDRESS_OF(UpdateIntroCaption),
                 GUEST_ADDRESS_OF(EndIntroCaption), static_cast<uint32_t>(value));
}
GUEST_ROUTINE_AT(0x82116DA8, SpawnIntroCaption);

// ---- reached by placeholder ----

void SpawnIntroCaptionUnbound(int32_t value) {
    SpawnGeneric(GUEST_ADDRESS_OF(StartIntroCaption), GUEST_ADDRESS_OF(UpdateIntroCaptionUnbound),
                 GUEST_ADDRESS_OF(EndIntroCaption), static_cast<uint32_t>(value));
}
GUEST_ROUTINE(SpawnIntroCaptionUnbound);

void UpdateIntroCaptionUnbound(GuestPtr<TaskNode> node) { node->float48 = node->float48 + FrameTime(); }
GUEST_ROUTINE(UpdateIntroCaptionUnbound);

void StartWordCaption(GuestPtr<TaskNode> node) {
    const CaptionImageData& k = g_captionImageData;
    WordCaption& w = *WorkOf<WordCaption>(node);
    const float total = MeasureWords(k.wordTexts, k.wordFormat, kWordCaptionWords, w.widths);
    w.left = k.centreX - total / 2.0f;
    w.nextX = w.left + w.widths[0] / 2.0f;
    if (w.sound != 0) PlayCategory3(26);
    w.delay = k.firstWordDelay;
}
GUEST_ROUTINE(StartWordCaption);

void UpdateWordCaption(GuestPtr<TaskNode> node) {
    const CaptionImageData& k = g_captionImageData;
    WordCaption& w = *WorkOf<WordCaption>(node);
    const int32_t i = w.index;
    if (i < 0 || i >= static_cast<int32_t>(kWordCaptionWords)) return;
    if (w.delay > 0.0f) {
        w.delay = w.delay - FrameTime();
        return;
    }
    if (w.show != 0)
        SpawnTextPopup(node, 0, 10, TableEntry(k.wordTexts, static_cast<uint32_t>(i)),
                       WorkField(node, offsetof(WordCaption, watched)), w.nextX, CaptionY(), 0.0f, 0.0f, 0.0f, 0.0f);
    const float after = i + 1 < static_cast<int32_t>(kWordCaptionWords) ? static_cast<float>(w.widths[i + 1]) : 0.0f;
    w.nextX = w.nextX + (w.widths[i] + after) / 2.0f;
    w.index = i + 1;
    w.delay = k.wordDelay;
}
GUEST_ROUTINE(UpdateWordCaption);

void StartNameCaption(GuestPtr<TaskNode> node) {
    const CaptionImageData& k = g_captionImageData;
    NameCaption& n = *WorkOf<NameCaption>(node);
    const GuestAddress text = WorkField(node, offsetof(NameCaption, text));
    // The selected-fighter byte names fighter 1 by 1; any other value gives fighter 0.
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(FieldByte(k.selectedFighterField, 255) == 1 ? 1 : 0);
    Store8(text, 0);
    if (FieldByte(k.nameVariantField, 0) == 0) {
        const bool own = flow::GetGameState()->controllingPlayer == f.Address();
        n.style = own ? 14 : 10;
        const GuestAddress format = own ? k.ownFormat : k.otherFormat;
        if (format != 0) crt::sprintf(text, sizeof(NameCaption::text), format);
        n.driftSpeed = own ? k.ownDrift : k.otherDrift;
        if (n.sound != 0) PlayCategory3(own ? 22 : 23);
        return;
    }
    n.style = 14;
    if (n.sound != 0) CallRegistered<&sound::PlayPlayerCategorySound>(f.Address(), int32_t{0});
    n.secondSound = 24;
    const int32_t character = f->characterId;
    n.secondSoundDelay = character == 23 ? k.nameSoundDelay23 : k.nameSoundDelay;
    // Departure: a character outside the name table, or one without a name, gives the
    // empty name (the console passed no argument for ids above 32).
    GuestStackFrame frame(16);
    GuestAddress name = frame.Take(4);
    Store8(name, 0);
    if (character >= 0 && character < static_cast<int32_t>(kCharacterNameCount)) {
        if (const GuestAddress entry =
                TableEntry(g_debugLabelImageData.characterNames, static_cast<uint32_t>(character)))
            name = entry;
    }
    FormatText(text, sizeof(NameCaption::text), k.nameFormat, name);
    n.driftSpeed = k.nameDrift;
}
GUEST_ROUTINE(StartNameCaption);

void UpdateNameCaption(GuestPtr<TaskNode> node) {
    const CaptionImageData& k = g_captionImageData;
    NameCaption& n = *WorkOf<NameCaption>(node);
    GuestPtr<TaskNode> group = node->parent;
    const float elapsed = group ? static_cast<float>(group->float48) : 0.0f;
    if (n.shown == 0 && elapsed > k.nameShowTime) {
        n.shown = 1;
        if (n.show != 0)
            SpawnTextPopup(node, 0, n.style, WorkField(node, offsetof(NameCaption, text)),
                           WorkField(node, offsetof(NameCaption, watched)), k.centreX, CaptionY(), 0.0f, 0.0f,
                           n.driftSpeed, 0.0f);
    }
    if (n.secondSoundDelay > 0.0f) {
        n.secondSoundDelay = n.secondSoundDelay - FrameTime();
        if (n.secondSoundDelay <= 0.0f) PlayCategory3(n.secondSound);
    }
}
GUEST_ROUTINE(UpdateNameCaption);

// ---- the scene caption ----

void SpawnSceneCaption() {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, GUEST_ADDRESS_OF(SceneCaptionStart),
                             GUEST_ADDRESS_OF(SceneCaptionUpdate), 0);
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
}
GUEST_ROUTINE_AT(0x82117648, SpawnSceneCaption);

void SceneCaptionStart(GuestPtr<TaskNode> node) {
    const CaptionImageData& k = g_captionImageData;
    const GuestAddress text = WorkField(node, offsetof(SceneCaption, text));
    Store8(text, 0);
    // SceneCaptionIndex is the game state's last round result; an index past
    // the table gives no text.
    const int32_t index = flow::GetGameState()->lastRoundResult;
    if (index >= 0 && static_cast<uint32_t>(index) < k.sceneCaptionCount) {
        if (const GuestAddress entry = TableEntry(k.sceneCaptionTexts, static_cast<uint32_t>(index)))
            crt::sprintf(text, sizeof(SceneCaption::text), entry);
    }
    node->counter = int16_t{kSceneCaptionFrames};
    node->command = uint16_t{framework::kTaskCommandEndAtZero};
}
GUEST_ROUTINE(SceneCaptionStart);

void SceneCaptionUpdate(GuestPtr<TaskNode> node) {
    const CaptionImageData& k = g_captionImageData;
    SceneCaption& c = *WorkOf<SceneCaption>(node);
    c.elapsed = c.elapsed + FrameTime();
    const uint32_t b = k.buttonWordField ? Load32(k.buttonWordField) : 0u;
    const uint32_t m1 = k.buttonMask1Field ? Load32(k.buttonMask1Field) : 0u;
    const uint32_t m2 = k.buttonMask2Field ? Load32(k.buttonMask2Field) : 0u;
    const float y = ((b & m1) != 0 || ((b >> 16) & m2) != 0) ? k.sceneAltY : k.sceneY;
    if (node->childCount == 0 && c.elapsed > k.sceneShowDelay)
        SpawnTextPopup(node, 0, 14, WorkField(node, offsetof(SceneCaption, text)),
                       WorkField(node, offsetof(SceneCaption, watched)), k.centreX, y, 0.0f, 0.0f, k.sceneDriftSpeed,
                       k.scenePopHeight);
    if (flow::GetGameState()->sceneState != flow::kSceneStateRoundResult) {
        if (node->word44 >= 2u) node->command = uint16_t{framework::kTaskCommandEnd};
        node->word44 = node->word44 + 1u;
    }
}
GUEST_ROUTINE(SceneCaptionUpdate);

GUEST_PENDING_AT(0x82117A78, ResetCaptionsForRestart, ());

}  // namespace game::text
