// The text panel and heading, the confirmation dialog, the audio options
// screen and the page viewer, run frame by frame from the hub's call.
#include <gtest/gtest.h>

#include <string>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/memory_modes.h"
#include "game/framework/arena.h"
#include "game/framework/file_load_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/text/screens/screen_objects.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/frame_globals.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/platform/memory.h"
#include "setting_screens_fixture.h"
#include "support/host_allocations.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;
using testing::SettingScreensTest;

class SettingScreensRunTest : public SettingScreensTest {
protected:
    SettingScreensRunTest() {
        Store32(kOptionsChangedFlagAddress, 0);
        for (int32_t k = 0; k < kOptionRecordCount; ++k) OptionRecord(k)->lastIndex = 9;
        result_ = Alloc(4);
        baseline_ = TaskCount();
    }
    GuestPtr<framework::TaskNode> Spawn() {
        node_ = HubNode();
        serial_ = node_->serial;
        return node_;
    }
    // The mode word of a text panel's element.
    static void SetPanelMode(GuestAddress panel, uint32_t mode) {
        Store32(GuestPtr<HeadingTask>(panel)->element + 24, mode);
    }
    void ExpectEnded() {
        EXPECT_FALSE(Live(node_, serial_));
        EXPECT_EQ(Load32(result_), 1u);
        EXPECT_EQ(TaskCount(), baseline_) << "no task left";
    }
    GuestPtr<framework::TaskNode> node_;
    uint32_t serial_ = 0, baseline_ = 0;
    GuestAddress result_ = 0;
};

// ---- the text panel ----

TEST_F(SettingScreensRunTest, PanelTextsAreCopiedOnlyBelowSixtyFourCharacters) {
    struct Case {
        size_t length;
        uint8_t lengthByte;
        bool copied;
    } cases[] = {{63, 63, true}, {64, 64, false}, {300, 44, false}, {260, 4, false}, {0, 0, true}};
    for (const Case& c : cases) {
        GuestAddress node = Alloc(sizeof(HeadingTask), 16);
        std::memset(HostPtr(node + 80), 'x', 128);
        const std::string text(c.length, 'a');
        SetHeadingText(node, PlaceString(text));
        SetHeadingSubtext(node, PlaceString(text));
        GuestPtr<HeadingTask> h(node);
        EXPECT_EQ(h->textLength, c.lengthByte) << c.length;
        EXPECT_EQ(h->subtextLength, c.lengthByte);
        EXPECT_EQ(Str(node + 80) == text, c.copied) << c.length;
        EXPECT_EQ(Load8(node + 144) == (c.copied && c.length ? 'a' : c.copied ? 0 : 'x'), true) << c.length;
    }
    GuestAddress node = Alloc(sizeof(HeadingTask), 16);
    Store8(node + 144, 'k');
    Store8(node + 209, 9);
    SetHeadingSubtext(node, 0);
    EXPECT_EQ(Load8(node + 144), 'k') << "no text: the field is left";
    EXPECT_EQ(Load8(node + 209), 0u);
}

TEST_F(SettingScreensRunTest, TheHeadingDrawsOnlyWithAHeadingAndEndsWithItsElement) {
    FakeRoutine<void(float, float, GuestAddress, GuestAddress)> printAt{GUEST_ADDRESS_OF(render::DebugPrintAt)};
    GuestPtr<framework::TaskNode> n = Spawn();
    StartTextPanelTask(n.Address(), 0, PlaceString("sub"), 0, 0, 1, 1.0f, 1.0f);
    GuestPtr<HeadingTask> h(n.Address());
    h->position[0] = 5.0f;
    SetPanelMode(n.Address(), kElementOpen);
    UpdateHeadingTask(n.Address());
    EXPECT_EQ(printAt.callCount(), 0u) << "an empty heading draws nothing, not even its sub-heading";
    EXPECT_EQ(LoadFloat(h->element), 5.0f) << "the position goes to the element";
    SetHeadingText(n.Address(), PlaceString("head"));
    UpdateHeadingTask(n.Address());
    EXPECT_EQ(printAt.callCount(), 2u);
    SetPanelMode(n.Address(), kElementClosing);
    UpdateHeadingTask(n.Address());
    EXPECT_EQ(printAt.callCount(), 2u);
    SetPanelMode(n.Address(), kElementClosed);
    UpdateHeadingTask(n.Address());
    EXPECT_EQ(n->command, framework::kTaskCommandEnd);
}

