// The front end's two scripted presentations.
#include "game/text/presentations/presentation_sequences.h"

#include <cstring>

#include "game/framework/fade.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/text/presentations/presentation_data.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/presentation_sprite.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/text_list.h"
#include "game/text/presentations/timeline.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::text {

using framework::TaskNode;

namespace {

constexpr int32_t kOneFirstPicture = 200, kOneSecondPicture = 201, kOneThirdPicture = 202;
constexpr int32_t kOneMusic = 18;
constexpr int32_t kTwoFirstPicture = 250, kTwoSecondFile = 64;
constexpr int32_t kTwoMusic = 19, kTwoListMusic = 70;
constexpr int32_t kOpeningFadeFrames = 60;
constexpr int32_t kRestartFrame = 31;
constexpr uint32_t kPatchedRecord = 69;
constexpr uint32_t kTextAreaBytes = 4 * kPresentationTextAreaSlots;

GuestPtr<TaskNode> Owner() { return framework::Scheduler()->current; }
GuestAddress ControlAddress(GuestPtr<TaskNode> node) { return node.Address() + kPresentationControlOffset; }
GuestAddress CounterAddress(GuestPtr<TaskNode> node, uint32_t i) {
    return ControlAddress(node) + static_cast<uint32_t>(offsetof(PresentationControl, loadCounters)) + 4 * i;
}

void SetSkip(uint8_t v) { Store8(kPresentationSkipFlagAddress, v); }
void SetFinished(uint8_t v) { Store8(kPresentationFinishedFlagAddress, v); }

void EndTimeline(PresentationControl& c) {
    const GuestPtr<TaskNode> timeline(GuestAddress{c.timeline});
    if (timeline) timeline->state = uint8_t{framework::kTaskStateFinish};
    c.timeline = 0u;
}

void ReleaseHolders(PresentationControl& c) {
    for (be<GuestAddress>& word : c.holders) {
        const GuestPtr<render::TextureSetHolder> holder(GuestAddress{word});
        if (!holder) continue;
        CallRegistered<&render::ReleaseTextureSet>(holder);
        CallRegistered<&platform::OperatorDelete>(holder.Address());
        word = 0u;
    }
}

// Lays the files out from arena 0: the picture files' regions in order, then
// the text file's, the scratch area and the text area. False (logged) when
// the layout does not fit the arena; nothing is written then.
bool LayOut(PresentationControl& c, const int32_t* pictures, uint32_t count, int32_t textFile, const char* screen) {
    uint64_t at = 0;
    uint64_t offsets[3] = {};
    for (uint32_t i = 0; i < count; ++i) {
        offsets[i] = at;
        at += RoundUp2048(PresentationFileSize(pictures[i]));
    }
    const uint64_t textAt = at;
    const uint64_t scratchAt = textAt + RoundUp2048(PresentationFileSize(textFile));
    const uint64_t areaAt = scratchAt + kPresentationScratchBytes;
    if (!PresentationLayoutFits(areaAt + kTextAreaBytes, screen)) return false;
    const GuestAddress base = flow::GetNamedArena(0)->base;
    for (uint32_t i = 0; i < count; ++i) c.fileBuffers[i] = base + static_cast<uint32_t>(offsets[i]);
    c.textFileBuffer = base + static_cast<uint32_t>(textAt);
    c.scratch = base + static_cast<uint32_t>(scratchAt);
    c.textArea = base + static_cast<uint32_t>(areaAt);
    std::memset(HostPtr(c.textArea), 0, kTextAreaBytes);
    // The object table starts empty: the timeline reads its slots, and the
    // arena may hold an earlier screen's bytes there.
    std::memset(HostPtr(c.scratch), 0, kPresentationScratchBytes);
    for (be<int32_t>& counter : c.loadCounters) counter = 0;
    return true;
}

// Texts first..last of the text file into the text area, 12 slots a text,
// when the file passed its check.
void StoreTexts(PresentationControl& c, int32_t first, int32_t last) {
    std::memset(HostPtr(c.textArea), 0, kTextAreaBytes);
    if (!PresentationTextFileUsable(c.textFileBuffer, PresentationTextFile())) return;
    const int32_t language = flow::GetGameState()->textLanguage;
    for (int32_t k = first; k <= last; ++k) {
        const GuestAddress text = GetTableText(k, c.textFileBuffer, language);
        // Twelve slots a text: a thirteenth line would land in the next
        // text's slots (or past the area), so it is dropped.
        StoreTextLinePointers(
            GuestPtr<be<GuestAddress>>(c.textArea + 4 * kPresentationLinesPerText * static_cast<uint32_t>(k - first)),
            text, kPresentationLinesPerText);
    }
}

// Installs picture file `file` (read into buffer i) as texture set i.
void InstallPicture(PresentationControl& c, uint32_t i, int32_t file) {
    GuestAddress set = 0;
    c.holders[i] = LoadPresentationPicture(c.fileBuffers[i], file, set).Address();
    c.textureSets[i] = set;
}

// The timeline as a child of the owner over the owner's tables.
void SpawnTimeline(GuestPtr<TaskNode> owner, PresentationControl& c, GuestAddress script) {
    const GuestPtr<TaskNode> timeline = framework::SpawnTask(owner, 0, 0, 0, 0, 0, 0);
    if (timeline) {
        const GuestAddress control = ControlAddress(owner);
        SetUpPresentationTimeline(timeline, script, c.scratch, control + offsetof(PresentationControl, holders),
                                  c.textArea, control + offsetof(PresentationControl, loadCounters));
    }
    c.timeline = timeline.Address();
}

void FadeIn() { CallRegistered<&framework::FadeStart>(2, kOpeningFadeFrames, 0.0f, 0.0f, 0.0f); }

// Departure: a layout that does not fit: nothing is loaded and the presentation reports
// finished at once (the console laid the regions out whatever their sizes).
void FinishAtOnce(PresentationControl& c) {
    c.state = kPresentationFinished;
    SetFinished(1);
}

// State 0 of both sequences: the layout, then the first picture counted
// into counter 0 and the text file into `textCounter`.
void LoadFirstFiles(const int32_t* pictures, uint32_t count, uint32_t textCounter, const char* screen) {
    const GuestPtr<TaskNode> owner = Owner();
    PresentationControl& c = *PresentationControlOf(owner);
    const int32_t textFile = PresentationTextFile();
    if (!LayOut(c, pictures, count, textFile, screen)) {
        FinishAtOnce(c);
        return;
    }
    QueuePresentationFile(kPictureLocationPair, pictures[0], c.fileBuffers[0], CounterAddress(owner, 0), 0);
    QueuePresentationFile(kTextLocationPair, textFile, c.textFileBuffer, CounterAddress(owner, textCounter), 0);
    c.state = kPresentationWaiting;
    for (be<GuestAddress>& h : c.holders) h = 0u;
}

}  // namespace

