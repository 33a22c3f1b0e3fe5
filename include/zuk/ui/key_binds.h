// Named key binds: a bind is a flag of the same name whose value is the key
// ("F3", "Backtick", ...), so players can move it on the command line or in
// the configuration file.
#pragma once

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
// a key the keyboard pad uses.
cvar::FlagEntry MakeBindFlagEntry(const std::string& name, const std::string& default_key,
                                  const std::string& description);
void UnregisterBind(const std::string& name);
bool IsBindRegistered(const std::string& name);
// Runs the bind whose key was pressed (key downs without repeat); marks the event handled.
void ProcessKeyEvent(KeyEvent& event);

// A key by its name ("F1".."F12", "Backtick", "A".."Z", "0".."9", "Escape", "Tab", "Space",
// "Enter", "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "Pause"), in any letter
// case: its name as written above and its SDL key code; none for an unknown name.
struct NamedKey {
    std::string name;
    int32_t code;
};
std::optional<NamedKey> FindKey(std::string_view name);
std::optional<int32_t> KeyCodeFromName(std::string_view name);

}  // namespace zuk::ui