TEST_F(SettingScreensRunTest, SmallTaskRoutines) {
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release{&render::ReleaseTextureSet};
    GuestAddress node = Alloc(sizeof(HeadingTask), 16);
    Store32(node + 84, Alloc(12, 4));
    ReleaseTaskTextureSetB(node);
    ReleaseTaskTextureSetB(node);
    EXPECT_EQ(release.callCount(), 1u) << "the second call finds 0";
    EXPECT_EQ(Load32(node + 84), 0u);
    GuestPtr<framework::TaskNode> n = Spawn();
    DestroyTaskObject(n.Address(), 0);
    EXPECT_EQ(n->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(n->command, 0);
    DestroyTaskObject(n.Address(), 1);
    EXPECT_EQ(n->state, framework::kTaskStateFinish);
    EXPECT_EQ(n->command, framework::kTaskCommandEnd);
}

// The first texture release routine, as the second does with +84: the holder
// at +80 is released, freed and its word cleared, once.
TEST_F(SettingScreensRunTest, TheFirstTextureReleaseFreesTheHolderAtEighty) {
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release{&render::ReleaseTextureSet};
    FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    GuestAddress node = Alloc(sizeof(HeadingTask), 16);
    const GuestAddress holder = Alloc(12, 4);
    Store32(node + 80, holder);
    Store32(node + 84, 0x1234);
    CallGuest<void>(GUEST_ADDRESS_OF(ReleaseTaskTextureSetA), node);
    CallGuest<void>(GUEST_ADDRESS_OF(ReleaseTaskTextureSetA), node);
    ASSERT_EQ(release.callCount(), 1u) << "the second call finds 0";
    EXPECT_EQ(std::get<0>(release.calls()[0]).Address(), holder);
    ASSERT_EQ(free.callCount(), 1u);
    EXPECT_EQ(std::get<0>(free.calls()[0]), holder);
    EXPECT_EQ(Load32(node + 80), 0u);
    EXPECT_EQ(Load32(node + 84), 0x1234u) << "the other holder word is the second routine's";
}

// ---- the confirmation dialog ----

class ConfirmDialogTest : public SettingScreensRunTest {
protected:
    ConfirmDialogTest() {
        PlaceDescriptor(image::kConfirmDialogDescriptor, GUEST_ADDRESS_OF(UpdateConfirmDialog), 0);
        for (uint32_t i = 0; i < 16; i += 4) {
            Store32(text::kScreenObjectColourAddress + i, 0x11111111u);
            Store32(text::kScreenObjectHighlightColourAddress + i, 0x22222222u);
        }
    }
    GuestPtr<ConfirmDialog> Open() {
        SetUpConfirmDialog(Spawn().Address(), result_, pad_, 0);
        return GuestPtr<ConfirmDialog>(node_.Address());
    }
    static uint32_t Colour(GuestAddress button) { return Load32(button + offsetof(text::ScreenObject, entry) + 32); }
    static uint8_t Shown(GuestAddress button) { return Load8(button + offsetof(text::ScreenObject, entry) + 76); }
};

TEST_F(ConfirmDialogTest, WaitsForItsPanelHighlightsByTheWordAndEndsOnADecision) {
    Store32(kConfirmHighlightWordAddress, 0);
    GuestPtr<ConfirmDialog> d = Open();
    ASSERT_NE(d->panel, 0u);
    ASSERT_NE(d->buttons[0], 0u);
    ASSERT_NE(d->buttons[1], 0u);
    EXPECT_EQ(Shown(d->buttons[0]), 0u);
    Frame();
    EXPECT_EQ(d->state, 0) << "the panel is opening";
    SetPanelMode(d->panel, kElementOpen);
    Frame();
    EXPECT_EQ(d->state, 1);
    EXPECT_EQ(Shown(d->buttons[0]), 1u);
    EXPECT_EQ(Colour(d->buttons[1]), 0x22222222u) << "word 0: the second is highlighted";
    EXPECT_EQ(Colour(d->buttons[0]), 0x11111111u);
    Store32(kConfirmHighlightWordAddress, 1);
    Frame();
    EXPECT_EQ(Colour(d->buttons[0]), 0x22222222u);
    screenState = 0x3F;
    Frame();
    EXPECT_EQ(d->decided, 0) << "0x3F decides nothing";
    screenState = 0x40;
    Frame();
    EXPECT_EQ(d->decided, 1);
    EXPECT_EQ(Shown(d->buttons[0]), 0u);
    EXPECT_GE(close_.callCount(), 2u) << "the panel and the frame are asked to close";
    SetPanelMode(d->panel, kElementClosed);
    Frames(2);
    ExpectEnded();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 0u) << "record 16 did not change";
}