// ---- sequence one ------------------------------------------------------------

void BeginPresentationOne() {
    PresentationControl& c = *PresentationControlOf(Owner());
    c.restart = 1;
    SetSkip(0);
    SetFinished(0);
    CallRegistered<&ResetPresentationView>();
    for (be<GuestAddress>& h : c.holders) h = 0u;
}
GUEST_ROUTINE_AT(0x82113350, BeginPresentationOne);

// ---- sequence two (begin and end) ---------------------------------------------

void BeginPresentationTwo() {
    PresentationControl& c = *PresentationControlOf(Owner());
    SetSkip(0);
    SetFinished(0);
    CallRegistered<&ResetPresentationView>();
    c.state = kPresentationLoad;
    CallRegistered<&input::GetPackedDateTime>(kPresentationGlobalsAddress +
                                              static_cast<GuestAddress>(offsetof(PresentationGlobals, dateStamp)));
    // Record 69's word 2, when the list has a record 69 before its end.
    GuestPtr<TimelineRecord> record(g_presentationSequenceImageData.scriptTwo);
    for (uint32_t i = 0; record && i < kPatchedRecord; ++i) {
        if (record->kind == kTimelineEndKind) record = GuestPtr<TimelineRecord>(nullptr);
        else record = record + 1;
    }
    if (record && record->kind != kTimelineEndKind) record->word2 = input::PadTime()->region == 3 ? 20 : 0;
    else ZUK_LOG_WARN("game", "presentation two: its record list has no record {}", kPatchedRecord);
}
GUEST_ROUTINE_AT(0x82113530, BeginPresentationTwo);

