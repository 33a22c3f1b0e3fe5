// Flags: named settings read from the command line, the environment and the
// TOML configuration file, in that order of precedence (a value given on the
// command line is not overridden by the environment or the file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuk::cvar {

// Kind codes of a flag's value.
enum class FlagKind : uint32_t {
    kBool = 0,
    kInt32 = 1,
    kUint32 = 2,
    kInt64 = 3,
    kUint64 = 4,
    kDouble = 5,
    kString = 6,
    kPath = 7,
};

// When a changed value takes effect.
enum class Lifecycle : uint32_t {
    kStartup = 0,  // read once while the program starts; a later change applies on the next start
    kLive = 1,     // read whenever it is used; a change applies at once
};

// Where a value came from. A value only replaces one from the same or a
// weaker source; kRuntime (the settings overlay, tests) always wins.
enum class Source : uint32_t {
    kDefault = 0,
    kConfigFile = 1,
    kEnvironment = 2,
    kCommandLine = 3,
    kRuntime = 4,
};

struct FlagEntry {
    std::string name;
    FlagKind kind = FlagKind::kString;
    std::string category;
    std::string description;
    // Stores the value given as text; false when the text is not a value of the flag's kind
    // (the stored value is then unchanged).
    std::function<bool(std::string_view)> parse;
    // Returns the stored value as text.
    std::function<std::string()> format;
    // Runs after a value was stored (may be empty).
    std::function<void()> applied;
    Lifecycle lifecycle = Lifecycle::kStartup;
    std::vector<std::string> allowed_values;  // empty: any value of the kind
    std::string default_value;
    // What the flag takes, in words, for messages and the help ("a key name: F1 to F12, ...");
    // empty: said from its kind.
    std::string expected;
    // Why a value of the right form is still refused (empty text: it is not). Runs before parse.
    std::function<std::string(std::string_view)> refuse;
    // A warning about a value that was stored (empty text: nothing to say).
    std::function<std::string(std::string_view)> caution;
    // Read before the configuration file is loaded (the folders), so the file cannot set it.
    bool read_before_config = false;
};

// Registers a flag. False when the name is empty, already taken, or the entry has no
// parse or format operation. The default text is parsed into the flag's storage.
bool RegisterFlag(FlagEntry entry);
// Removes a flag; false when no flag has that name.
bool UnregisterFlag(std::string_view name);
bool IsRegistered(std::string_view name);

// Registration helper for flags defined at namespace scope.
class FlagRegistrar {
public:
    explicit FlagRegistrar(FlagEntry entry);
    ~FlagRegistrar();
    FlagRegistrar(const FlagRegistrar&) = delete;
    FlagRegistrar& operator=(const FlagRegistrar&) = delete;
    bool registered() const { return registered_; }

    // Lifecycle a registrar applies to flags whose value is only read at start-up.
    static constexpr Lifecycle apply_ = Lifecycle::kStartup;

private:
    std::string name_;
    bool registered_ = false;
};

struct ParseResult {
    std::vector<std::string> positional;
    std::vector<std::string> errors;  // one readable line per rejected argument
    bool help = false;                // "--help" or "-h" was given
};

// Parses "--name value", "--name=value", a bare "--name" for bool flags, "--help" and "-h", and
// "--" (everything after it is positional). args[0] is the program path and is skipped.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// Parses the command line. Its problems are kept as start-up messages (logging is not up yet).
// Returns the positional arguments in order.
std::vector<std::string> Init(int argc, char** argv);
// Whether the command line Init read asked for the help.
bool HelpRequested();
// Every flag with its type, default and description, grouped by category.
std::string HelpText(std::string_view program_name, std::string_view config_file_name);

