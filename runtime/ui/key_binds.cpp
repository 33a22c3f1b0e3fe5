#include "zuk/ui/key_binds.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <SDL.h>

#include "runtime/input/keyboard_pads.h"
#include "zuk/cvar.h"

namespace zuk::ui {
namespace {

struct Bind {
    std::string default_key;
    std::shared_ptr<std::function<void()>> fn;
};

std::mutex g_mutex;
std::map<std::string, Bind, std::less<>> g_binds;

// The key of every bind flag and of every pad key flag, so a key can be kept off a key another
// has. A flag's storage goes with its registry entry; an expired one belongs to a flag no longer
// there. These flags are made during static start-up, so this is made on first use and never
// destroyed.
struct BindKey {
    std::weak_ptr<std::string> key;
    bool pad_key = false;  // a key of a keyboard pad's control (else an overlay's bind)
    uint32_t pad = 0;
    size_t control = 0;
};
struct BindKeys {
    std::mutex mutex;
    std::map<std::string, BindKey, std::less<>> keys;
};
BindKeys& GetBindKeys() {
    static BindKeys* keys = new BindKeys();
    return *keys;
}

constexpr const char* kKeyNames =
    "a key name: F1 to F12, A to Z, 0 to 9, Backtick, Escape, Tab, Space, Enter, Backspace, Insert, Delete, Home, "
    "End, PageUp, PageDown, Pause, Up, Down, Left, Right, Keypad0 to Keypad9, KeypadEnter, KeypadPlus, KeypadMinus, "
    "KeypadMultiply, KeypadDivide, KeypadPeriod, Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, "
    "Apostrophe, Comma, Period, Slash, LeftShift, RightShift, LeftCtrl, RightCtrl";
constexpr const char* kNoKey = "None";

// The other flag whose key is `name` (a key's own name), if any; the pad keys are passed over
// unless `with_pad_keys`.
std::optional<std::string> FlagUsingKey(std::string_view self, std::string_view name, bool with_pad_keys,
                                        BindKey* found = nullptr) {
    BindKeys& bind_keys = GetBindKeys();
    std::lock_guard lock(bind_keys.mutex);
    for (auto it = bind_keys.keys.begin(); it != bind_keys.keys.end();) {
        auto key = it->second.key.lock();
        if (!key) {
            it = bind_keys.keys.erase(it);
            continue;
        }
        if (it->first != self && (with_pad_keys || !it->second.pad_key) && *key == name) {
            if (found) *found = it->second;
            return it->first;
        }
        ++it;
    }
    return std::nullopt;
}

void RememberKey(const std::string& name, const std::shared_ptr<std::string>& storage, BindKey kind) {
    // An entry made again for a flag that is registered (and so refused) leaves the registered
    // one's key in place.
    BindKeys& bind_keys = GetBindKeys();
    std::lock_guard lock(bind_keys.mutex);
    auto& known = bind_keys.keys[name];
    if (known.key.expired()) {
        kind.key = storage;
        known = kind;
    }
}

bool IsNoKey(std::string_view text) {
    return text.empty() || (text.size() == 4 && std::equal(text.begin(), text.end(), "none", [](char a, char b) {
                                return std::tolower(static_cast<unsigned char>(a)) == b;
                            }));
}

}  // namespace

std::optional<NamedKey> FindKey(std::string_view name) {
    static constexpr struct {
        const char* name;
        int32_t code;
        int32_t scancode;
    } kNamed[] = {
        {"Backtick", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB},
        {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
        {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME},
        {"End", SDLK_END, SDL_SCANCODE_END},
        {"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
        {"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
        {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE},
        {"Up", SDLK_UP, SDL_SCANCODE_UP},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT},
        {"KeypadEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER},
        {"KeypadPlus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS},
        {"KeypadMinus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS},
        {"KeypadMultiply", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
        {"KeypadDivide", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
        {"KeypadPeriod", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD},
        {"Minus", SDLK_MINUS, SDL_SCANCODE_MINUS},
        {"Equals", SDLK_EQUALS, SDL_SCANCODE_EQUALS},
        {"LeftBracket", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
        {"RightBracket", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
        {"Backslash", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
        {"Semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
        {"Apostrophe", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE},
        {"Comma", SDLK_COMMA, SDL_SCANCODE_COMMA},
        {"Period", SDLK_PERIOD, SDL_SCANCODE_PERIOD},
        {"Slash", SDLK_SLASH, SDL_SCANCODE_SLASH},
        {"LeftShift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},
        {"RightShift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT},
        {"LeftCtrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL},
        {"RightCtrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL},
    };
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const auto same = [&](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
    };
    for (const auto& known : kNamed) {
        if (same(name, known.name)) return NamedKey{known.name, known.code, known.scancode};
    }
    if (name.size() >= 2 && name.size() <= 3 && lower(name[0]) == 'f') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) {
            std::string key = "F";
            key += std::to_string(n);
            return NamedKey{key, SDLK_F1 + (n - 1), SDL_SCANCODE_F1 + (n - 1)};
        }
        return std::nullopt;
    }
    // The keypad's digits: SDL numbers their places 1 to 9, then 0.
    if (name.size() == 7 && same(name.substr(0, 6), "Keypad") && std::isdigit(static_cast<unsigned char>(name[6]))) {
        const int d = name[6] - '0';
        return NamedKey{"Keypad" + std::string(1, name[6]), d == 0 ? SDLK_KP_0 : SDLK_KP_1 + (d - 1),
                        d == 0 ? SDL_SCANCODE_KP_0 : SDL_SCANCODE_KP_1 + (d - 1)};
    }
    if (name.size() == 1) {
        const char c = lower(name[0]);
        if (c >= 'a' && c <= 'z')
            return NamedKey{std::string(1, char(c - 'a' + 'A')), SDLK_a + (c - 'a'), SDL_SCANCODE_A + (c - 'a')};
        // The digits' places: 1 to 9, then 0.
        if (c >= '0' && c <= '9')
            return NamedKey{std::string(1, c), SDLK_0 + (c - '0'),
                            c == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (c - '1')};
    }
    return std::nullopt;
}

std::optional<int32_t> KeyCodeFromName(std::string_view name) {
    if (auto key = FindKey(name)) return key->code;
    return std::nullopt;
}

cvar::FlagEntry MakeBindFlagEntry(const std::string& name, const std::string& default_key,
                                  const std::string& description) {
    auto storage = std::make_shared<std::string>(default_key);
    cvar::FlagEntry entry;
    entry.name = name;
    entry.kind = cvar::FlagKind::kString;
    entry.category = "Keys";
    entry.description = description;
    // Any letter case is taken; the key is kept under its own name ("f3" is kept as "F3").
    entry.parse = [storage](std::string_view text) {
        auto key = FindKey(text);
        if (!key) return false;
        *storage = std::move(key->name);
        return true;
    };
    entry.format = [storage] { return *storage; };
    // Two binds on one key would leave one overlay out of reach: the key stays with the bind
    // that has it.
    entry.refuse = [name](std::string_view text) -> std::string {
        const auto key = FindKey(text);
        if (!key) return {};
        if (auto other = FlagUsingKey(name, key->name, false)) return key->name + " is already the key of --" + *other;
        return {};
    };
    // A key a keyboard pad uses still works as a bind, but a press then does two things.
    entry.caution = [name](std::string_view text) -> std::string {
        const auto key = FindKey(text);
        if (!key) return {};
        BindKey pad_key;
        if (!FlagUsingKey(name, key->name, true, &pad_key) || !pad_key.pad_key) return {};
        const std::string player = std::to_string(pad_key.pad + 1);
        return key->name + " is also the keyboard pad's " + input::PadControls()[pad_key.control].words +
               " for player " + player + ": a press in play works both (--input_keyboard_player" + player +
               "=false frees the key)";
    };
    entry.lifecycle = cvar::Lifecycle::kLive;
    entry.default_value = default_key;
    entry.expected = kKeyNames;
    RememberKey(name, storage, BindKey{});
    return entry;
}

cvar::FlagEntry MakePadKeyFlagEntry(uint32_t pad, size_t control) {
    const input::PadControl& c = input::PadControls()[control];
    const std::string name = input::PadKeyFlagName(pad, control);
    auto storage = std::make_shared<std::string>(c.default_names[pad]);
    cvar::FlagEntry entry;
    entry.name = name;
    entry.kind = cvar::FlagKind::kString;
    entry.category = "Keys";
    entry.description = "The key of pad " + std::to_string(pad + 1) + "'s " + c.words + " (None: no key)";
    // The key moves at once: the pad reads it at its next read.
    entry.parse = [storage, pad, control](std::string_view text) {
        if (IsNoKey(text)) {
            *storage = kNoKey;
            input::SetPadKey(pad, control, 0);
            return true;
        }
        auto key = FindKey(text);
        if (!key) return false;
        *storage = std::move(key->name);
        input::SetPadKey(pad, control, key->scancode);
        return true;
    };
    entry.format = [storage] { return *storage; };
    // A key works one control of one pad, and is no overlay's: the key stays where it is.
    entry.refuse = [name](std::string_view text) -> std::string {
        const auto key = FindKey(text);
        if (!key || IsNoKey(text)) return {};
        if (auto other = FlagUsingKey(name, key->name, true)) return key->name + " is already the key of --" + *other;
        return {};
    };
    entry.lifecycle = cvar::Lifecycle::kLive;
    entry.default_value = c.default_names[pad];
    entry.expected = std::string(kKeyNames) + ", or None for no key";
    RememberKey(name, storage, BindKey{{}, true, pad, control});
    return entry;
}

namespace {

// The pad key flags, known before the command line is read.
struct PadKeyFlags {
    std::vector<std::unique_ptr<cvar::FlagRegistrar>> flags;
    PadKeyFlags() {
        for (uint32_t pad = 0; pad < input::kKeyboardPads; ++pad)
            for (size_t control = 0; control < input::PadControls().size(); ++control)
                flags.push_back(std::make_unique<cvar::FlagRegistrar>(MakePadKeyFlagEntry(pad, control)));
    }
};
PadKeyFlags g_pad_key_flags;

}  // namespace

bool RegisterBind(const std::string& name, const std::string& default_key, const std::string& description,
                  std::function<void()> fn) {
    if (!cvar::IsRegistered(name)) cvar::RegisterFlag(MakeBindFlagEntry(name, default_key, description));
    std::lock_guard lock(g_mutex);
    if (g_binds.count(name) != 0) return false;
    g_binds.emplace(name, Bind{default_key, std::make_shared<std::function<void()>>(std::move(fn))});
    return true;
}

void UnregisterBind(const std::string& name) {
    std::lock_guard lock(g_mutex);
    g_binds.erase(name);
}

bool IsBindRegistered(const std::string& name) {
    std::lock_guard lock(g_mutex);
    return g_binds.count(name) != 0;
}

void ProcessKeyEvent(KeyEvent& event) {
    if (!event.pressed || event.repeat_count != 0) return;
    std::vector<std::pair<std::string, std::shared_ptr<std::function<void()>>>> candidates;
    {
        std::lock_guard lock(g_mutex);
        for (const auto& [name, bind] : g_binds) candidates.emplace_back(name, bind.fn);
    }
    for (const auto& [name, fn] : candidates) {
        // The key is the bind flag's current value, so a rebind applies at once.
        std::string key = cvar::GetFlagText(name).value_or("");
        auto code = KeyCodeFromName(key);
        if (!code) {
            std::lock_guard lock(g_mutex);
            auto it = g_binds.find(name);
            if (it == g_binds.end()) continue;
            code = KeyCodeFromName(it->second.default_key);
        }
        if (code && *code == event.key_code) {
            event.handled = true;
            (*fn)();
            return;
        }
    }
}

}  // namespace zuk::ui