TEST_F(ConfirmDialogTest, AChangedRecordSixteenIsMarkedAndNoPanelDoesNotHang) {
    FakeRoutine<decltype(framework::SpawnTask)> noPanel{&framework::SpawnTask};
    // Only the panel's spawn goes through the table; the hub node is spawned directly.
    GuestPtr<ConfirmDialog> d = Open();
    EXPECT_EQ(d->panel, 0u);
    Frame();
    EXPECT_EQ(d->state, 1) << "without a panel the dialog does not wait for it";
    SetListCursor(16, 3);
    screenState = 0x80;
    Frames(3);
    ExpectEnded();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 1u);
}

// ---- the audio options screen ----

class AudioOptionsTest : public SettingScreensRunTest {
protected:
    AudioOptionsTest() {
        PlaceDescriptor(image::kAudioOptionsDescriptor, GUEST_ADDRESS_OF(UpdateAudioOptionsScreen), 0);
        Store8(kAudioStepByteAddress, 1);
        Store8(kAudioReloadByteAddress, 0);
        top_.Returns(2);
    }
    GuestPtr<AudioOptionsScreen> Open() {
        SetUpAudioOptionsScreen(Spawn().Address(), result_, pad_, 0, Alloc(64));
        GuestPtr<AudioOptionsScreen> a(node_.Address());
        SetPanelMode(a->panel, kElementOpen);
        Frame();
        Sounds();
        return a;
    }
    FakeRoutine<void(int32_t, int32_t, int32_t, int32_t)> music_{&sound::PlayMusicTrack};
    FakeRoutine<void()> stop_{&sound::StopMusic}, restart_{&sound::RestartCategory3Sound51};
    FakeRoutine<void(float, float, int32_t, int32_t)> volume_{&sound::SetMusicVolume};
    FakeRoutine<int32_t(GuestAddress, uint32_t)> register_{&sound::RegisterSpecialSoundsB};
    FakeRoutine<int32_t(int32_t, float)> sample_{&sound::PlaySpecialBankSound};
    FakeRoutine<decltype(framework::SpawnFileLoadTask)> load_{&framework::SpawnFileLoadTask};
    FakeRoutine<int32_t()> top_{&GetTopScreenValue};
};

TEST_F(AudioOptionsTest, OptionWordChangesAnswerWithTheirSounds) {
    GuestPtr<AudioOptionsScreen> a = Open();
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(load_.calls()[0]), 98);
    ASSERT_EQ(music_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(music_.calls()[0]), 60);
    struct Case {
        std::vector<GuestAddress> words;
        std::vector<int32_t> sounds;
    } cases[] = {
        {{0x82577D00}, {18}},
        {{0x825A030C}, {17}},
        {{0x82577D00, 0x825A030C}, {18, 17}},
        {{0x82577CFC, 0x82577D04}, {17}},
        {{0x82576058}, {}},
    };
    for (const Case& c : cases) {
        for (GuestAddress w : c.words) Store32(w, Load32(w) + 1);
        Frame();
        EXPECT_EQ(Sounds(), c.sounds) << std::hex << c.words[0];
    }
    // After a restore the next frame takes the words without a sound.
    Store32(0x82577D00, 77);
    RestoreAudioOptionRecords();
    EXPECT_EQ(Load8(kAudioReloadByteAddress), 1u);
    Frame();
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Load8(kAudioReloadByteAddress), 0u);
    (void)a;
}