// Reads every flag from the environment variable ZUK_<NAME IN UPPER CASE>, when set. Returns
// the problems; the form without arguments reads the process's environment and also keeps them
// as start-up messages.
std::vector<std::string> ApplyEnvironment();
std::vector<std::string> ApplyEnvironment(const std::function<const char*(const char*)>& getenv_fn);
// The same over an environment given as NAME=value entries; a ZUK_ variable that names no flag
// is reported too, with the variable of the nearest flag when one is close, unless it is one of
// ScriptVariables().
std::vector<std::string> ApplyEnvironment(const std::vector<std::string>& entries);

// The variables the project's scripts read (run.sh, test.sh, bench.sh, tools/): they share the
// ZUK_ prefix with the flags but are the scripts' own, so the environment's reading passes over
// them. No flag takes one of these names.
std::span<const std::string_view> ScriptVariables();

// Problems found before logging starts (command line, environment, arguments that are not
// flags) are kept here until the program can log them.
void KeepStartupMessage(std::string message);
std::vector<std::string> TakeStartupMessages();

struct ConfigResult {
    bool ok = false;  // false: the file could not be read or is not valid TOML
    std::vector<std::string> errors;
};
// The largest configuration file read: its flags and levels are a line each.
inline constexpr uint64_t kMaxConfigFileBytes = uint64_t{4} << 20;
// Reads a configuration file whole when it is a regular file (or a link to one) of at most
// `limit` bytes. It never waits on a pipe or a device, nor reads more than `limit` + 1 bytes
// of a file that grows. False otherwise, with `why` in words to follow the file's name ("is a
// character device, not a file", "holds more than 4 MiB", "could not be read: ...").
bool ReadConfigFile(const std::filesystem::path& path, std::string* text, std::string* why,
                    uint64_t limit = kMaxConfigFileBytes);

// Loads flags from a TOML file: "name = value" at the top level or inside any table
// (tables group flags by category). The table "log_levels" holds per-category log levels
// and is not read here. Flags read before the file (the folders) are not set from it. The
// caller reports the errors (logging may not be up yet).
ConfigResult LoadConfig(const std::filesystem::path& path);
ConfigResult LoadConfigFromString(std::string_view text, std::string_view source_name);
// Writes the values the settings changed (Source::kRuntime) into the file, in place: a flag
// the file has keeps its line (only its value changes), a new one goes under its category's
// table; comments, order and every other entry stay as they are. Values from the command line
// or the environment and the flags read before the file are not written; a file that is not
// valid TOML is left alone. Returns false on failure (`error` says why; the file is unchanged).
bool SaveConfig(const std::filesystem::path& path, std::string* error = nullptr);

enum class SetResult { kOk, kUnknownFlag, kInvalidValue, kOverridden };
// Sets a flag from text. kOverridden: a stronger source already set it (value kept).
// `message`, when given, receives why a value was refused, or a warning about one stored.
SetResult SetFlag(std::string_view name, std::string_view value, Source source = Source::kRuntime,
                  std::string* message = nullptr);
std::optional<std::string> GetFlagText(std::string_view name);

struct FlagInfo {
    std::string name;
    FlagKind kind;
    std::string category;
    std::string description;
    Lifecycle lifecycle;
    std::string value;
    std::string default_value;
    std::vector<std::string> allowed_values;
    Source source = Source::kDefault;
    std::string expected;
    bool read_before_config = false;
};
std::vector<FlagInfo> ListFlags();

using ChangeCallback = std::function<void(const std::string& name, const std::string& value)>;
// Called with the new value text whenever the flag is set after start-up. Returns an id
// for UnregisterChangeCallback (0 when no such flag exists).
uint64_t RegisterChangeCallback(std::string_view name, ChangeCallback callback);
void UnregisterChangeCallback(uint64_t id);

// Puts every flag back to its default (tests).
void ResetAllToDefaults();

// Text conversions shared by the flag kinds.
// true/false, yes/no, on/off, 1/0 in any letter case; none for any other text.
std::optional<bool> ParseBoolText(std::string_view text);
std::string FormatBool(bool value);

}  // namespace zuk::cvar

