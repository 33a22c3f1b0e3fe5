// The text pop-up through the task runner, the match messages and the timed
// notice.
#include <cstring>
#include <string>
#include <vector>

#include "../element_fixture.h"
#include "game/framework/math/math_angle.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/text_popup.h"
#include "../popup_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class TextPopupTest : public game::text::testing::PopupTest {};

TEST_F(TextPopupTest, SetUpStoresTheFieldsAndSetsTheDrawByte) {
    GuestPtr<TaskNode> node = LooseNode();
    GuestAddress text = PlaceString("HELLO");
    SetUpTextPopup(node, 10, text, watched_, 11.0f, 22.0f, 3.0f, 4.0f, 0.125f, 0.5f);
    const TextPopup& p = *TextPopupOf(node);
    EXPECT_EQ(std::string(p.text), "<HELLO>") << "formatted through the set-up format";
    EXPECT_EQ(static_cast<int32_t>(p.style), 10);
    EXPECT_EQ(uint32_t(p.watched), watched_);
    EXPECT_EQ(float(p.x), 11.0f);
    EXPECT_EQ(float(p.growY), 4.0f);
    EXPECT_EQ(float(p.driftSpeed), 0.125f);
    EXPECT_EQ(float(p.popHeight), 0.5f);
    EXPECT_EQ(node->hookEnabled, 1);
    EXPECT_EQ(Load32(node->descriptor.Address() + 4), GUEST_ADDRESS_OF(UpdateTextPopup));
    EXPECT_EQ(Load32(node->descriptor.Address() + 12), GUEST_ADDRESS_OF(DrawTextPopup));
}