// The list-record routine that holds record 18 while a sound plays: only while
// the sound queue answers busy, record 18 takes the first option word, with the
// busy word raised around the move.
TEST_F(SettingScreensRunTest, TheTrackRecordIsHeldOnlyWhileTheSoundQueueIsBusy) {
    FakeRoutine<uint32_t()> busy{&sound::IsSoundQueueBusy};
    FakeRoutine<uint32_t(int32_t)> changed(0x82300200);
    std::vector<uint32_t> busyWordSeen;
    changed.Invokes([&](int32_t) {
        busyWordSeen.push_back(Load32(kAudioBusyWordAddress));
        return 0u;
    });
    GuestPtr<ListRecord> track = OptionRecord(18);
    track->lastIndex = 5;
    track->changeRoutine = 0x82300200;
    struct Case {
        uint32_t busy;
        int32_t word;
        int32_t index;
    } cases[] = {{0, 3, 1}, {2, 3, 1}, {1, 3, 3}, {1, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.busy << " " << c.word);
        track->index = 1;
        Store32(kAudioOptionWords[0], static_cast<uint32_t>(c.word));
        Store32(kAudioBusyWordAddress, 0);
        busy.Returns(c.busy);
        busyWordSeen.clear();
        EXPECT_EQ(CallGuest<uint32_t>(GUEST_ADDRESS_OF(HoldTrackRecordWhileBusy)), 0u);
        EXPECT_EQ(track->index, c.index);
        EXPECT_EQ(busyWordSeen, c.busy == 1 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
        EXPECT_EQ(Load32(kAudioBusyWordAddress), 0u);
    }
}

TEST_F(AudioOptionsTest, SamplesFollowTheStepByteAndAnEmptyListIsSilent) {
    GuestPtr<AudioOptionsScreen> a = Open();
    a->load[2] = 1u;     // the file arrived
    a->load[3] = 4096u;  // with the bytes its read brought
    std::vector<int> frames;
    for (int f = 1; f <= 20; ++f) {
        const size_t before = sample_.callCount();
        Frame();
        if (sample_.callCount() != before) frames.push_back(f);
    }
    ASSERT_EQ(register_.callCount(), 1u);
    EXPECT_EQ(register_.calls()[0], std::make_tuple(GuestAddress{a->soundBuffer}, 4096u)) << "set B, held to its bytes";
    EXPECT_EQ(frames, (std::vector<int>{3, 11, 19})) << "2 frames after the file, then every 8";
    top_.Returns(-1);
    Sounds();
    Frame();
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(a->lastTop, 0);
}

TEST_F(AudioOptionsTest, ADecisionStopsTheMusicAndEndsWhenThePanelHasClosed) {
    GuestPtr<AudioOptionsScreen> a = Open();
    SetListCursor(20, 4);
    screenState = 0x40;
    Frame();
    EXPECT_EQ(a->state, 4);
    EXPECT_EQ(stop_.callCount(), 1u);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{15}));
    SetPanelMode(a->panel, kElementClosed);
    Frames(2);
    ExpectEnded();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 1u);
    EXPECT_EQ(volume_.callCount(), 1u);
}

// ---- the page viewer ----

