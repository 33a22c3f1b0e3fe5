// libFuzzer options: -max_len=8192
// replay inputs: 200
// The flags' outside sources and what the program writes back: environment
// variables (ZUK_<NAME>), the configuration file changed by the settings,
// saved in place and read again, and the key names binds accept. An
// environment value a flag accepts takes the flag's value and no configuration
// file overrides it; a refused one is reported; saving keeps a file that is
// not valid TOML as it is, never fails to place a value in a valid one, and a
// saved file read again gives every value the file and the settings had set; a
// bind accepts exactly the key names the key table knows (in any letter case),
// keeps the name's own spelling and fires on that key.
//
// Input: four parts split at NUL bytes: environment lines NAME=VALUE, the
// configuration file's text, key names one per line, settings changes
// NAME=VALUE one per line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "zuk/cvar.h"
#include "zuk/runtime_flags.h"
#include "zuk/ui/key_binds.h"

// One flag of each kind, next to the runtime's own.
ZUK_DEFINE_bool(fuzz_bool, false, "fuzzing", "Fuzz");
ZUK_DEFINE_int32(fuzz_int, -7, "fuzzing", "Fuzz");
ZUK_DEFINE_uint32(fuzz_uint, 7, "fuzzing", "Fuzz");
ZUK_DEFINE_string(fuzz_string, "text", "fuzzing", "Fuzz");
ZUK_DEFINE_path(fuzz_path, "", "fuzzing", "Fuzz");

namespace {

namespace fs = std::filesystem;
using namespace zuk::cvar;

constexpr const char* kBind = "fuzz_bind";

struct World {
    int fired = 0;
    fs::path config = fs::temp_directory_path() / ("zuk_fuzz_flags_" + std::to_string(::getpid()) + ".toml");

    World() {
        static volatile bool keep = zuk::flags::fullscreen;  // links the runtime's flags in
        (void)keep;
        if (!zuk::ui::RegisterBind(kBind, "F3", "fuzzing", [this] { ++fired; })) __builtin_trap();
    }
};

std::vector<std::string_view> Split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == at) {
            parts.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    return parts;
}

std::string Upper(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::map<std::string, FlagInfo> Flags() {
    std::map<std::string, FlagInfo> out;
    for (auto& info : ListFlags()) out.emplace(info.name, info);
    return out;
}

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size > 8192) return 0;
    const std::vector<std::string_view> parts =
        Split(std::string_view(reinterpret_cast<const char*>(data), size), '\0');
    ResetAllToDefaults();

    // The environment.
    std::map<std::string, std::string> environment;
    if (parts.size() > 0) {
        for (std::string_view line : Split(parts[0], '\n')) {
            size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            std::string name(line.substr(0, eq));
            // Lines name either the variable or the flag.
            if (name.rfind("ZUK_", 0) != 0) name = "ZUK_" + Upper(name);
            environment[name] = std::string(line.substr(eq + 1));
        }
    }
    std::vector<std::string> errors = ApplyEnvironment([&](const char* variable) -> const char* {
        auto it = environment.find(variable);
        return it == environment.end() ? nullptr : it->second.c_str();
    });
    // Every refused value is reported, naming its variable (a value that is kept may come with a
    // warning too, e.g. a bind on a key the keyboard pad uses).
    const auto fromEnvironment = Flags();
    for (const auto& [name, info] : fromEnvironment) {
        const bool given = environment.count("ZUK_" + Upper(name)) != 0;
        if (!given && info.source != Source::kDefault) __builtin_trap();
        if (!given || info.source == Source::kEnvironment) continue;
        bool reported = false;
        for (const auto& error : errors) reported = reported || error.find("ZUK_" + Upper(name)) != std::string::npos;
        if (!reported) __builtin_trap();
    }

    // The configuration file never overrides the environment.
    const std::string text = parts.size() > 1 ? std::string(parts[1]) : std::string();
    ConfigResult loaded = LoadConfigFromString(text, "fuzz.toml");
    const auto afterConfig = Flags();
    for (const auto& [name, info] : fromEnvironment) {
        if (info.source != Source::kEnvironment) continue;
        const FlagInfo& now = afterConfig.at(name);
        if (now.source != Source::kEnvironment || now.value != info.value) __builtin_trap();
    }

    // Changes in the settings.
    if (parts.size() > 3) {
        int lines = 0;
        for (std::string_view line : Split(parts[3], '\n')) {
            if (++lines > 16) break;
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            SetFlag(line.substr(0, eq), line.substr(eq + 1), Source::kRuntime);
        }
    }
    const auto beforeSave = Flags();

    // Saved over the same text, then read again.
    {
        std::ofstream out(world->config, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string why;
    const bool saved = SaveConfig(world->config, &why);
    if (!loaded.ok) {
        // Not valid TOML: the file stays as the player left it.
        if (saved || FileText(world->config) != text) __builtin_trap();
    } else if (!saved && why.rfind("Could not update", 0) == 0) {
        __builtin_trap();  // a value the writer could not place in a valid file
    } else if (saved) {
        std::map<std::string, std::string> expected;
        // The folders are never the file's: the settings do not save them.
        for (const auto& [name, info] : beforeSave)
            if ((info.source == Source::kConfigFile || info.source == Source::kRuntime) && !info.read_before_config)
                expected[name] = info.value;
        ResetAllToDefaults();
        ConfigResult again = LoadConfig(world->config);
        if (!again.ok) __builtin_trap();  // what the program wrote, it reads
        const auto reread = Flags();
        for (const auto& [name, value] : expected)
            if (reread.at(name).value != value) __builtin_trap();
    }

    // Key names.
    if (parts.size() > 2) {
        int lines = 0;
        for (std::string_view name : Split(parts[2], '\n')) {
            if (++lines > 16) break;
            const auto code = zuk::ui::KeyCodeFromName(name);
            // A key another bind holds is refused too; which binds exist depends on what the
            // program links (the overlays' binds among them). A key of a keyboard pad's control
            // (the pad1_* and pad2_* flags beside them) is taken, with a warning.
            bool held = false;
            for (const auto& [other, info] : Flags()) {
                const bool pad_key = other.size() > 5 && other.compare(0, 3, "pad") == 0 && other[4] == '_';
                if (other != kBind && !pad_key && info.category == "Keys" && code &&
                    zuk::ui::KeyCodeFromName(info.value) == code)
                    held = true;
            }
            const SetResult set = SetFlag(kBind, name);
            if ((set == SetResult::kOk) != (code.has_value() && !held)) __builtin_trap();
            if (!code || held) continue;
            if (GetFlagText(kBind) != zuk::ui::FindKey(name)->name) __builtin_trap();
            zuk::ui::KeyEvent event;
            event.key_code = *code;
            const int before = world->fired;
            zuk::ui::ProcessKeyEvent(event);
            if (world->fired != before + 1 || !event.handled) __builtin_trap();
        }
    }
    ResetAllToDefaults();
    return 0;
}
