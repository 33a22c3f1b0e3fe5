// The flag registry: registration, the three sources (command line, environment,
// configuration file), run-time changes and their callbacks.
#include "zuk/cvar.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <toml++/toml.h>

namespace zuk::cvar {
namespace {

struct Flag {
    FlagEntry entry;
    Source source = Source::kDefault;
};

struct Callback {
    uint64_t id;
    std::string name;
    std::shared_ptr<ChangeCallback> fn;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Flag, std::less<>> flags;
    std::vector<Callback> callbacks;
    uint64_t next_callback_id = 1;
};

// Never destroyed: flags defined in other translation units unregister from their
// static destructors, which may run after this file's statics are gone.
Registry& GetRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

const char* KindName(FlagKind kind) {
    switch (kind) {
        case FlagKind::kBool:
            return "a bool (true/false)";
        case FlagKind::kInt32:
            return "a signed 32-bit integer";
        case FlagKind::kUint32:
            return "an unsigned 32-bit integer";
        case FlagKind::kInt64:
            return "a signed 64-bit integer";
        case FlagKind::kUint64:
            return "an unsigned 64-bit integer";
        case FlagKind::kDouble:
            return "a number";
        case FlagKind::kString:
            return "a text";
        case FlagKind::kPath:
            return "a path";
    }
    return "a value";
}

std::string InvalidValueText(const Flag& flag, std::string_view value, std::string_view where) {
    std::string text = "Invalid value '" + std::string(value) + "' for flag --" + flag.entry.name + " (" +
                       std::string(where) + "): expected " + KindName(flag.entry.kind);
    if (!flag.entry.allowed_values.empty()) {
        text += ", one of:";
        for (const auto& allowed : flag.entry.allowed_values) text += " " + allowed;
    }
    return text;
}

bool IsAllowed(const Flag& flag, std::string_view value) {
    if (flag.entry.allowed_values.empty()) return true;
    return std::find(flag.entry.allowed_values.begin(), flag.entry.allowed_values.end(), value) !=
           flag.entry.allowed_values.end();
}

// Sets a value with the registry lock held. Returns the result and, on success, the callbacks
// to run once the lock is released.
SetResult SetLocked(Registry& registry, std::string_view name, std::string_view value, Source source,
                    std::vector<std::shared_ptr<ChangeCallback>>* to_call) {
    auto it = registry.flags.find(name);
    if (it == registry.flags.end()) return SetResult::kUnknownFlag;
    Flag& flag = it->second;
    if (source != Source::kRuntime && static_cast<uint32_t>(source) < static_cast<uint32_t>(flag.source)) {
        return SetResult::kOverridden;
    }
    if (!IsAllowed(flag, value) || !flag.entry.parse(value)) return SetResult::kInvalidValue;
    flag.source = source;
    if (flag.entry.applied) flag.entry.applied();
    if (to_call) {
        for (const auto& cb : registry.callbacks) {
            if (cb.name == name) to_call->push_back(cb.fn);
        }
    }
    return SetResult::kOk;
}

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string TrimCopy(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

template <typename T>
bool ParseInteger(std::string_view text, T* out) {
    std::string trimmed = TrimCopy(text);
    std::string_view view = trimmed;
    bool negative = false;
    if (!view.empty() && (view[0] == '-' || view[0] == '+')) {
        negative = view[0] == '-';
        view.remove_prefix(1);
    }
    int base = 10;
    if (view.size() > 2 && view[0] == '0' && (view[1] == 'x' || view[1] == 'X')) {
        base = 16;
        view.remove_prefix(2);
    }
    if (view.empty()) return false;
    uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), magnitude, base);
    if (ec != std::errc() || ptr != view.data() + view.size()) return false;
    if constexpr (std::is_signed_v<T>) {
        const uint64_t limit =
            negative ? uint64_t(std::numeric_limits<T>::max()) + 1 : uint64_t(std::numeric_limits<T>::max());
        if (magnitude > limit) return false;
        *out = negative ? static_cast<T>(-static_cast<int64_t>(magnitude)) : static_cast<T>(magnitude);
    } else {
        if (negative && magnitude != 0) return false;
        if (magnitude > std::numeric_limits<T>::max()) return false;
        *out = static_cast<T>(magnitude);
    }
    return true;
}

// Text form of a TOML value for a flag's parse operation.
std::optional<std::string> TomlValueText(const toml::node& node) {
    if (auto s = node.as_string()) return s->get();
    if (auto b = node.as_boolean()) return b->get() ? std::string("true") : std::string("false");
    if (auto i = node.as_integer()) return std::to_string(i->get());
    if (auto f = node.as_floating_point()) {
        std::ostringstream out;
        out << f->get();
        return out.str();
    }
    return std::nullopt;
}

void Report(const std::vector<std::string>& errors) {
    for (const auto& line : errors) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

bool ParseBoolText(std::string_view text) { return text == "1" || text == "yes" || text == "true"; }
std::string FormatBool(bool value) { return value ? "true" : "false"; }

namespace detail {
bool ParseInto(bool* storage, std::string_view text) {
    *storage = ParseBoolText(text);
    return true;
}
bool ParseInto(int32_t* storage, std::string_view text) { return ParseInteger(text, storage); }
bool ParseInto(uint32_t* storage, std::string_view text) { return ParseInteger(text, storage); }
bool ParseInto(std::string* storage, std::string_view text) {
    storage->assign(text);
    return true;
}
std::string FormatOf(const bool* storage) { return FormatBool(*storage); }
std::string FormatOf(const int32_t* storage) { return std::to_string(*storage); }
std::string FormatOf(const uint32_t* storage) { return std::to_string(*storage); }
std::string FormatOf(const std::string* storage) { return *storage; }
std::string DefaultText(bool value) { return FormatBool(value); }
std::string DefaultText(int32_t value) { return std::to_string(value); }
std::string DefaultText(uint32_t value) { return std::to_string(value); }
std::string DefaultText(const char* value) { return value ? value : ""; }
}  // namespace detail

bool RegisterFlag(FlagEntry entry) {
    if (entry.name.empty() || !entry.parse || !entry.format) return false;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    if (registry.flags.count(entry.name) != 0) return false;
    if (!entry.parse(entry.default_value)) return false;
    std::string name = entry.name;
    registry.flags.emplace(std::move(name), Flag{std::move(entry), Source::kDefault});
    return true;
}

bool UnregisterFlag(std::string_view name) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.flags.find(name);
    if (it == registry.flags.end()) return false;
    registry.flags.erase(it);
    std::erase_if(registry.callbacks, [&](const Callback& cb) { return cb.name == name; });
    return true;
}

bool IsRegistered(std::string_view name) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.flags.find(name) != registry.flags.end();
}