void EndPresentationTwo() {
    PresentationControl& c = *PresentationControlOf(Owner());
    CallRegistered<&sound::StopMusic>();
    EndTimeline(c);
    SetSkip(0);
    SetFinished(0);
    ReleaseHolders(c);
}
GUEST_ROUTINE_AT(0x821135C8, EndPresentationTwo);

// ---- the flags ------------------------------------------------------------------

uint32_t GetScreenFlagByteB() { return Load8(kPresentationFinishedFlagAddress); }
GUEST_ROUTINE_AT(0x82113650, GetScreenFlagByteB);

uint32_t GetScreenFlagByteA() { return Load8(kPresentationSkipFlagAddress); }
GUEST_ROUTINE_AT(0x82113660, GetScreenFlagByteA);

// ---- sequence one (its steps) -----------------------------------------------------

void LoadPresentationOne() {
    static constexpr int32_t kPictures[3] = {kOneFirstPicture, kOneSecondPicture, kOneThirdPicture};
    LoadFirstFiles(kPictures, 3, 0, "presentation one");
}
GUEST_ROUTINE(LoadPresentationOne);

void StartPresentationOne() {
    const GuestPtr<TaskNode> owner = Owner();
    PresentationControl& c = *PresentationControlOf(owner);
    if (c.loadCounters[0] == 2) {
        c.state = kPresentationPlaying;
        c.loadCounters[0] = 3;
        if (c.restart == 0) owner->word44 = 0u;
        StoreTexts(c, 1, 6);
        CallRegistered<&sound::PlayMusicTrack>(kOneMusic, 0, 0, 0);
        InstallPicture(c, 0, kOneFirstPicture);
        SpawnTimeline(owner, c, g_presentationSequenceImageData.scriptOne);
        FadeIn();
        SetSkip(1);
    }
    static constexpr int32_t kLater[2] = {kOneSecondPicture, kOneThirdPicture};
    for (uint32_t i = 1; i < 3; ++i) {
        if (c.loadCounters[i] != 1) continue;
        c.state = kPresentationPlaying;
        c.loadCounters[i] = 2;
        InstallPicture(c, i, kLater[i - 1]);
        SetSkip(1);
    }
}
GUEST_ROUTINE(StartPresentationOne);

void TimePresentationOne() {
    const GuestPtr<TaskNode> owner = Owner();
    PresentationControl& c = *PresentationControlOf(owner);
    const PresentationSequenceImageData& k = g_presentationSequenceImageData;
    const int32_t n = static_cast<int32_t>(uint32_t{owner->word44});
    if (n == PresentationFrames(k.oneT1)) {
        QueuePresentationFile(kPictureLocationPair, kOneSecondPicture, c.fileBuffers[1], CounterAddress(owner, 1), 0);
        c.state = kPresentationWaiting;
        SetSkip(0);
    } else if (n == PresentationFrames(k.oneT2)) {
        QueuePresentationFile(kPictureLocationPair, kOneThirdPicture, c.fileBuffers[2], CounterAddress(owner, 2), 0);
        c.state = kPresentationWaiting;
        SetSkip(0);
    } else if (n == PresentationFrames(k.oneT3)) {
        SetFinished(1);
        EndTimeline(c);
    }
}
GUEST_ROUTINE(TimePresentationOne);

