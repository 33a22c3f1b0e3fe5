#include "zuk/ui/key_binds.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include <SDL.h>

#include "runtime/input/input.h"
#include "zuk/cvar.h"

namespace zuk::ui {
namespace {

struct Bind {
    std::string default_key;
    std::shared_ptr<std::function<void()>> fn;
};

std::mutex g_mutex;
std::map<std::string, Bind, std::less<>> g_binds;

// The key of every bind flag, so a bind can be kept off a key another bind has. A flag's
// storage goes with its registry entry; an expired one belongs to a flag no longer there.
// Bind flags are made during static start-up, so this is made on first use and never destroyed.
struct BindKeys {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<std::string>, std::less<>> keys;
};
BindKeys& GetBindKeys() {
    static BindKeys* keys = new BindKeys();
    return *keys;
}

constexpr const char* kKeyNames =
    "a key name: F1 to F12, A to Z, 0 to 9, Backtick, Escape, Tab, Space, Enter, Insert, Delete, Home, End, "
    "PageUp, PageDown, Pause";

// The other bind whose key is `code`, if any.
std::optional<std::string> BindUsingKey(std::string_view self, int32_t code) {
    BindKeys& bind_keys = GetBindKeys();
    std::lock_guard lock(bind_keys.mutex);
    for (auto it = bind_keys.keys.begin(); it != bind_keys.keys.end();) {
        auto key = it->second.lock();
        if (!key) {
            it = bind_keys.keys.erase(it);
            continue;
        }
        if (it->first != self && KeyCodeFromName(*key) == code) return it->first;
        ++it;
    }
    return std::nullopt;
}

}  // namespace

std::optional<NamedKey> FindKey(std::string_view name) {
    static constexpr std::pair<const char*, int32_t> kNamed[] = {
        {"Backtick", SDLK_BACKQUOTE}, {"Escape", SDLK_ESCAPE},     {"Tab", SDLK_TAB},
        {"Space", SDLK_SPACE},        {"Enter", SDLK_RETURN},      {"Insert", SDLK_INSERT},
        {"Delete", SDLK_DELETE},      {"Home", SDLK_HOME},         {"End", SDLK_END},
        {"PageUp", SDLK_PAGEUP},      {"PageDown", SDLK_PAGEDOWN}, {"Pause", SDLK_PAUSE},
    };
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (const auto& [known, code] : kNamed) {
        const std::string_view known_name(known);
        if (known_name.size() == name.size() && std::equal(name.begin(), name.end(), known_name.begin(),
                                                           [&](char a, char b) { return lower(a) == lower(b); })) {
            return NamedKey{known, code};
        }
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
            return NamedKey{key, SDLK_F1 + (n - 1)};
        }
        return std::nullopt;
    }
    if (name.size() == 1) {
        const char c = lower(name[0]);
        if (c >= 'a' && c <= 'z') return NamedKey{std::string(1, char(c - 'a' + 'A')), SDLK_a + (c - 'a')};
        if (c >= '0' && c <= '9') return NamedKey{std::string(1, c), SDLK_0 + (c - '0')};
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
        if (auto other = BindUsingKey(name, key->code)) return key->name + " is already the key of --" + *other;
        return {};
    };
    // A key the keyboard pad uses still works as a bind, but a press then does two things.
    entry.caution = [](std::string_view text) -> std::string {
        const auto key = FindKey(text);
        if (!key) return {};
        const auto control = input::KeyboardPadControl(key->code);
        if (!control) return {};
        return key->name + " is also the keyboard pad's " + std::string(*control) +
               " for player 1: a press in play works both (--input_keyboard_player1=false frees the key)";
    };
    entry.lifecycle = cvar::Lifecycle::kLive;
    entry.default_value = default_key;
    entry.expected = kKeyNames;
    {
        // An entry made again for a bind that is registered (and so refused) leaves the
        // registered one's key in place.
        BindKeys& bind_keys = GetBindKeys();
        std::lock_guard lock(bind_keys.mutex);
        auto& known = bind_keys.keys[name];
        if (known.expired()) known = storage;
    }
    return entry;
}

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