FlagRegistrar::FlagRegistrar(FlagEntry entry) : name_(entry.name) {
    registered_ = RegisterFlag(std::move(entry));
    if (!registered_) std::fprintf(stderr, "Flag --%s could not be registered\n", name_.c_str());
}

FlagRegistrar::~FlagRegistrar() {
    if (registered_) UnregisterFlag(name_);
}

SetResult SetFlag(std::string_view name, std::string_view value, Source source) {
    Registry& registry = GetRegistry();
    std::vector<std::shared_ptr<ChangeCallback>> to_call;
    SetResult result;
    {
        std::lock_guard lock(registry.mutex);
        result = SetLocked(registry, name, value, source, &to_call);
    }
    const std::string name_text(name);
    const std::string value_text(value);
    for (const auto& fn : to_call) (*fn)(name_text, value_text);
    return result;
}

std::optional<std::string> GetFlagText(std::string_view name) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.flags.find(name);
    if (it == registry.flags.end()) return std::nullopt;
    return it->second.entry.format();
}

std::vector<FlagInfo> ListFlags() {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<FlagInfo> out;
    out.reserve(registry.flags.size());
    for (const auto& [name, flag] : registry.flags) {
        out.push_back(FlagInfo{name, flag.entry.kind, flag.entry.category, flag.entry.description, flag.entry.lifecycle,
                               flag.entry.format(), flag.entry.default_value, flag.entry.allowed_values, flag.source});
    }
    return out;
}

