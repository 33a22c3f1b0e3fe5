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
        {"backtick", SDLK_BACKQUOTE},
        {"PAGEUP", SDLK_PAGEUP},
        {"f3", SDLK_F3},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(zuk::ui::KeyCodeFromName(name), code) << name;
}

// A bind takes its key name in any letter case and keeps it in the name's own spelling.
TEST(KeyBindsTest, KeyNamesInAnyLetterCase) {
    ASSERT_TRUE(zuk::ui::RegisterBind("bind_test_case", "F11", "Test bind", [] {}));
    const std::pair<const char*, const char*> cases[] = {
        {"insERT", "Insert"}, {"pageDOWN", "PageDown"}, {"f2", "F2"}, {"F12", "F12"}, {"y", "Y"}, {"7", "7"},
    };
    for (const auto& [given, kept] : cases) {
        std::string message;
        EXPECT_EQ(zuk::cvar::SetFlag("bind_test_case", given, zuk::cvar::Source::kCommandLine, &message),
                  zuk::cvar::SetResult::kOk)
            << given << ": " << message;
        EXPECT_EQ(zuk::cvar::GetFlagText("bind_test_case"), kept);
    }
    zuk::ui::UnregisterBind("bind_test_case");
    zuk::cvar::UnregisterFlag("bind_test_case");
}

// A key the keyboard pad uses can be bound, with a warning: a press then works both.
TEST(KeyBindsTest, AKeyOfTheKeyboardPadIsTakenWithAWarning) {
    ASSERT_TRUE(zuk::ui::RegisterBind("bind_test_pad", "F11", "Test bind", [] {}));
    const std::pair<const char*, std::string> cases[] = {
        {"z",
         "Flag --bind_test_pad (command line): Z is also the keyboard pad's A button for player 1: a press in "
         "play works both (--input_keyboard_player1=false frees the key)"},
        {"Enter",
         "Flag --bind_test_pad (command line): Enter is also the keyboard pad's start button for player 1: "
         "a press in play works both (--input_keyboard_player1=false frees the key)"},
        {"1",
         "Flag --bind_test_pad (command line): 1 is also the keyboard pad's left trigger for player 1: a press "
         "in play works both (--input_keyboard_player1=false frees the key)"},
        {"F2", ""},
        {"B", ""},
    };
    for (const auto& [key, warning] : cases) {
        std::string message;
        EXPECT_EQ(zuk::cvar::SetFlag("bind_test_pad", key, zuk::cvar::Source::kCommandLine, &message),
                  zuk::cvar::SetResult::kOk);
        EXPECT_EQ(message, warning) << key;
    }
    zuk::ui::UnregisterBind("bind_test_pad");
    zuk::cvar::UnregisterFlag("bind_test_pad");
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

TEST(KeyBindsTest, ABadKeyNameIsToldWithTheValidNames) {
    ASSERT_TRUE(zuk::ui::RegisterBind("bind_test_names", "F11", "Test bind", [] {}));
    for (const char* bad : {"Ctrl", "F13", "", "back tick"}) {
        std::string message;
        EXPECT_EQ(zuk::cvar::SetFlag("bind_test_names", bad, zuk::cvar::Source::kCommandLine, &message),
                  zuk::cvar::SetResult::kInvalidValue);
        EXPECT_EQ(message, "Invalid value '" + std::string(bad) +
                               "' for flag --bind_test_names (command line): expected a key name: F1 to F12, A to "
                               "Z, 0 to 9, Backtick, Escape, Tab, Space, Enter, Insert, Delete, Home, End, PageUp, "
                               "PageDown, Pause");
    }
    EXPECT_EQ(zuk::cvar::GetFlagText("bind_test_names"), "F11");
    zuk::ui::UnregisterBind("bind_test_names");
    zuk::cvar::UnregisterFlag("bind_test_names");
}

// Two binds on one key would leave one of them out of reach: the second is refused, from
// every source, and keeps its key.
TEST(KeyBindsTest, AKeyAnotherBindHasIsRefused) {
    int first_runs = 0;
    int second_runs = 0;
    ASSERT_TRUE(zuk::ui::RegisterBind("bind_test_first", "F9", "First", [&] { ++first_runs; }));
    ASSERT_TRUE(zuk::ui::RegisterBind("bind_test_second", "F10", "Second", [&] { ++second_runs; }));
    const std::string refusal =
        "Value 'F9' for flag --bind_test_second (command line) refused: F9 is already the key of "
        "--bind_test_first; it stays 'F10'";
    auto parsed = zuk::cvar::ParseCommandLine({"program", "--bind_test_second=F9"});
    EXPECT_EQ(parsed.errors, std::vector<std::string>{refusal});
    std::string message;
    EXPECT_EQ(zuk::cvar::SetFlag("bind_test_second", "F9", zuk::cvar::Source::kRuntime, &message),
              zuk::cvar::SetResult::kInvalidValue);
    EXPECT_NE(message.find("is already the key of --bind_test_first"), std::string::npos) << message;
    auto loaded = zuk::cvar::LoadConfigFromString("[Keys]\nbind_test_second = \"F9\"\n", "test.toml");
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_NE(loaded.errors[0].find("refused: F9 is already the key of --bind_test_first"), std::string::npos);
    EXPECT_EQ(zuk::cvar::GetFlagText("bind_test_second"), "F10");

    for (int32_t key : {SDLK_F9, SDLK_F10}) {
        zuk::ui::KeyEvent event{key};
        zuk::ui::ProcessKeyEvent(event);
    }
    EXPECT_EQ(first_runs, 1);
    EXPECT_EQ(second_runs, 1);

    // A bind may keep its own key, and take one that was freed.
    EXPECT_EQ(zuk::cvar::SetFlag("bind_test_first", "F9"), zuk::cvar::SetResult::kOk);
    EXPECT_EQ(zuk::cvar::SetFlag("bind_test_first", "F8"), zuk::cvar::SetResult::kOk);
    EXPECT_EQ(zuk::cvar::SetFlag("bind_test_second", "F9"), zuk::cvar::SetResult::kOk);
    // A bind whose flag is gone no longer holds its key.
    zuk::ui::UnregisterBind("bind_test_first");
    zuk::cvar::UnregisterFlag("bind_test_first");
    EXPECT_EQ(zuk::cvar::SetFlag("bind_test_second", "F8"), zuk::cvar::SetResult::kOk);
    zuk::ui::UnregisterBind("bind_test_second");
    zuk::cvar::UnregisterFlag("bind_test_second");
}

}  // namespace
