// The system services behind saves: message boxes answered by the player
// through the overlay dialog, scripted or cancelled when nobody is there.
#include <gtest/gtest.h>

#include "standins/xapi/content.h"
#include "standins/xapi/notify.h"
#include "support/guest_fixture.h"
#include "zuk/ui/dialogs.h"

namespace {

using guest::GuestAddress;

class SystemServicesTest : public guest::testing::GuestTest {
protected:
    SystemServicesTest() { xapi::ResetSystemServices(); }
    ~SystemServicesTest() override { xapi::ResetSystemServices(); }

    GuestAddress Wide(const char16_t* text) {
        size_t n = std::char_traits<char16_t>::length(text);
        GuestAddress at = Alloc(static_cast<uint32_t>(2 * (n + 1)));
        for (size_t i = 0; i <= n; ++i) guest::Store16(at + 2 * static_cast<uint32_t>(i), text[i]);
        return at;
    }
    uint32_t Show() {
        GuestAddress buttons = Alloc(8);
        guest::Store32(buttons, Wide(u"Yes"));
        guest::Store32(buttons + 4, Wide(u"No"));
        return xapi::ShowMessageBox(255, Wide(u"Title"), Wide(u"Overwrite?"), 2, buttons, 0, 2, button_, overlapped_);
    }
    GuestAddress button_ = Alloc(4);
    GuestAddress overlapped_ = Alloc(28);
};

TEST_F(SystemServicesTest, UnattendedBoxesAreCancelled) {
    EXPECT_EQ(Show(), xapi::kErrorIoPending);
    EXPECT_EQ(xapi::GetOverlappedResultXam(overlapped_, 0, 1), xapi::kErrorCancelled);
    ASSERT_EQ(xapi::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(xapi::ShownMessageBoxes()[0].text, u"Overwrite?");
    EXPECT_EQ(xapi::ShownMessageBoxes()[0].buttons.size(), 2u);
}

TEST_F(SystemServicesTest, ThePlayersAnswerThroughTheOverlayDialog) {
    zuk::ui::SystemMessageBoxDialog dialog(nullptr);
    std::vector<std::string> shown;
    xapi::SetMessageBoxPresenter([&](const xapi::MessageBoxShown& box) {
        shown.push_back(std::string(box.title.begin(), box.title.end()));
        dialog.Show("Title", "Overwrite?", {"Yes", "No"}, [](int b) { xapi::AnswerMessageBox(b); });
    });
    Show();
    EXPECT_TRUE(dialog.showing());
    EXPECT_EQ(guest::Load32(overlapped_), xapi::kErrorIoPending);  // waits for the player
    EXPECT_EQ(xapi::GetOverlappedResultXam(overlapped_, 0, 1), xapi::kErrorIoIncomplete);
    EXPECT_EQ(Show(), xapi::kErrorBusy);  // one box at a time
    dialog.Press(1);
    EXPECT_FALSE(dialog.showing());
    EXPECT_EQ(xapi::GetOverlappedResultXam(overlapped_, 0, 1), 0u);
    EXPECT_EQ(guest::Load32(button_), 1u);
    // Closing the dialog cancels the box.
    Show();
    dialog.Press(-1);
    EXPECT_EQ(xapi::GetOverlappedResultXam(overlapped_, 0, 1), xapi::kErrorCancelled);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(SystemServicesTest, ScriptedAnswersComeFirst) {
    xapi::ScriptMessageBoxAnswers({1, static_cast<int32_t>(xapi::kErrorCancelled)});
    Show();
    EXPECT_EQ(xapi::GetOverlappedResultXam(overlapped_, 0, 1), 0u);
    EXPECT_EQ(guest::Load32(button_), 1u);
    Show();
    EXPECT_EQ(xapi::GetOverlappedResultXam(overlapped_, 0, 1), xapi::kErrorCancelled);
}

}  // namespace

namespace {

TEST_F(SystemServicesTest, TheAchievementsShowInTheHostsOverlayInsideTheSystemUi) {
    xapi::Handle listener = xapi::CreateNotificationListener(~0ull);
    std::vector<uint32_t> asked;
    xapi::SetAchievementsUiHook([&](uint32_t user) { asked.push_back(user); });
    EXPECT_EQ(xapi::ShowAchievementsUI(2), 0u);
    EXPECT_EQ(xapi::ShowAchievementsUI(4), xapi::kErrorNoSuchUser);
    xapi::SetAchievementsUiHook(nullptr);
    EXPECT_EQ(xapi::ShowAchievementsUI(0), 0u) << "without an overlay the request still succeeds";
    EXPECT_EQ(asked, std::vector<uint32_t>{2});

    GuestAddress id = Alloc(4), parameter = Alloc(4);
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    while (xapi::XNotifyGetNext(listener, 0, id, parameter) != 0)
        seen.emplace_back(guest::Load32(id), guest::Load32(parameter));
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{9, 1}, {9, 0}, {9, 1}, {9, 0}};
    EXPECT_EQ(seen, expected) << "the system UI opens and closes around each shown list";
    xapi::CloseHandleAlias(listener);
}

}  // namespace