uint64_t RegisterChangeCallback(std::string_view name, ChangeCallback callback) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    if (registry.flags.find(name) == registry.flags.end() || !callback) return 0;
    uint64_t id = registry.next_callback_id++;
    registry.callbacks.push_back(
        Callback{id, std::string(name), std::make_shared<ChangeCallback>(std::move(callback))});
    return id;
}

void UnregisterChangeCallback(uint64_t id) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.callbacks, [&](const Callback& cb) { return cb.id == id; });
}

void ResetAllToDefaults() {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (auto& [name, flag] : registry.flags) {
        flag.entry.parse(flag.entry.default_value);
        flag.source = Source::kDefault;
    }
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Registry& registry = GetRegistry();
    bool only_positional = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (only_positional || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            result.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_positional = true;
            continue;
        }
        std::string_view body(arg);
        body.remove_prefix(2);
        std::string name;
        std::optional<std::string> value;
        if (auto eq = body.find('='); eq != std::string_view::npos) {
            name = std::string(body.substr(0, eq));
            value = std::string(body.substr(eq + 1));
        } else {
            name = std::string(body);
        }
        FlagKind kind;
        {
            std::lock_guard lock(registry.mutex);
            auto it = registry.flags.find(name);
            if (it == registry.flags.end()) {
                result.errors.push_back("Unknown flag: --" + name);
                // An unknown "--name value" pair would otherwise leave its value behind as a
                // positional argument; only a "--name=value" form is unambiguous.
                continue;
            }
            kind = it->second.entry.kind;
        }
        if (!value) {
            if (kind == FlagKind::kBool) {
                // "--flag" alone means true; "--flag false" style is accepted when the next
                // argument is a bool word.
                static const char* kWords[] = {"true", "false", "1", "0", "yes", "no"};
                if (i + 1 < args.size() && std::any_of(std::begin(kWords), std::end(kWords),
                                                       [&](const char* w) { return args[i + 1] == w; })) {
                    value = args[++i];
                } else {
                    value = "true";
                }
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                result.errors.push_back("Flag --" + name + " needs a value");
                continue;
            }
        }
        std::vector<std::shared_ptr<ChangeCallback>> unused;
        SetResult set;
        {
            std::lock_guard lock(registry.mutex);
            set = SetLocked(registry, name, *value, Source::kCommandLine, nullptr);
            if (set == SetResult::kInvalidValue) {
                result.errors.push_back(InvalidValueText(registry.flags.find(name)->second, *value, "command line"));
            }
        }
    }
    return result;
}

std::vector<std::string> Init(int argc, char** argv) {
    std::vector<std::string> args;
    args.reserve(argc > 0 ? size_t(argc) : 0);
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    ParseResult result = ParseCommandLine(args);
    Report(result.errors);
    return result.positional;
}

std::vector<std::string> ApplyEnvironment(const std::function<const char*(const char*)>& getenv_fn) {
    std::vector<std::string> names;
    Registry& registry = GetRegistry();
    {
        std::lock_guard lock(registry.mutex);
        for (const auto& [name, flag] : registry.flags) names.push_back(name);
    }
    std::vector<std::string> errors;
    for (const auto& name : names) {
        const std::string variable = "ZUK_" + ToUpperAscii(name);
        const char* value = getenv_fn(variable.c_str());
        if (!value) continue;
        std::lock_guard lock(registry.mutex);
        if (SetLocked(registry, name, value, Source::kEnvironment, nullptr) == SetResult::kInvalidValue) {
            errors.push_back(InvalidValueText(registry.flags.find(name)->second, value, variable));
        }
    }
    return errors;
}