// Defines a runtime flag at namespace scope: storage `zuk::flags::NAME` and its registration.
// `finish`, when not empty, is a function that takes the entry and returns it completed.
#define ZUK_FLAG_DEFINE_WITH(type, kind, name, default_value, description, category, finish)           \
    namespace zuk::flags {                                                                             \
    type name = ::zuk::cvar::detail::DefaultOf<type>(default_value);                                   \
    }                                                                                                  \
    static ::zuk::cvar::FlagRegistrar zuk_flag_registrar_##name(finish(::zuk::cvar::detail::MakeEntry( \
        &::zuk::flags::name, ::zuk::cvar::FlagKind::kind, #name, category, description, default_value)))
#define ZUK_FLAG_DEFINE_IMPL(type, kind, name, default_value, description, category) \
    ZUK_FLAG_DEFINE_WITH(type, kind, name, default_value, description, category, )

#define ZUK_DEFINE_bool(name, def, desc, cat) ZUK_FLAG_DEFINE_IMPL(bool, kBool, name, def, desc, cat)
#define ZUK_DEFINE_int32(name, def, desc, cat) ZUK_FLAG_DEFINE_IMPL(int32_t, kInt32, name, def, desc, cat)
#define ZUK_DEFINE_uint32(name, def, desc, cat) ZUK_FLAG_DEFINE_IMPL(uint32_t, kUint32, name, def, desc, cat)
#define ZUK_DEFINE_string(name, def, desc, cat) ZUK_FLAG_DEFINE_IMPL(std::string, kString, name, def, desc, cat)
#define ZUK_DEFINE_path(name, def, desc, cat) ZUK_FLAG_DEFINE_IMPL(std::string, kPath, name, def, desc, cat)
// A folder: a path read before the configuration file, from the command line or the environment.
#define ZUK_DEFINE_folder(name, def, desc, cat) \
    ZUK_FLAG_DEFINE_WITH(std::string, kPath, name, def, desc, cat, ::zuk::cvar::detail::ReadBeforeConfig)

#define ZUK_DECLARE_bool(name) \
    namespace zuk::flags {     \
    extern bool name;          \
    }
#define ZUK_DECLARE_int32(name) \
    namespace zuk::flags {      \
    extern int32_t name;        \
    }
#define ZUK_DECLARE_uint32(name) \
    namespace zuk::flags {       \
    extern uint32_t name;        \
    }
#define ZUK_DECLARE_string(name) \
    namespace zuk::flags {       \
    extern std::string name;     \
    }
#define ZUK_DECLARE_path(name) \
    namespace zuk::flags {     \
    extern std::string name;   \
    }

namespace zuk::cvar::detail {

template <typename T, typename D>
T DefaultOf(D value) {
    return T(value);
}

bool ParseInto(bool* storage, std::string_view text);
bool ParseInto(int32_t* storage, std::string_view text);
bool ParseInto(uint32_t* storage, std::string_view text);
bool ParseInto(std::string* storage, std::string_view text);
std::string FormatOf(const bool* storage);
std::string FormatOf(const int32_t* storage);
std::string FormatOf(const uint32_t* storage);
std::string FormatOf(const std::string* storage);
std::string DefaultText(bool value);
std::string DefaultText(int32_t value);
std::string DefaultText(uint32_t value);
std::string DefaultText(const char* value);
FlagEntry ReadBeforeConfig(FlagEntry entry);

template <typename T, typename D>
FlagEntry MakeEntry(T* storage, FlagKind kind, const char* name, const char* category, const char* description,
                    D default_value) {
    FlagEntry entry;
    entry.name = name;
    entry.kind = kind;
    entry.category = category;
    entry.description = description;
    entry.parse = [storage](std::string_view text) { return ParseInto(storage, text); };
    entry.format = [storage]() { return FormatOf(storage); };
    entry.lifecycle = Lifecycle::kLive;
    entry.default_value = DefaultText(default_value);
    return entry;
}

}  // namespace zuk::cvar::detail
