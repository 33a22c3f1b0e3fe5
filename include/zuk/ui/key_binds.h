// Named key binds: a bind is a flag of the same name whose value is the key
// ("F3", "Backtick", ...), so players can move it on the command line or in
// the configuration file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "zuk/cvar.h"
#include "zuk/ui/window.h"

namespace zuk::ui {

// Registers a bind. When no flag of that name exists yet, one is registered with the
// default key. False when the name is already bound.
bool RegisterBind(const std::string& name, const std::string& default_key, const std::string& description,
                  std::function<void()> fn);
// The flag that holds a bind's key: accepts only key names FindKey knows (kept under their own
// spelling), refuses a key another bind flag already has (the bind keeps its key) and warns of
// a key a keyboard pad uses.
cvar::FlagEntry MakeBindFlagEntry(const std::string& name, const std::string& default_key,
                                  const std::string& description);
// The flag that holds the key of `control` (an index of input::PadControls()) of keyboard pad
// `pad` ("pad1_a", category "Keys"): a key name FindKey knows, or None; a key another pad
// key or a bind already has is refused (the control keeps its key). Every pad key flag is
// registered at start-up; a change moves the control at once.
cvar::FlagEntry MakePadKeyFlagEntry(uint32_t pad, size_t control);
void UnregisterBind(const std::string& name);
bool IsBindRegistered(const std::string& name);
// Runs the bind whose key was pressed (key downs without repeat); marks the event handled.
void ProcessKeyEvent(KeyEvent& event);

// A key by its name ("F1".."F12", "Backtick", "A".."Z", "0".."9", "Escape", "Tab", "Space",
// "Enter", "Backspace", "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "Pause", the
// arrows "Up" "Down" "Left" "Right", the keypad's "Keypad0".."Keypad9", "KeypadEnter",
// "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod", the marks
// "Minus" "Equals" "LeftBracket" "RightBracket" "Backslash" "Semicolon" "Apostrophe" "Comma"
// "Period" "Slash", and "LeftShift" "RightShift" "LeftCtrl" "RightCtrl"), in any letter case:
// its name as written above, its SDL key code and its place on a US layout (SDL scancode); none
// for an unknown name.
struct NamedKey {
    std::string name;
    int32_t code;
    int32_t scancode = 0;
};
std::optional<NamedKey> FindKey(std::string_view name);
std::optional<int32_t> KeyCodeFromName(std::string_view name);

}  // namespace zuk::ui