std::vector<std::string> ApplyEnvironment() {
    auto errors = ApplyEnvironment([](const char* n) -> const char* { return std::getenv(n); });
    Report(errors);
    return errors;
}

ConfigResult LoadConfigFromString(std::string_view text, std::string_view source_name) {
    ConfigResult result;
    toml::table table;
    try {
        table = toml::parse(text, source_name);
    } catch (const toml::parse_error& e) {
        const auto& where = e.source().begin;
        result.errors.push_back("Configuration file " + std::string(source_name) + " is not valid TOML (line " +
                                std::to_string(where.line) + ", column " + std::to_string(where.column) +
                                "): " + std::string(e.description()));
        return result;
    }
    result.ok = true;
    Registry& registry = GetRegistry();
    auto apply = [&](const std::string& key, const toml::node& node) {
        auto value = TomlValueText(node);
        if (!value) {
            result.errors.push_back("Configuration key '" + key + "' in " + std::string(source_name) +
                                    " has an unsupported value type");
            return;
        }
        std::lock_guard lock(registry.mutex);
        switch (SetLocked(registry, key, *value, Source::kConfigFile, nullptr)) {
            case SetResult::kUnknownFlag:
                result.errors.push_back("Unknown flag '" + key + "' in " + std::string(source_name));
                break;
            case SetResult::kInvalidValue:
                result.errors.push_back(InvalidValueText(registry.flags.find(key)->second, *value, source_name));
                break;
            default:
                break;
        }
    };
    for (const auto& [key, node] : table) {
        const std::string name(key.str());
        if (auto sub = node.as_table()) {
            if (name == "log_levels") continue;
            for (const auto& [inner_key, inner_node] : *sub) {
                if (inner_node.is_table() || inner_node.is_array()) {
                    result.errors.push_back("Configuration key '" + name + "." + std::string(inner_key.str()) +
                                            "' in " + std::string(source_name) + " is not a flag value");
                    continue;
                }
                apply(std::string(inner_key.str()), inner_node);
            }
        } else {
            apply(name, node);
        }
    }
    return result;
}

ConfigResult LoadConfig(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ConfigResult result;
        result.errors.push_back("Configuration file " + path.string() + " could not be read");
        return result;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return LoadConfigFromString(buffer.str(), path.string());
}

bool SaveConfig(const std::filesystem::path& path, std::string* error) {
    toml::table table;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream buffer;
            buffer << in.rdbuf();
            try {
                table = toml::parse(buffer.str(), path.string());
            } catch (const toml::parse_error& e) {
                // Never overwrite a file the user may still want to fix by hand.
                if (error) *error = "Existing configuration file is not valid TOML: " + std::string(e.description());
                return false;
            }
        }
    }
    for (const auto& info : ListFlags()) {
        // A value given for this run only leaves the file's own entry as it is.
        if (info.source == Source::kCommandLine || info.source == Source::kEnvironment) continue;
        // Drop older copies of the flag wherever they stand, then write the current value.
        table.erase(info.name);
        for (auto& [key, node] : table) {
            if (auto sub = node.as_table()) sub->erase(info.name);
        }
        if (info.value == info.default_value) continue;
        const std::string category = info.category.empty() ? std::string("General") : info.category;
        auto* sub = table[category].as_table();
        if (!sub) {
            table.insert_or_assign(category, toml::table{});
            sub = table[category].as_table();
        }
        if (info.kind == FlagKind::kBool) {
            sub->insert_or_assign(info.name, ParseBoolText(info.value));
        } else {
            sub->insert_or_assign(info.name, info.value);
        }
    }
    std::error_code ec;
    const auto temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error) *error = "Could not write " + temp;
            return false;
        }
        out << table << "\n";
        if (!out.good()) {
            if (error) *error = "Could not write " + temp;
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) *error = "Could not replace " + path.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace zuk::cvar