class PageViewerTest : public SettingScreensRunTest {
protected:
    PageViewerTest() {
        PlaceDescriptor(image::kPageViewerDescriptor, GUEST_ADDRESS_OF(UpdatePageViewer), 0);
        arena_ = GuestPtr<framework::NamedArena>(Alloc(sizeof(framework::NamedArena), 16));
        arena_->base = Alloc(0x4000, 16);
        arena_->capacity = 0x4000;
        arena_->remaining = 0x4000;
        layout_.Returns(arena_);
        size_.Returns(0x1000);
        set_ = GuestPtr<render::TextureSetHolder>(Alloc(12, 4));
        set_->count = 8;
        textures_.Returns(set_);
        Store8(kPageSetByteAddress, 0);
        Store32(0x825A0308, 0);
    }
    GuestPtr<PageViewer> Open() {
        SetUpPageViewer(Spawn().Address(), result_, pad_);
        GuestPtr<PageViewer> v(node_.Address());
        v->load[2] = 1u;
        v->load[3] = 0x1000u;
        Frame();  // the pages are built
        SetPanelMode(v->panel, kElementOpen);
        Frame();
        Sounds();
        return v;
    }
    void Press(uint32_t bits) {
        Store32(pad_ + 4, bits);
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        Store32(pad_ + 4, 0);
    }
    GuestPtr<framework::NamedArena> arena_;
    GuestPtr<render::TextureSetHolder> set_;
    FakeRoutine<GuestPtr<framework::NamedArena>(int32_t)> layout_{&flow::SetupModeMemoryLayout};
    FakeRoutine<uint32_t(int32_t, int32_t)> size_{&framework::GetLoadEntrySize};
    FakeRoutine<decltype(framework::SpawnFileLoadTask)> load_{&framework::SpawnFileLoadTask};
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, int32_t, int32_t)> arrow_{&SetUpPageArrow};
    FakeRoutine<void(int32_t)> mode16_{&progress::RequestModeSixteen};
};

TEST_F(PageViewerTest, TheFileFollowsTheLanguageAndTheSetByte) {
    struct Case {
        int32_t language;
        bool eight;
        int32_t file;
    } cases[] = {{3, false, 587}, {4, false, 588}, {5, false, 590}, {6, false, 589}, {0, false, 586},
                 {3, true, 593},  {4, true, 594},  {5, true, 596},  {6, true, 595},  {9, true, 592}};
    for (const Case& c : cases) EXPECT_EQ(PageFileNumber(c.language, c.eight), c.file);
    Store32(0x825A0308, 5);
    Store8(kPageSetByteAddress, 3);
    SetUpPageViewer(Spawn().Address(), result_, pad_);
    GuestPtr<PageViewer> v(node_.Address());
    EXPECT_EQ(v->fileNumber, 596);
    EXPECT_EQ(v->count, 8);
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(std::get<2>(load_.calls()[0]), 596);
    EXPECT_EQ(std::get<3>(load_.calls()[0]), arena_->base.get());
}

TEST_F(PageViewerTest, PagesTurnWithinTheSetAndOnlyAChangeSounds) {
    GuestPtr<PageViewer> v = Open();
    EXPECT_EQ(v->count, 7);
    EXPECT_EQ(v->shownPage + 1, 1) << "the counter starts at 1 of 7";
    EXPECT_EQ(arrow_.callCount(), 2u);
    Press(0x800);
    EXPECT_TRUE(Sounds().empty()) << "nothing before the first page";
    for (int k = 1; k < 7; ++k) {
        Press(0x400);
        EXPECT_EQ(Sounds(), (std::vector<int32_t>{18})) << k;
    }
    EXPECT_EQ(v->shownPage, 6);
    Press(0x400);
    EXPECT_EQ(v->shownPage, 6) << "the last page stays";
    EXPECT_TRUE(Sounds().empty());
    Press(0x400 | 0x800);
    EXPECT_EQ(v->shownPage, 5) << "0x800 in the same word still turns back";
    EXPECT_NE(v->page, 0u);
}

TEST_F(PageViewerTest, APageTheSetDoesNotHoldIsNotShown) {
    set_->count = 3;
    GuestPtr<PageViewer> v = Open();
    for (int k = 0; k < 4; ++k) Press(0x400);
    EXPECT_EQ(v->shownPage, 4);
    EXPECT_EQ(v->page, 0u) << "page 4 of a 3-page set";
}

TEST_F(PageViewerTest, ClosingEndsAfterThePanelAndAFileTooLargeClosesAtOnce) {
    GuestPtr<PageViewer> v = Open();
    Press(0x4000);
    EXPECT_EQ(v->state, 5);
    SetPanelMode(v->panel, kElementClosed);
    Frames(2);
    ExpectEnded();
    ASSERT_EQ(mode16_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(mode16_.calls()[0]), 6);

    Store32(result_, 0);
    size_.Returns(0x8000);
    SetUpPageViewer(Spawn().Address(), result_, pad_);
    EXPECT_EQ(Load32(result_), 1u) << "the caller is told at once";
    Frames(2);
    EXPECT_FALSE(Live(node_, serial_));
}

}  // namespace
}  // namespace game::frontend