// Mended: a text longer than the field was written past it; it is cut to
// 127 characters and terminated.
TEST_F(TextPopupTest, ALongTextIsCutToTheField) {
    GuestPtr<TaskNode> node = LooseNode();
    const GuestAddress guard = node.Address() + framework::kTaskWorkOffset + offsetof(TextPopup, watched);
    GuestAddress text = PlaceString(std::string(300, 'x'));
    SetUpTextPopup(node, 8, text, watched_, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(std::strlen(TextPopupOf(node)->text), 127u);
    EXPECT_EQ(Load32(guard), watched_) << "the field after the text is intact";
}

TEST_F(TextPopupTest, APositiveIntFromTheStartPopsInSettlesClosesAndEnds) {
    SetWatched(1);
    GuestPtr<TaskNode> node = Spawn();
    // dt 1, R1 0.25, R2 0.5: appear 1 on the 4th update, settle above 0 then,
    // close 0.25 .. 1.0 on updates 4..7, the end on the 8th.
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_EQ(float(TextPopupOf(node)->close), 1.0f);
    EXPECT_EQ(LiveTasks(), 1);
    Frame();
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(TextPopupTest, AZeroIntStaysAndTheDriftStopsAtItsLimit) {
    GuestPtr<TaskNode> node = Spawn();
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(LiveTasks(), 1);
    EXPECT_EQ(float(TextPopupOf(node)->drift), g_textPopupImageData.driftLimit);
    EXPECT_EQ(float(TextPopupOf(node)->close), 0.0f);
}

TEST_F(TextPopupTest, TheLooksCrossFadeAndGrowFromOnePoint) {
    GuestPtr<TaskNode> node = Spawn(3.0f, 5.0f);
    const TextPopupImageData& k = g_textPopupImageData;
    struct Case {
        int frames;    // updates before the draw
        size_t texts;  // text prints in the draw
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {5, 1}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        while (run < c.frames) {
            UpdateTextPopup(node);
            ++run;
        }
        ClearPrints();
        DrawTextPopup(node);
        ASSERT_EQ(texts_.size(), c.texts);
        const TextPopup& p = *TextPopupOf(node);
        const float g =
            k.growth * (0.5f * (1.0f + framework::AngleSin(p.close * k.angleScale + k.angleOffset)) + p.drift);
        if (p.settle < 1.0f) {
            EXPECT_EQ(texts_[0].x, 100.0f);
            EXPECT_EQ(controls_[1].format, std::string("LOOK"));
            EXPECT_FLOAT_EQ(static_cast<float>(controls_[1].a), p.appear * (1.0f - p.settle));
        }
        if (p.settle > 0.0f) {
            EXPECT_EQ(texts_.back().x, 100.0f + 3.0f * g);
            EXPECT_EQ(texts_.back().y, 200.0f + 5.0f * g);
            EXPECT_EQ(controls_.back().format, std::string("STAY"));
            EXPECT_FLOAT_EQ(static_cast<float>(controls_.back().a), p.settle);
            EXPECT_FLOAT_EQ(static_cast<float>(controls_.back().b), 1.0f + g);
        }
        EXPECT_EQ(controls_[0].format, std::string("OPEN"));
        EXPECT_EQ(static_cast<int32_t>(controls_[0].a0), 8);
        EXPECT_EQ(texts_[0].text, "<LINE>");
    }
    SetWatched(5);
    ClearPrints();
    DrawTextPopup(node);
    ASSERT_EQ(texts_.size(), 1u) << "closing: the closing look only";
    EXPECT_EQ(controls_.back().format, std::string("LOOK"));
}

TEST_F(TextPopupTest, APopUpEndsWithItsOwner) {
    GuestPtr<TaskNode> owner = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    GuestAddress text = PlaceString("LINE");
    SpawnTextPopup(owner, 0, 8, text, owner.Address() + framework::kTaskWorkOffset, 0, 0, 0, 0, 0, 0);
    Frame();
    EXPECT_EQ(LiveTasks(), 2);
    owner->command = uint16_t{framework::kTaskCommandEnd};
    Frame();
    EXPECT_EQ(LiveTasks(), 0);
}

// ---- match messages --------------------------------------------------------

class MatchMessageTest : public game::text::testing::PopupTest {
protected:
    MatchMessageTest() {
        MatchMessageImageData& k = g_matchMessageImageData;
        k.formats[0] = PlaceString("FIRST%d");
        k.formats[1] = PlaceString("SECOND%d");
        k.formats[2] = PlaceString("THIRD%d");
        k.formats[3] = PlaceString("FOURTH%d");
        k.x = 640.5f;
        k.y = 301.0f;
        k.growY = 7.0f;
        k.driftSpeed = 0.0625f;
        k.noticeText = PlaceString("NOTICE");
        k.noticeX = 12.5f;
        k.noticeY = 561.0f;
        k.noticeShowDelay = 2.5f;
        k.noticeCloseDelay = 5.5f;
        category3_.Invokes([this](int32_t id, int32_t delay) {
            sounds_.push_back(id * 1000 + delay);
            return 0;
        });
        number_.Invokes([this](int32_t n, int32_t delay) {
            numbers_.push_back(n * 1000 + delay);
            return 0;
        });
    }
    ~MatchMessageTest() override { g_matchMessageImageData = MatchMessageImageData{}; }

    std::vector<int32_t> sounds_, numbers_;
    FakeRoutine<decltype(sound::PlayCategory3Sound)> category3_{&sound::PlayCategory3Sound};
    FakeRoutine<decltype(sound::PlayNumberSound)> number_{&sound::PlayNumberSound};
    FakeRoutine<decltype(framework::GetGameStateField)> flag_{&framework::GetGameStateField};
    FakeRoutine<decltype(framework::IsFinalMatchReached)> final_{&framework::IsFinalMatchReached};
};

TEST_F(MatchMessageTest, TheCodeTheFormatAndTheSounds) {
    struct Case {
        uint32_t flag;
        int32_t final, number, mode;
        const char* text;
        std::vector<int32_t> sounds, numbers;
    } cases[] = {
        {1, 1, 5, 1, "<FIRST-1>", {13000, 14080}, {}},    {0, 1, 5, 7, "<SECOND-2>", {12000, 14080}, {}},
        {0, 0, 5, 1, "<FOURTH5>", {0, 14080}, {5036}},    {0, 0, 120, 1, "<FOURTH99>", {0, 14080}, {120036}},
        {0, 0, 98, 1, "<FOURTH98>", {0, 14080}, {98036}}, {0, 0, 6, 7, "<THIRD6>", {0, 14080}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sounds_.clear();
        numbers_.clear();
        flag_.Returns(c.flag);
        final_.Returns(c.final);
        flow::GetGameState()->short22 = static_cast<int16_t>(c.number);
        flow::GetGameState()->gameMode = static_cast<int16_t>(c.mode);
        framework::Scheduler()->current = nullptr;  // called outside the runner: a top-level task
        ShowMatchMessage();
        EXPECT_EQ(sounds_, c.sounds);
        EXPECT_EQ(numbers_, c.numbers);
        ASSERT_EQ(LiveTasks(), 1);
        Frame();
        ASSERT_EQ(LiveTasks(), 2) << "the message and its pop-up";
        GuestPtr<TaskNode> message = FindTask(GUEST_ADDRESS_OF(StartResultMessage), 0);
        GuestPtr<TaskNode> popup = FindTask(GUEST_ADDRESS_OF(UpdateTextPopup), 1);
        ASSERT_TRUE(message && popup);
        EXPECT_EQ(std::string(TextPopupOf(popup)->text), c.text);
        EXPECT_EQ(popup->parent.Address(), message.Address());
        EXPECT_EQ(uint32_t(TextPopupOf(popup)->watched), message.Address() + framework::kTaskWorkOffset);
        EXPECT_EQ(static_cast<int32_t>(TextPopupOf(popup)->style), 8);
        EXPECT_EQ(float(TextPopupOf(popup)->x), 640.5f);
        EXPECT_EQ(float(TextPopupOf(popup)->growX), 0.0f);
        EXPECT_EQ(float(TextPopupOf(popup)->growY), 7.0f);
        EXPECT_EQ(message->command, framework::kTaskCommandEndWhenChildless);
        for (int i = 0; i < 50; ++i) Frame();
        EXPECT_EQ(LiveTasks(), 2) << "nothing closes the pop-up from here";
        popup->command = uint16_t{framework::kTaskCommandEnd};
        Frame();
        Frame();
        EXPECT_EQ(LiveTasks(), 0) << "the message ends once its pop-up is gone";
    }
}

TEST_F(MatchMessageTest, AnExhaustedPoolStillPlaysTheSounds) {
    framework::Scheduler()->current = nullptr;
    while (framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0)) {}
    ShowMatchMessage();
    EXPECT_EQ(sounds_, (std::vector<int32_t>{0, 14080}));
}

TEST_F(MatchMessageTest, TheTimedNoticeShowsAfterItsFirstDelayAndClosesAfterTheSecond) {
    struct Case {
        float show, close;
    } cases[] = {{2.5f, 5.5f}, {5.5f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        g_matchMessageImageData.noticeShowDelay = c.show;
        g_matchMessageImageData.noticeCloseDelay = c.close;
        GuestPtr<TaskNode> notice = framework::SpawnTask(nullptr, 0, 0, 0, 0, GUEST_ADDRESS_OF(UpdateTimedNotice), 0);
        notice->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        int shownAt = 0, closedAt = 0;
        for (int f = 1; f <= 40; ++f) {
            input::PadTime()->frameFlags[2] = 0;
            Frame();
            EXPECT_EQ(input::PadTime()->frameFlags[2], 1) << "raised every frame";
            if (!shownAt && TimedNoticeOf(notice)->shown) shownAt = f;
            if (!closedAt && TimedNoticeOf(notice)->watched == 1) closedAt = f;
        }
        EXPECT_EQ(shownAt, static_cast<int>(c.show) + 1) << "the first frame past the delay";
        EXPECT_EQ(closedAt, static_cast<int>(c.close) + 1);
        EXPECT_EQ(LiveTasks(), 1) << "the pop-up closed and ended; the notice runs on";
        notice->command = uint16_t{framework::kTaskCommandEnd};
        Frame();
    }
}

}  // namespace
