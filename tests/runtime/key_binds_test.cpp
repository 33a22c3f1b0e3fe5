#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/input/keyboard_pads.h"
#include "zuk/cvar.h"
#include "zuk/ui/key_binds.h"

namespace {

const std::string kKeyNames =
    "expected a key name: F1 to F12, A to Z, 0 to 9, Backtick, Escape, Tab, Space, Enter, Backspace, Insert, Delete, "
    "Home, End, PageUp, PageDown, Pause, Up, Down, Left, Right, Keypad0 to Keypad9, KeypadEnter, KeypadPlus, "
    "KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod, Minus, Equals, LeftBracket, RightBracket, Backslash, "
    "Semicolon, Apostrophe, Comma, Period, Slash, LeftShift, RightShift, LeftCtrl, RightCtrl";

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
        {"Up", SDLK_UP},
        {"keypad7", SDLK_KP_7},
        {"Keypad0", SDLK_KP_0},
        {"KeypadEnter", SDLK_KP_ENTER},
        {"Keypad", std::nullopt},
        {"Keypad10", std::nullopt},
        {"LeftCtrl", SDLK_LCTRL},
        {"Alt", std::nullopt},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(zuk::ui::KeyCodeFromName(name), code) << name;
    // The keys' places, which the keyboard pads read: the digits and the keypad's digits run 1 to
    // 9, then 0.
    const std::pair<const char*, int32_t> places[] = {
        {"A", SDL_SCANCODE_A},       {"1", SDL_SCANCODE_1},          {"0", SDL_SCANCODE_0},
        {"9", SDL_SCANCODE_9},       {"Keypad1", SDL_SCANCODE_KP_1}, {"Keypad0", SDL_SCANCODE_KP_0},
        {"F12", SDL_SCANCODE_F12},   {"Enter", SDL_SCANCODE_RETURN}, {"Apostrophe", SDL_SCANCODE_APOSTROPHE},
        {"Left", SDL_SCANCODE_LEFT},
    };
    for (const auto& [name, place] : places) EXPECT_EQ(zuk::ui::FindKey(name)->scancode, place) << name;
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
        EXPECT_EQ(message,
                  "Invalid value '" + std::string(bad) + "' for flag --bind_test_names (command line): " + kKeyNames);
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

// The keyboard plays two pads: pad 1 on the arrows and the keys around Z X C V, pad 2 on the
// numeric keypad. Each control of each pad is a flag that moves it to another key at once, by
// the rules the overlays' binds follow.
TEST(PadKeysTest, TheSecondPadHasTheKeypadAndEveryKeyCanBeMoved) {
    using zuk::input::PadControls;
    zuk::cvar::ResetAllToDefaults();
    // The defaults: every control of both pads, as the README's table lists them.
    const std::vector<std::pair<std::string, std::string>> defaults = {
        {"pad1_up", "Up"},
        {"pad1_down", "Down"},
        {"pad1_left", "Left"},
        {"pad1_right", "Right"},
        {"pad1_a", "Z"},
        {"pad1_b", "X"},
        {"pad1_x", "C"},
        {"pad1_y", "V"},
        {"pad1_left_shoulder", "Q"},
        {"pad1_right_shoulder", "E"},
        {"pad1_left_trigger", "1"},
        {"pad1_right_trigger", "3"},
        {"pad1_stick_left", "J"},
        {"pad1_stick_right", "L"},
        {"pad1_stick_up", "I"},
        {"pad1_stick_down", "K"},
        {"pad1_start", "Enter"},
        {"pad1_back", "Backspace"},
        {"pad2_up", "Keypad8"},
        {"pad2_down", "Keypad5"},
        {"pad2_left", "Keypad4"},
        {"pad2_right", "Keypad6"},
        {"pad2_a", "Keypad1"},
        {"pad2_b", "Keypad2"},
        {"pad2_x", "Keypad3"},
        {"pad2_y", "Keypad0"},
        {"pad2_left_shoulder", "Keypad7"},
        {"pad2_right_shoulder", "Keypad9"},
        {"pad2_left_trigger", "KeypadDivide"},
        {"pad2_right_trigger", "KeypadMultiply"},
        {"pad2_stick_left", "None"},
        {"pad2_stick_right", "None"},
        {"pad2_stick_up", "None"},
        {"pad2_stick_down", "None"},
        {"pad2_start", "KeypadEnter"},
        {"pad2_back", "KeypadMinus"},
    };
    ASSERT_EQ(defaults.size(), 2 * PadControls().size());
    for (const auto& [flag, key] : defaults) {
        EXPECT_EQ(zuk::cvar::GetFlagText(flag), key) << flag;
        const auto named = zuk::ui::FindKey(key);
        const size_t control =
            std::distance(defaults.begin(), std::find(defaults.begin(), defaults.end(), std::pair{flag, key})) %
            PadControls().size();
        const uint32_t pad = flag[3] == '1' ? 0 : 1;
        EXPECT_EQ(zuk::input::PadKeyFlagName(pad, control), flag);
        EXPECT_EQ(zuk::input::PadKey(pad, control), named ? named->scancode : 0) << flag;
    }
    // What a key state gives each pad: pad 2's keypad keys are pad 2's alone.
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    keys[SDL_SCANCODE_KP_1] = 1;
    keys[SDL_SCANCODE_KP_8] = 1;
    keys[SDL_SCANCODE_KP_ENTER] = 1;
    keys[SDL_SCANCODE_KP_DIVIDE] = 1;
    zuk::input::Gamepad first, second;
    zuk::input::MergeKeyboardPad(0, keys, SDL_NUM_SCANCODES, &first);
    zuk::input::MergeKeyboardPad(1, keys, SDL_NUM_SCANCODES, &second);
    EXPECT_EQ(first, zuk::input::Gamepad{});
    EXPECT_EQ(second.buttons, zuk::input::kButtonA | zuk::input::kDpadUp | zuk::input::kStart);
    EXPECT_EQ(second.leftTrigger, 0xFF);

    struct Case {
        const char* flag;
        const char* given;
        zuk::cvar::SetResult result;
        std::string message;
        const char* kept;
    };
    const Case cases[] = {
        // A free key, in any letter case, kept under its own name.
        {"pad2_a", "b", zuk::cvar::SetResult::kOk, "", "B"},
        {"pad2_stick_left", "Comma", zuk::cvar::SetResult::kOk, "", "Comma"},
        // A key another control has, of either pad: refused, the control keeps its key.
        {"pad2_b", "Keypad8", zuk::cvar::SetResult::kInvalidValue,
         "Value 'Keypad8' for flag --pad2_b (settings) refused: Keypad8 is already the key of --pad2_up; it stays "
         "'Keypad2'",
         "Keypad2"},
        {"pad2_b", "z", zuk::cvar::SetResult::kInvalidValue,
         "Value 'z' for flag --pad2_b (settings) refused: Z is already the key of --pad1_a; it stays 'Keypad2'",
         "Keypad2"},
        // A name that is no key's: refused with the names taken.
        {"pad2_b", "Keypad", zuk::cvar::SetResult::kInvalidValue,
         "Invalid value 'Keypad' for flag --pad2_b (settings): " + kKeyNames + ", or None for no key", "Keypad2"},
        // None frees a control's key, which another may then take.
        {"pad1_a", "none", zuk::cvar::SetResult::kOk, "", "None"},
        {"pad2_b", "Z", zuk::cvar::SetResult::kOk, "", "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.given);
        std::string message;
        EXPECT_EQ(zuk::cvar::SetFlag(c.flag, c.given, zuk::cvar::Source::kRuntime, &message), c.result);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(zuk::cvar::GetFlagText(c.flag), c.kept);
    }
    // The moved keys reach the pads at once.
    zuk::input::Gamepad moved;
    uint8_t now[SDL_NUM_SCANCODES] = {};
    now[SDL_SCANCODE_B] = 1;
    now[SDL_SCANCODE_Z] = 1;
    now[SDL_SCANCODE_COMMA] = 1;
    now[SDL_SCANCODE_KP_1] = 1;  // pad 2's A no longer
    zuk::input::MergeKeyboardPad(1, now, SDL_NUM_SCANCODES, &moved);
    EXPECT_EQ(moved.buttons, zuk::input::kButtonA | zuk::input::kButtonB);
    EXPECT_EQ(moved.thumbLX, -32767);
    zuk::input::Gamepad freed;
    zuk::input::MergeKeyboardPad(0, now, SDL_NUM_SCANCODES, &freed);
    EXPECT_EQ(freed, zuk::input::Gamepad{}) << "pad 1's A has no key";
    // The configuration file moves them by the same rules.
    auto loaded = zuk::cvar::LoadConfigFromString("[Keys]\npad2_up = \"T\"\n", "test.toml");
    EXPECT_TRUE(loaded.errors.empty());
    EXPECT_EQ(zuk::input::PadKey(1, 0), SDL_SCANCODE_T);
    loaded = zuk::cvar::LoadConfigFromString("pad2_down = \"t\"\n", "test.toml");
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_NE(loaded.errors[0].find("refused: T is already the key of --pad2_up"), std::string::npos)
        << loaded.errors[0];
    EXPECT_EQ(zuk::input::PadKey(1, 1), SDL_SCANCODE_KP_5);
    // An overlay's bind may share a pad's key, with a warning that names the pad; a pad key may
    // not take an overlay's key.
    ASSERT_TRUE(zuk::ui::RegisterBind("bind_test_pads", "F11", "Test bind", [] {}));
    std::string message;
    EXPECT_EQ(zuk::cvar::SetFlag("bind_test_pads", "Keypad9", zuk::cvar::Source::kCommandLine, &message),
              zuk::cvar::SetResult::kOk);
    EXPECT_EQ(message,
              "Flag --bind_test_pads (command line): Keypad9 is also the keyboard pad's right shoulder for player 2: a "
              "press in play works both (--input_keyboard_player2=false frees the key)");
    EXPECT_EQ(zuk::cvar::SetFlag("bind_test_pads", "F11"), zuk::cvar::SetResult::kOk);
    EXPECT_EQ(zuk::cvar::SetFlag("pad2_y", "F11", zuk::cvar::Source::kRuntime, &message),
              zuk::cvar::SetResult::kInvalidValue);
    EXPECT_NE(message.find("F11 is already the key of --bind_test_pads"), std::string::npos) << message;
    zuk::ui::UnregisterBind("bind_test_pads");
    zuk::cvar::UnregisterFlag("bind_test_pads");
    zuk::cvar::ResetAllToDefaults();
    EXPECT_EQ(zuk::input::PadKey(0, 4), SDL_SCANCODE_Z) << "back on its default";
}

}  // namespace