namespace game::frontend {
namespace {

// ---- the calibration screen ----

class CalibrationTest : public SettingScreensRunTest {
protected:
    CalibrationTest() {
        level_ = Alloc(4);
        GuestPtr<ListRecord> r = OptionRecord(kCalibrationSlot);
        r->lastIndex = 4;
        r->index = 2;
        r->defaultIndex = 2;
        r->flags = kListFloatValues;
        values_ = Alloc(20, 4);
        for (uint32_t i = 0; i < 5; ++i) StoreFloat(values_ + 4 * i, 0.5f * static_cast<float>(i));
        r->valueSource = values_;
        r->targetList = Words({level_, 0});
        MoveListCursor(r.Address(), 0);
        g_calibrationImageData = {};
        g_calibrationImageData.displayLevelWord = level_;
        g_calibrationImageData.upperLevel = 1.2f;
        g_calibrationImageData.knobX = 100.0f, g_calibrationImageData.knobY = 200.0f;
        g_calibrationImageData.knobZ = 0.5f, g_calibrationImageData.knobW = 8.0f, g_calibrationImageData.knobH = 12.0f;
        effect_ = Alloc(sizeof(render::ScreenEffectState), 16);
        Store32(framework::kScreenEffectPointerAddress, effect_);
        GuestPtr<framework::TaskNode> n = Spawn();
        n->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        n->wordB = GUEST_ADDRESS_OF(UpdateCalibrationScreen);
        c_ = GuestPtr<CalibrationScreen>(n.Address());
        c_->exit = result_;
        c_->pad = pad_;
        textures_ = Alloc(12);
        c_->textureSet = textures_;
        Frame();  // set-up, then the wait for element A
        EXPECT_EQ(c_->state, 6);
        Frame();
        EXPECT_EQ(c_->state, 6) << "element A is opening";
        Store32(c_->elementA + 24, kElementOpen);
        Frame();  // the wait ends
        Frame();  // objects, then active
        Sounds();
    }
    ~CalibrationTest() override { g_calibrationImageData = {}; }
    void Step(uint32_t step, uint32_t pressed = 0) {
        Store32(pad_ + 12, step);
        Store32(pad_ + 4, pressed);
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        Store32(pad_ + 12, 0);
        Store32(pad_ + 4, 0);
    }
    float Level() const { return GuestPtr<render::ScreenEffectState>(effect_)->clampedA; }
    GuestAddress level_ = 0, values_ = 0, effect_ = 0, textures_ = 0;
    GuestPtr<CalibrationScreen> c_;
};

TEST_F(CalibrationTest, StepsWithinTheListAndSetsTheKnobsArrows) {
    EXPECT_EQ(c_->state, 2);
    ASSERT_NE(c_->knob, 0u);
    // The knob: the fixed-element screen object on element 5, reading the slider value.
    GuestPtr<text::ScreenObject> knob(c_->knob);
    EXPECT_EQ(knob->header.descriptor.Address(), ::game::image::kFixedElementScreenObjectDescriptor);
    EXPECT_EQ(knob->textureSet, textures_);
    EXPECT_EQ(knob->element, 5);
    EXPECT_EQ(knob->parameters, c_.Address() + offsetof(CalibrationScreen, slider));
    EXPECT_EQ(float(knob->entry.base[0]), 100.0f);
    EXPECT_EQ(float(knob->entry.base[1]), 200.0f);
    EXPECT_EQ(float(knob->entry.base[2]), 0.5f);
    EXPECT_EQ(float(knob->entry.widthA), 8.0f);
    EXPECT_EQ(float(knob->entry.heightA), 12.0f);
    Step(0x0400);
    Step(0x0400);
    EXPECT_EQ(OptionRecord(kCalibrationSlot)->index, 4);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{17, 17}));
    Step(0x0400);
    EXPECT_TRUE(Sounds().empty()) << "at the last index nothing moves and nothing sounds";
    EXPECT_EQ(Load32(c_->knob + 200), 1u) << "the up arrow is clear";
    Step(0x0400 | 0x0800);
    EXPECT_EQ(OptionRecord(kCalibrationSlot)->index, 3) << "up (refused), then down";
    EXPECT_EQ(Load32(c_->knob + 200), 3u);
}

