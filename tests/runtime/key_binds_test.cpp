#include <SDL.h>
#include <gtest/gtest.h>

#include "zuk/cvar.h"
#include "zuk/ui/key_binds.h"

namespace {

TEST(KeyBindsTest, KeyNames) {
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"Backtick", SDLK_BACKQUOTE},
        {"F1", SDLK_F1},
        {"F3", SDLK_F3},
        {"F12", SDLK_F12},
        {"A", SDLK_a},
        {"z", SDLK_z},
        {"7", SDLK_7},
        {"Escape", SDLK_ESCAPE},
        {"F0", std::nullopt},
        {"F13", std::nullopt},
        {"F1x", std::nullopt},
        {"", std::nullopt},
        {"Ctrl", std::nullopt},
        {"backtick", std::nullopt},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(zuk::ui::KeyCodeFromName(name), code) << name;
}

TEST(KeyBindsTest, BindsRunOnFreshKeyDownsOfTheirKey) {
    int runs = 0;
    ASSERT_TRUE(zuk::ui::RegisterBind("bind_test_key", "F9", "Test bind", [&] { ++runs; }));
    EXPECT_FALSE(zuk::ui::RegisterBind("bind_test_key", "F9", "Test bind", [] {}));  // already bound
    EXPECT_EQ(zuk::cvar::GetFlagText("bind_test_key"), "F9");

    zuk::ui::KeyEvent press;
    press.key_code = SDLK_F9;
    zuk::ui::ProcessKeyEvent(press);
    EXPECT_TRUE(press.handled);
    zuk::ui::KeyEvent repeat = zuk::ui::KeyEvent{SDLK_F9, 1};
    zuk::ui::ProcessKeyEvent(repeat);
    zuk::ui::KeyEvent release = zuk::ui::KeyEvent{SDLK_F9, 0, false};
    zuk::ui::ProcessKeyEvent(release);
    zuk::ui::KeyEvent other = zuk::ui::KeyEvent{SDLK_F8};
    zuk::ui::ProcessKeyEvent(other);
    EXPECT_FALSE(other.handled);
    EXPECT_EQ(runs, 1);

    // Moving the bind's key takes effect at once.
    ASSERT_EQ(zuk::cvar::SetFlag("bind_test_key", "F8"), zuk::cvar::SetResult::kOk);
    zuk::ui::ProcessKeyEvent(other);
    EXPECT_EQ(runs, 2);

    zuk::ui::UnregisterBind("bind_test_key");
    zuk::ui::KeyEvent after = zuk::ui::KeyEvent{SDLK_F8};
    zuk::ui::ProcessKeyEvent(after);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(zuk::ui::IsBindRegistered("bind_test_key"));
    zuk::cvar::UnregisterFlag("bind_test_key");
}

}  // namespace