void RunPresentationOne() {
    if (CallRegistered<&framework::DimUpdate>() != 0) return;
    const GuestPtr<TaskNode> owner = Owner();
    PresentationControl& c = *PresentationControlOf(owner);
    owner->word44 = uint32_t{owner->word44} + 1u;
    if (c.restart != 0 && static_cast<int32_t>(uint32_t{owner->word44}) >= kRestartFrame) {
        c.restart = 0;
        if (c.state == kPresentationPlaying) owner->word44 = 0u;
    }
    switch (uint16_t{c.state}) {
        case kPresentationLoad:
            LoadPresentationOne();
            break;
        case kPresentationWaiting:
            StartPresentationOne();
            break;
        case kPresentationPlaying:
            TimePresentationOne();
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x82113F10, RunPresentationOne);

void EndPresentationOne() {
    PresentationControl& c = *PresentationControlOf(Owner());
    CallRegistered<&sound::StopMusic>();
    SetSkip(0);
    SetFinished(0);
    EndTimeline(c);
    ReleaseHolders(c);
}
GUEST_ROUTINE_AT(0x82113FD0, EndPresentationOne);

// ---- sequence two (its steps) -----------------------------------------------------

void LoadPresentationTwo() {
    static constexpr int32_t kPictures[2] = {kTwoFirstPicture, kTwoSecondFile};
    LoadFirstFiles(kPictures, 2, 2, "presentation two");
}
GUEST_ROUTINE(LoadPresentationTwo);

void StartPresentationTwo() {
    const GuestPtr<TaskNode> owner = Owner();
    PresentationControl& c = *PresentationControlOf(owner);
    if (c.loadCounters[0] != 1 || c.loadCounters[2] != 1) return;
    c.state = kPresentationPlaying;
    c.loadCounters[0] = 2;
    c.loadCounters[2] = 2;
    StoreTexts(c, 7, 10);
    CallRegistered<&sound::PlayMusicTrack>(kTwoMusic, 0, 0, 0);
    InstallPicture(c, 0, kTwoFirstPicture);
    SpawnTimeline(owner, c, g_presentationSequenceImageData.scriptTwo);
    FadeIn();
    SetSkip(1);
}
GUEST_ROUTINE(StartPresentationTwo);

void TimePresentationTwo() {
    const GuestPtr<TaskNode> owner = Owner();
    PresentationControl& c = *PresentationControlOf(owner);
    const PresentationSequenceImageData& k = g_presentationSequenceImageData;
    const int32_t n = static_cast<int32_t>(uint32_t{owner->word44}) + 1;
    owner->word44 = static_cast<uint32_t>(n);
    const int32_t tb = PresentationFrames(k.twoTb);
    if (n == PresentationFrames(k.twoTa)) {
        QueuePresentationFile(kPictureLocationPair, kTwoSecondFile, c.fileBuffers[1], CounterAddress(owner, 1), 0);
        SetSkip(0);
    } else if (n == tb) {
        if (c.loadCounters[1] == 0) {
            // The moment is retried on the next frame.
            owner->word44 = static_cast<uint32_t>(n - 1);
            return;
        }
        InstallPicture(c, 1, kTwoSecondFile);
        uint32_t scriptSize = 0;
        const GuestAddress script = PresentationFileEntry(c.fileBuffers[1], kTwoSecondFile, 1, scriptSize);
        const GuestPtr<TaskNode> timeline(GuestAddress{c.timeline});
        // The list is the timeline's child, so it ends with it; without a
        // timeline (or a script) there is no list.
        if (timeline && script != 0) SpawnTextList(timeline, script, scriptSize);
        CallRegistered<&sound::PlayMusicTrack>(kTwoListMusic, 0, 0, 0);
    } else if (n == PresentationFrames(k.twoTc)) {
        c.state = kPresentationFinished;
        SetFinished(1);
    }
    if (PresentationFrames(k.twoTd) < n && n <= tb) {
        const float factor = input::PadTime()->frameStepFactor;
        const float p = (static_cast<float>(n) - k.twoTd / factor) / (k.twoD / factor);
        const GuestPtr<PresentationSprite> picture(c.scratch != 0u ? Load32(c.scratch) : 0u);
        // Departure: only a picture that still runs under the timeline: the slot keeps
        // its address after the sprite ended, and the node may serve another
        // task by then (the console wrote into it whatever it had become).
        const GuestPtr<TaskNode> node(picture.Address());
        if (picture && !framework::IsFreeTask(node) && c.timeline != 0u && node->parent.Address() == c.timeline) {
            picture->clipLeft = k.revealLeft - p * k.revealH;
            picture->clipRight = k.revealRight + p * k.revealH;
            picture->clipTop = k.revealTop - p * k.revealV;
            picture->clipBottom = k.revealBottom + p * k.revealV;
        }
    }
    if (c.loadCounters[1] == 1) {
        c.loadCounters[1] = 2;
        SetSkip(1);
    }
}
GUEST_ROUTINE(TimePresentationTwo);

void RunPresentationTwo() {
    if (CallRegistered<&framework::DimUpdate>() != 0) return;
    PresentationControl& c = *PresentationControlOf(Owner());
    switch (uint16_t{c.state}) {
        case kPresentationLoad:
            LoadPresentationTwo();
            break;
        case kPresentationWaiting:
            StartPresentationTwo();
            break;
        case kPresentationPlaying:
            TimePresentationTwo();
            break;
        case kPresentationFinished:
            SetFinished(1);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x82114558, RunPresentationTwo);

}  // namespace game::text