TEST_F(CalibrationTest, TheLevelIsClampedAndTheSliderIsNot) {
    Step(0x0400);
    Step(0x0400);  // value 2.0
    EXPECT_EQ(Level(), 1.2f);
    EXPECT_EQ(c_->slider, 1.0f);
    Step(0x0800);  // 1.5
    EXPECT_EQ(Level(), 1.2f);
    EXPECT_EQ(c_->slider, 0.75f);
    StoreFloat(values_ + 16, 0.0f);  // a 0 entry at the last index
    Step(0);
    EXPECT_EQ(c_->slider, 0.0f);
}

TEST_F(CalibrationTest, TheDefaultSoundsAndChangingBackMarksNothing) {
    Step(0, 0x8000);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{18})) << "also when the value already is the default";
    Step(0x0400);
    Step(0x0800);
    Step(0, 0x0040);
    EXPECT_EQ(c_->state, 6);
    Store32(c_->elementA + 24, kElementClosed);
    Frames(3);
    ExpectEnded();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 0u);
}

TEST_F(CalibrationTest, LeavingWithAChangedLevelMarksIt) {
    Step(0x0800);
    Step(0, 0x4000);
    Store32(c_->elementA + 24, kElementClosed);
    Frames(3);
    ExpectEnded();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 1u);
}

// ---- small screen elements ----

TEST_F(SettingScreensRunTest, SmallElements) {
    FakeRoutine<void(GuestPtr<framework::Float4>, float, float, uint32_t, uint32_t)> rect{&render::DrawScreenRectXY};
    GuestPtr<RectElement> e(Alloc(sizeof(RectElement), 16));
    GuestAddress owner = Alloc(16, 16);
    StoreFloat(owner, 10.0f);
    e->offset[0] = 1.0f;
    e->owner = owner;
    e->width = 5.0f;
    e->colour[0] = 0x11;
    e->colour[3] = 200;
    e->fade = Alloc(4);
    StoreFloat(e->fade, 0.5f);
    DrawRectElement(e.Address());
    ASSERT_EQ(rect.callCount(), 1u);
    EXPECT_EQ(std::get<3>(rect.calls()[0]), 0x11000064u) << "alpha 200 at fade 0.5: 100";
    EXPECT_EQ(std::get<0>(rect.calls()[0])->x, 11.0f);

    FakeRoutine<GuestPtr<framework::NamedArena>(int32_t)> layout{&flow::SetupModeMemoryLayout};
    GuestAddress screen = Alloc(sizeof(HeadingTask), 16);
    EndScreenReleaseTextures(screen);
    ASSERT_EQ(layout.callCount(), 1u) << "memory mode 2 also without textures";
    EXPECT_EQ(std::get<0>(layout.calls()[0]), 2);

    FakeRoutine<decltype(framework::SpawnTask)> exhausted{&framework::SpawnTask};
    EXPECT_EQ(SpawnBarElement(root_.Address(), 3, owner, 2), 0u) << "an exhausted pool: nothing";
}

TEST_F(SettingScreensRunTest, TheSpriteElementAndThePanelDestructor) {
    g_smallElementImageData.orientation2 = 0.25f;
    g_smallElementImageData.orientation3 = 0.75f;
    g_smallElementImageData.spriteW = 32.0f;
    g_smallElementImageData.spriteH = 24.0f;
    FakeRoutine<decltype(WriteSpriteRow)> row{&WriteSpriteRow};
    const GuestAddress position = Alloc(16, 16);
    StoreFloat(position, 1.0f);
    StoreFloat(position + 4, 2.0f);
    StoreFloat(position + 8, 3.0f);
    struct Case {
        GuestAddress set, position;
        int32_t orientation;
        float angle;
        float x, y, z;
    } cases[] = {
        {0x20F00000, position, 0, 0.0f, 1.0f, 2.0f, 3.0f},
        {0x20F00000, position, 1, 0.5f, 1.0f, 2.0f, 3.0f},
        {0, position, 2, 0.25f, 1.0f, 2.0f, 3.0f},
        {0x20F00000, 0, 7, 0.75f, 0.0f, 0.0f, 0.0f},  // orientation 3 of four; no position: the origin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const GuestAddress node = Alloc(0x140, 16);
        Store32(node + 100, 0xAAAAAAAA);
        Store8(node + 104, 0xAA);
        const size_t n = row.callCount();
        CallGuest<void>(GUEST_ADDRESS_OF(InitSpriteElement), node, c.set, c.position, c.orientation, int32_t{6},
                        uint32_t{0x80402010});
        EXPECT_EQ(Load32(node), framework::kGenericTaskDescriptorAddress);
        EXPECT_EQ(Load8(node + 80), 1u);
        EXPECT_EQ(Load8(node + 88), 1u);
        EXPECT_EQ(Load8(node + 89), 0u);
        EXPECT_EQ(Load8(node + 90), 1u);
        EXPECT_EQ(Load32(node + 92), node + 112) << "its own sprite entry";
        EXPECT_EQ(Load32(node + 96), 0u);
        EXPECT_EQ(Load32(node + 100), c.set != 0 ? c.set : 0xAAAAAAAAu) << "set and index only with a set";
        EXPECT_EQ(Load8(node + 104), c.set != 0 ? 6u : 0xAAu);
        EXPECT_EQ(Load8(node + 105), 1u);
        EXPECT_EQ(Load8(node + 106), 0u);
        EXPECT_EQ(Load8(node + 107), 0u);
        EXPECT_EQ(Load8(node + 109), 0u);
        EXPECT_FLOAT_EQ(LoadFloat(node + 112 + 60), c.angle);
        ASSERT_EQ(row.callCount(), n + 1);
        const auto call = row.calls()[n];
        EXPECT_EQ(std::get<0>(call), node);
        EXPECT_EQ(std::get<1>(call), 0);
        EXPECT_FLOAT_EQ(std::get<2>(call), c.x);
        EXPECT_FLOAT_EQ(std::get<3>(call), c.y);
        EXPECT_FLOAT_EQ(std::get<4>(call), c.z);
        EXPECT_FLOAT_EQ(std::get<5>(call), 32.0f);
        EXPECT_FLOAT_EQ(std::get<6>(call), 24.0f);
        EXPECT_EQ(std::get<7>(call), 0x80402010u);
    }

    // The panel objects' destructor: the base class word, freed only with bit 0.
    g_smallElementImageData.panelBaseClass = 0x82001230;
    FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        const GuestAddress object = Alloc(32, 16);
        Store32(object, 0x82009990);
        Store32(object + 4, 0x55);
        const size_t freed = free.callCount();
        EXPECT_EQ(CallGuest<GuestAddress>(GUEST_ADDRESS_OF(DestroyPanelObject), object, flags), object);
        EXPECT_EQ(Load32(object), 0x82001230u);
        EXPECT_EQ(Load32(object + 4), 0x55u);
        EXPECT_EQ(free.callCount() - freed, flags & 1u) << flags;
    }
    g_smallElementImageData = {};
}

}  // namespace
}  // namespace game::frontend

namespace game::frontend {
namespace {

// Steady frames of the calibration screen and the page viewer allocate
// nothing on the host (the screen-list queries they make are the real ones).
TEST_F(CalibrationTest, SixHundredFramesAllocateNothing) {
    for (int n = 0; n < 20; ++n) Step(n % 2 ? 0x0400 : 0x0800);
    Sounds();
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 600; ++n) Step(0);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(c_->state, 2);
}

TEST_F(PageViewerTest, SixHundredFramesAllocateNothing) {
    GuestPtr<PageViewer> v = Open();
    for (int n = 0; n < 20; ++n) Frame();
    Sounds();
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 600; ++n) {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
    }
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(v->state, 1);
}

}  // namespace
}  // namespace game::frontend
