// The flag registry: registration, the three sources (command line, environment,
// configuration file), run-time changes and their callbacks.
#include "zuk/cvar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "zuk/filesystem.h"

extern char** environ;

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
    std::vector<std::string> startup_messages;
    bool help_requested = false;
};

// Never destroyed: flags defined in other translation units unregister from their
// static destructors, which may run after this file's statics are gone.
Registry& GetRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

// How messages and the help name each kind of value.
struct KindNames {
    FlagKind kind;
    const char* expected;  // in messages: "expected ..."
    const char* type;      // in the help
};
constexpr KindNames kKindNames[] = {
    {FlagKind::kBool, "true or false (also yes/no, on/off or 1/0, in any letter case)", "bool"},
    {FlagKind::kInt32, "a signed 32-bit integer", "integer"},
    {FlagKind::kUint32, "an unsigned 32-bit integer", "unsigned integer"},
    {FlagKind::kInt64, "a signed 64-bit integer", "integer"},
    {FlagKind::kUint64, "an unsigned 64-bit integer", "unsigned integer"},
    {FlagKind::kDouble, "a number", "number"},
    {FlagKind::kString, "a text", "text"},
    {FlagKind::kPath, "a path", "path"},
};

const KindNames& NamesOf(FlagKind kind) {
    for (const auto& names : kKindNames) {
        if (names.kind == kind) return names;
    }
    static constexpr KindNames kUnknown{FlagKind::kString, "a value", "value"};
    return kUnknown;
}

const char* SourceName(Source source) {
    switch (source) {
        case Source::kDefault:
            return "default";
        case Source::kConfigFile:
            return "configuration file";
        case Source::kEnvironment:
            return "environment";
        case Source::kCommandLine:
            return "command line";
        case Source::kRuntime:
            return "settings";
    }
    return "settings";
}

std::string Expected(const FlagEntry& entry) {
    std::string text = entry.expected.empty() ? std::string(NamesOf(entry.kind).expected) : entry.expected;
    if (!entry.allowed_values.empty()) {
        text += ", one of:";
        for (const auto& allowed : entry.allowed_values) text += " " + allowed;
    }
    return text;
}

std::string InvalidValueText(const Flag& flag, std::string_view value, std::string_view where) {
    return "Invalid value '" + string::printable(value) + "' for flag --" + flag.entry.name + " (" +
           string::printable(where) + "): expected " + Expected(flag.entry);
}

// The allowed value `value` names, in any letter case, in its own spelling; none when the
// flag has a list and the value is not in it.
std::optional<std::string_view> AllowedSpelling(const Flag& flag, std::string_view value) {
    if (flag.entry.allowed_values.empty()) return value;
    for (const auto& allowed : flag.entry.allowed_values) {
        if (string::utf8_equal_case(allowed, value)) return std::string_view(allowed);
    }
    return std::nullopt;
}

// Sets a value with the registry lock held. Returns the result and, on success, the callbacks
// to run once the lock is released. `message` receives why a value was refused, or a warning
// about a value that was stored; `where` names the source in it.
SetResult SetLocked(Registry& registry, std::string_view name, std::string_view value, Source source,
                    std::string_view where, std::string* message,
                    std::vector<std::shared_ptr<ChangeCallback>>* to_call) {
    auto it = registry.flags.find(name);
    if (it == registry.flags.end()) return SetResult::kUnknownFlag;
    Flag& flag = it->second;
    if (source != Source::kRuntime && static_cast<uint32_t>(source) < static_cast<uint32_t>(flag.source)) {
        return SetResult::kOverridden;
    }
    const auto allowed = AllowedSpelling(flag, value);
    if (!allowed) {
        if (message) *message = InvalidValueText(flag, value, where);
        return SetResult::kInvalidValue;
    }
    const std::string given(value);
    value = *allowed;
    if (flag.entry.refuse) {
        if (std::string why = flag.entry.refuse(value); !why.empty()) {
            if (message) {
                *message = "Value '" + string::printable(value) + "' for flag --" + flag.entry.name + " (" +
                           string::printable(where) + ") refused: " + why + "; it stays '" +
                           string::printable(flag.entry.format()) + "'";
            }
            return SetResult::kInvalidValue;
        }
    }
    if (!flag.entry.parse(value)) {
        if (message) *message = InvalidValueText(flag, given, where);
        return SetResult::kInvalidValue;
    }
    flag.source = source;
    if (flag.entry.applied) flag.entry.applied();
    if (flag.entry.caution && message) {
        if (std::string warning = flag.entry.caution(value); !warning.empty()) {
            *message = "Flag --" + flag.entry.name + " (" + string::printable(where) + "): " + warning;
        }
    }
    if (to_call) {
        for (const auto& cb : registry.callbacks) {
            if (cb.name == name) to_call->push_back(cb.fn);
        }
    }
    return SetResult::kOk;
}

// Letters folded to lower case and dashes to underscores: the usual slips in a flag's name.
std::string NormalizedName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The registered name closest to `name`, when one is close enough to be the one meant.
std::optional<std::string> NearestNameLocked(const Registry& registry, std::string_view name) {
    // No flag name is long; a key of a hundred characters is no slip of one (and would cost time).
    if (name.size() > 100) return std::nullopt;
    const std::string wanted = NormalizedName(name);
    const size_t limit = wanted.size() < 5 ? 1 : wanted.size() < 12 ? 2 : 3;
    std::optional<std::string> best;
    size_t best_distance = limit + 1;
    for (const auto& [candidate, flag] : registry.flags) {
        const std::string normalized = NormalizedName(candidate);
        size_t distance = EditDistance(wanted, normalized);
        // A name cut short or run on ("--game_data" for --game_data_root) is close too, behind
        // the near misses.
        const size_t shorter = std::min(wanted.size(), normalized.size());
        if (distance > limit && shorter >= 5 && wanted.compare(0, shorter, normalized, 0, shorter) == 0) {
            distance = limit;
        }
        if (distance < best_distance) {
            best_distance = distance;
            best = candidate;
        }
    }
    return best;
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

// A TOML document's text, to find what its nodes' source positions point at (lines counted
// from 1, columns in code points from 1).
class DocumentText {
public:
    explicit DocumentText(std::string_view text) : text_(text) {
        // The parser counts columns after a byte order mark.
        line_starts_.push_back(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') line_starts_.push_back(i + 1);
        }
    }
    std::string_view text() const { return text_; }
    // Byte offset of a position; the text's end for one past it.
    size_t Offset(const toml::source_position& at) const {
        if (at.line == 0 || at.line > line_starts_.size()) return text_.size();
        size_t offset = line_starts_[at.line - 1];
        for (uint32_t column = 1; column < at.column && offset < text_.size() && text_[offset] != '\n'; ++column) {
            ++offset;
            while (offset < text_.size() && (static_cast<unsigned char>(text_[offset]) & 0xC0) == 0x80) ++offset;
        }
        return offset;
    }
    std::string_view Slice(const toml::source_region& region) const {
        const size_t begin = Offset(region.begin);
        const size_t end = std::max(begin, Offset(region.end));
        return text_.substr(begin, end - begin);
    }
    // Offset just past the end of the line that holds `offset` (its newline included).
    size_t LineEnd(size_t offset) const {
        const size_t newline = text_.find('\n', offset);
        return newline == std::string_view::npos ? text_.size() : newline + 1;
    }

private:
    std::string_view text_;
    std::vector<size_t> line_starts_;
};

bool IsIntegerKind(FlagKind kind) {
    return kind == FlagKind::kInt32 || kind == FlagKind::kUint32 || kind == FlagKind::kInt64 ||
           kind == FlagKind::kUint64;
}

// Text form of a TOML value for a flag's parse operation: a number as it is written in the
// file, except that a whole number written with a fraction or exponent stays good for an
// integer flag.
std::optional<std::string> TomlValueText(const toml::node& node, const DocumentText& document, FlagKind kind) {
    if (auto s = node.as_string()) return s->get();
    if (auto b = node.as_boolean()) return b->get() ? std::string("true") : std::string("false");
    if (auto i = node.as_integer()) return std::to_string(i->get());
    if (auto f = node.as_floating_point()) {
        const double value = f->get();
        if (IsIntegerKind(kind) && std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.2e18) {
            return std::to_string(static_cast<int64_t>(value));
        }
        const std::string_view written = document.Slice(node.source());
        if (!written.empty()) return std::string(written);
        std::ostringstream out;
        out << *f;
        return out.str();
    }
    return std::nullopt;
}

// A parser's message on one line: the newlines and other control characters it quotes from
// the file are written as escapes.
std::string OneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return string::printable(out);
}

}  // namespace

std::optional<bool> ParseBoolText(std::string_view text) {
    static constexpr std::pair<std::string_view, bool> kWords[] = {
        {"true", true},   {"yes", true}, {"on", true},   {"1", true},
        {"false", false}, {"no", false}, {"off", false}, {"0", false},
    };
    for (const auto& [word, value] : kWords) {
        if (text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return value;
        }
    }
    return std::nullopt;
}
std::string FormatBool(bool value) { return value ? "true" : "false"; }

namespace detail {
bool ParseInto(bool* storage, std::string_view text) {
    const auto value = ParseBoolText(text);
    if (!value) return false;
    *storage = *value;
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
FlagEntry ReadBeforeConfig(FlagEntry entry) {
    entry.read_before_config = true;
    return entry;
}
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

SetResult SetFlag(std::string_view name, std::string_view value, Source source, std::string* message) {
    Registry& registry = GetRegistry();
    std::vector<std::shared_ptr<ChangeCallback>> to_call;
    SetResult result;
    {
        std::lock_guard lock(registry.mutex);
        result = SetLocked(registry, name, value, source, SourceName(source), message, &to_call);
        if (result == SetResult::kUnknownFlag && message) *message = "Unknown flag: --" + string::printable(name);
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
                               flag.entry.format(), flag.entry.default_value, flag.entry.allowed_values, flag.source,
                               flag.entry.expected, flag.entry.read_before_config});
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
        if (!only_positional && (arg == "--help" || arg == "-h")) {
            result.help = true;
            continue;
        }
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
                std::string text = "Unknown flag: --" + string::printable(name);
                if (auto nearest = NearestNameLocked(registry, name)) {
                    text += " (did you mean --" + *nearest + "?)";
                } else {
                    text += " (--help lists the flags)";
                }
                result.errors.push_back(std::move(text));
                // An unknown "--name value" pair would otherwise leave its value behind as a
                // positional argument; only a "--name=value" form is unambiguous.
                continue;
            }
            kind = it->second.entry.kind;
        }
        if (!value) {
            if (kind == FlagKind::kBool) {
                // "--flag" alone means true; "--flag false" style is accepted when the next
                // argument is a true/false word.
                if (i + 1 < args.size() && ParseBoolText(args[i + 1])) {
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
        std::string message;
        {
            std::lock_guard lock(registry.mutex);
            SetLocked(registry, name, *value, Source::kCommandLine, "command line", &message, nullptr);
        }
        if (!message.empty()) result.errors.push_back(std::move(message));
    }
    return result;
}

std::vector<std::string> Init(int argc, char** argv) {
    std::vector<std::string> args;
    args.reserve(argc > 0 ? size_t(argc) : 0);
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    ParseResult result = ParseCommandLine(args);
    for (auto& error : result.errors) KeepStartupMessage(std::move(error));
    Registry& registry = GetRegistry();
    {
        std::lock_guard lock(registry.mutex);
        registry.help_requested = result.help;
    }
    return result.positional;
}

bool HelpRequested() {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.help_requested;
}

namespace {
// Appends `text` wrapped at `width` columns, each line indented by `indent` spaces.
void AppendWrapped(std::string& out, std::string_view text, size_t indent, size_t width) {
    size_t column = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        if (column > indent && column + 1 + word.size() > width) {
            out += '\n';
            column = 0;
        }
        if (column == 0) {
            out.append(indent, ' ');
            column = indent;
        } else {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        pos = end + 1;
    }
    if (column) out += '\n';
}
}  // namespace

std::string HelpText(std::string_view program_name, std::string_view config_file_name) {
    const std::string program(program_name);
    const std::string config(config_file_name);
    std::string out = "Usage: " + program + " [--flag=value | --flag value]...\n\n";
    AppendWrapped(out,
                  "Flags come from the command line, from the environment (ZUK_ and the flag's name in upper case, "
                  "e.g. ZUK_GAME_DATA_ROOT) and from " +
                      config +
                      " beside the program; the command line wins over the environment, and both win over the "
                      "file. Folders (the Storage flags) come only from the command line or the environment. "
                      "A true/false flag takes true/false, yes/no, on/off or 1/0; given alone (--fullscreen) it "
                      "means true. Words (true/false, log levels, key names) are taken in any letter case.",
                  0, 100);
    std::map<std::string, std::vector<FlagInfo>> by_category;
    for (auto& info : ListFlags()) by_category[info.category.empty() ? "General" : info.category].push_back(info);
    for (const auto& [category, flags] : by_category) {
        out += "\n" + category + ":\n";
        for (const auto& info : flags) {
            out += "  --" + info.name + " <" + NamesOf(info.kind).type + ">  default: ";
            out += info.default_value.empty() ? std::string("(empty)") : info.default_value;
            if (info.read_before_config) out += "  (command line or environment only)";
            out += '\n';
            AppendWrapped(out, info.description, 6, 100);
            if (!info.expected.empty()) AppendWrapped(out, "Takes " + info.expected + ".", 6, 100);
            if (!info.allowed_values.empty()) {
                std::string values = "One of:";
                for (const auto& allowed : info.allowed_values) values += " " + allowed;
                AppendWrapped(out, values, 6, 100);
            }
        }
    }
    return out;
}

void KeepStartupMessage(std::string message) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.startup_messages.push_back(std::move(message));
}

std::vector<std::string> TakeStartupMessages() {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return std::exchange(registry.startup_messages, {});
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
        std::string message;
        {
            std::lock_guard lock(registry.mutex);
            SetLocked(registry, name, value, Source::kEnvironment, variable, &message, nullptr);
        }
        if (!message.empty()) errors.push_back(std::move(message));
    }
    return errors;
}

namespace {

// The scripts' own variables (ScriptVariables); tests/tools/script_variables_test.py checks
// that this list names every ZUK_ variable a script reads that is not a flag, and no other.
constexpr std::string_view kScriptVariables[] = {
    "ZUK_COST_LOG",          // tools/cost_launcher.sh: where each compile's and link's cost goes
    "ZUK_JOBS",              // every build script: how many files compile at once
    "ZUK_MEMORY_BOUND_KIB",  // tools/determinism_long_run.sh: the most the peak memory may grow
    "ZUK_OPT_DIR",           // tools/determinism_*.sh: the optimised build folder
    "ZUK_PAIR_FRAMES",       // tools/determinism_long_run.sh: the online pair's frames
    "ZUK_PHASE_LOG",         // test.sh: where the time of each phase goes (tools/build_cost.sh)
    "ZUK_PROGRESS",          // tools/determinism_long_run.sh: frames between progress lines
    "ZUK_ROAD",              // tools/determinism_long_run.sh: run the road instead of the fight
    "ZUK_SAN_DIR",           // tools/determinism_builds.sh: the sanitizer build folder
};

bool IsScriptVariable(std::string_view variable) {
    return std::find(std::begin(kScriptVariables), std::end(kScriptVariables), variable) != std::end(kScriptVariables);
}

}  // namespace

std::span<const std::string_view> ScriptVariables() { return kScriptVariables; }

std::vector<std::string> ApplyEnvironment(const std::vector<std::string>& entries) {
    std::map<std::string, std::string, std::less<>> variables;
    for (const auto& entry : entries) {
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) variables.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    std::vector<std::string> errors = ApplyEnvironment([&](const char* name) -> const char* {
        auto it = variables.find(std::string_view(name));
        return it == variables.end() ? nullptr : it->second.c_str();
    });
    // A ZUK_ variable that names no flag is a slip of one, told as the command line tells an
    // unknown flag.
    constexpr std::string_view kPrefix = "ZUK_";
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (const auto& [variable, value] : variables) {
        if (variable.size() <= kPrefix.size() || variable.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        if (IsScriptVariable(variable)) continue;
        const std::string_view name = std::string_view(variable).substr(kPrefix.size());
        auto it = registry.flags.find(NormalizedName(name));
        if (it != registry.flags.end() && ToUpperAscii(it->first) == name) continue;
        std::string text = "Unknown flag in the environment: " + string::printable(variable);
        if (it != registry.flags.end()) {
            text += " (did you mean ZUK_" + ToUpperAscii(it->first) + "?)";
        } else if (auto nearest = NearestNameLocked(registry, name)) {
            text += " (did you mean ZUK_" + ToUpperAscii(*nearest) + "?)";
        } else {
            text += " (--help lists the flags)";
        }
        errors.push_back(std::move(text));
    }
    return errors;
}

std::vector<std::string> ApplyEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
    auto errors = ApplyEnvironment(entries);
    for (const auto& error : errors) KeepStartupMessage(error);
    return errors;
}

ConfigResult LoadConfigFromString(std::string_view text, std::string_view source_name) {
    ConfigResult result;
    toml::table table;
    const std::string source = string::printable(source_name);
    try {
        table = toml::parse(text, source_name);
    } catch (const toml::parse_error& e) {
        const auto& where = e.source().begin;
        result.errors.push_back("Configuration file " + source + " is not valid TOML (line " +
                                std::to_string(where.line) + ", column " + std::to_string(where.column) +
                                "): " + OneLine(e.description()));
        return result;
    }
    result.ok = true;
    const DocumentText document(text);
    Registry& registry = GetRegistry();
    auto apply = [&](const std::string& key, const toml::node& node) {
        std::string message;
        {
            std::lock_guard lock(registry.mutex);
            auto it = registry.flags.find(key);
            const auto value =
                TomlValueText(node, document, it == registry.flags.end() ? FlagKind::kString : it->second.entry.kind);
            if (it == registry.flags.end()) {
                message = "Unknown flag '" + string::printable(key) + "' in " + source;
                if (auto nearest = NearestNameLocked(registry, key)) message += " (did you mean '" + *nearest + "'?)";
            } else if (!value) {
                message = "Configuration key '" + key + "' in " + source + " has an unsupported value type";
            } else if (it->second.entry.read_before_config) {
                // The folders are read before the file, so a value here would be silently lost;
                // also when the command line or the environment gives the folder (./run.sh always
                // gives the game data folder), the player is told which value is used. A value the
                // program set itself while running says nothing.
                const Source given = it->second.source;
                if (given != Source::kRuntime) {
                    message = "Flag '" + key + "' in " + source +
                              " is ignored: folders come from the command line (--" + key +
                              ") or the environment (ZUK_" + ToUpperAscii(key) + "), not from the configuration file";
                    if (given == Source::kCommandLine) message += "; the command line's value is used";
                    if (given == Source::kEnvironment) message += "; the environment's value is used";
                }
            } else {
                SetLocked(registry, key, *value, Source::kConfigFile, source, &message, nullptr);
            }
        }
        if (!message.empty()) result.errors.push_back(std::move(message));
    };
    for (const auto& [key, node] : table) {
        const std::string name(key.str());
        if (name == "log_levels") continue;  // the logging set-up reads it
        if (auto sub = node.as_table()) {
            for (const auto& [inner_key, inner_node] : *sub) {
                if (inner_node.is_table() || inner_node.is_array()) {
                    result.errors.push_back("Configuration key '" + name + "." + std::string(inner_key.str()) +
                                            "' in " + source + " is not a flag value");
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

bool ReadConfigFile(const std::filesystem::path& path, std::string* text, std::string* why, uint64_t limit) {
    text->clear();
    const auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // A regular file only, never waited on (a named pipe or a device is refused before anything
    // is read); a link is followed, as a user's own file may be one.
    const filesystem::OpenedFile opened =
        filesystem::OpenRegularFile(path, O_RDONLY, 0644, filesystem::AtLink::kFollowed);
    if (opened.outcome == filesystem::OpenOutcome::kFailed || opened.outcome == filesystem::OpenOutcome::kMissing)
        return fail(std::string("could not be read: ") + std::strerror(opened.error));
    if (opened.outcome != filesystem::OpenOutcome::kOpened) return fail(opened.why);
    const int fd = opened.fd;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(std::string("could not be read: ") + std::strerror(errno));
    const auto too_large = [&](uint64_t size) {
        return fail(fmt::format(
            "holds more than {} (it has {} bytes); a configuration file is a few lines",
            limit % (1u << 20) == 0 ? fmt::format("{} MiB", limit >> 20) : fmt::format("{} bytes", limit), size));
    };
    if (uint64_t(info.st_size) > limit) return too_large(uint64_t(info.st_size));
    // A file that grows while it is read is read no further than one byte past the limit.
    text->resize(size_t(limit) + 1);
    size_t done = 0;
    while (done < text->size()) {
        const ssize_t got = ::read(fd, text->data() + done, text->size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            text->clear();
            return fail(std::string("could not be read: ") + std::strerror(errno));
        }
        if (got == 0) break;
        done += size_t(got);
    }
    if (done > limit) {
        text->clear();
        return too_large(done);
    }
    text->resize(done);
    return true;
}

ConfigResult LoadConfig(const std::filesystem::path& path) {
    std::string text;
    std::string why;
    if (!ReadConfigFile(path, &text, &why)) {
        ConfigResult result;
        result.errors.push_back("Configuration file " + path_to_utf8(path) + " " + why +
                                ": no flags were read from it");
        return result;
    }
    return LoadConfigFromString(text, path_to_utf8(path));
}

namespace {

// Whether a table's entry stands under a header line of its own ([name], [[name]] or
// [name.sub]) rather than on a key = value line: its key is written after the entry's start.
bool IsHeaderEntry(const toml::key& key, const toml::node& node) {
    const auto& k = key.source().begin;
    const auto& n = node.source().begin;
    return k.line > n.line || (k.line == n.line && k.column > n.column);
}

// Whether a header's text declares the table `name` itself ("[UI]", not "[UI.more]").
bool DeclaresTable(std::string_view header, std::string_view name) {
    if (header.size() < 2 || header.front() != '[' || header[1] == '[' || header.back() != ']') return false;
    std::string inner = TrimCopy(header.substr(1, header.size() - 2));
    if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') && inner.back() == inner.front()) {
        inner = inner.substr(1, inner.size() - 2);
    }
    return inner == name;
}

std::string TomlKey(std::string_view name) {
    const bool bare = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (bare) return std::string(name);
    std::ostringstream out;
    out << toml::value<std::string>(std::string(name));
    return out.str();
}

// A flag's value as a TOML value: true/false for a bool, a number for an integer, else a text.
std::string TomlLiteral(const FlagInfo& info) {
    std::ostringstream out;
    int64_t number = 0;
    if (info.kind == FlagKind::kBool) {
        out << toml::value<bool>(ParseBoolText(info.value).value_or(false));
    } else if (IsIntegerKind(info.kind) && ParseInteger(info.value, &number)) {
        out << toml::value<int64_t>(number);
    } else {
        out << toml::value<std::string>(info.value);
    }
    return out.str();
}

// Whether the file's value already says what the flag holds ("yes" for true, 0x10 for 16).
bool SameValue(const FlagInfo& info, const toml::node& node, const DocumentText& document) {
    const auto text = TomlValueText(node, document, info.kind);
    if (!text) return false;
    if (info.kind == FlagKind::kBool) {
        const auto value = ParseBoolText(*text);
        return value && value == ParseBoolText(info.value);
    }
    int64_t a = 0;
    int64_t b = 0;
    if (IsIntegerKind(info.kind) && ParseInteger(*text, &a) && ParseInteger(info.value, &b)) return a == b;
    return *text == info.value;
}

// Every entry a flag has in the file: at the top level and in any table but the log levels'.
std::vector<const toml::node*> FlagEntries(const toml::table& table, std::string_view name) {
    std::vector<const toml::node*> out;
    if (const toml::node* node = table.get(name)) out.push_back(node);
    for (const auto& [key, node] : table) {
        if (key.str() == "log_levels") continue;
        if (const auto* sub = node.as_table()) {
            if (const toml::node* inner = sub->get(name)) out.push_back(inner);
        }
    }
    return out;
}

struct TextEdit {
    size_t begin;
    size_t end;
    std::string text;
};

// Where lines for the table `category` go: after the last key of its own [category] section;
// a category without a table gets one at the end; one that exists only as dotted keys or
// sub-tables gets its lines at the top level, above the first header.
TextEdit PlaceLines(const toml::table& table, const DocumentText& document, const std::string& category,
                    const std::string& lines) {
    const std::string_view text = document.text();
    const std::string end_gap = text.empty() || text.back() == '\n' ? "" : "\n";
    for (const auto& [key, node] : table) {
        if (key.str() != category) continue;
        const auto* section = node.as_table();
        if (section && IsHeaderEntry(key, node) && DeclaresTable(document.Slice(node.source()), category)) {
            size_t after = document.LineEnd(document.Offset(node.source().begin));
            for (const auto& [inner_key, inner] : *section) {
                if (!IsHeaderEntry(inner_key, inner)) {
                    after = std::max(after, document.LineEnd(document.Offset(inner.source().end)));
                }
            }
            return {after, after, (after == text.size() ? end_gap : "") + lines};
        }
        size_t first_header = text.size();
        for (const auto& [other_key, other] : table) {
            if (IsHeaderEntry(other_key, other))
                first_header = std::min(first_header, document.Offset(other.source().begin));
        }
        if (first_header == text.size()) return {first_header, first_header, end_gap + lines};
        const size_t line_start = text.rfind('\n', first_header == 0 ? 0 : first_header - 1);
        const size_t at = first_header == 0 || line_start == std::string_view::npos ? 0 : line_start + 1;
        return {at, at, lines};
    }
    const std::string gap = text.empty() ? "" : end_gap + "\n";
    return {text.size(), text.size(), gap + "[" + TomlKey(category) + "]\n" + lines};
}

// Why the last system call failed, in words (errno), for a file that could not be read or written.
std::string SystemReason() { return errno ? std::strerror(errno) : "an input or output error"; }

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

bool SaveConfig(const std::filesystem::path& path, std::string* error) {
    const std::string where = path_to_utf8(path);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    std::string text;
    if (exists) {
        std::string why;
        if (!ReadConfigFile(path, &text, &why)) {
            if (why.rfind("could not be read: ", 0) == 0)
                return Fail(error, "Could not read " + where + ": " + why.substr(19));
            return Fail(error, where + " " + why);
        }
    }
    toml::table table;
    try {
        table = toml::parse(text, where);
    } catch (const toml::parse_error& e) {
        // Never overwrite a file the user may still want to fix by hand.
        return Fail(error, "The configuration file " + where + " is not valid TOML (line " +
                               std::to_string(e.source().begin.line) + ", column " +
                               std::to_string(e.source().begin.column) + "): " + OneLine(e.description()) +
                               "; it was left as it is: mend it by hand, or move it away to save a new one");
    }
    const DocumentText document(text);

    // Only the values the settings changed are written, each where the file has it: the rest of
    // the file (comments, order, values from the file itself) stays as the player wrote it.
    // Values given for this run only (command line, environment) and the folders are not written.
    std::vector<TextEdit> edits;
    std::vector<std::pair<std::string, std::string>> new_lines;  // category, lines
    std::vector<FlagInfo> written;
    for (const auto& info : ListFlags()) {
        if (info.source != Source::kRuntime || info.read_before_config) continue;
        if (!string::utf8_valid(info.value)) {
            return Fail(error, "Could not save --" + info.name +
                                   ": its value is not UTF-8 text, which the file "
                                   "cannot hold");
        }
        const std::string literal = TomlLiteral(info);
        const auto entries = FlagEntries(table, info.name);
        bool changed = false;
        for (const toml::node* node : entries) {
            if (node->is_table()) {
                return Fail(error, "Could not save --" + info.name + ": " + where + " has a table of that name");
            }
            if (SameValue(info, *node, document)) continue;
            edits.push_back({document.Offset(node->source().begin), document.Offset(node->source().end), literal});
            changed = true;
        }
        if (entries.empty() && info.value != info.default_value) {
            const std::string category = info.category.empty() ? std::string("General") : info.category;
            auto it =
                std::find_if(new_lines.begin(), new_lines.end(), [&](const auto& c) { return c.first == category; });
            if (it == new_lines.end()) it = new_lines.insert(new_lines.end(), {category, std::string()});
            it->second += TomlKey(info.name) + " = " + literal + "\n";
            changed = true;
        }
        if (changed) written.push_back(info);
    }
    if (written.empty() && exists) return true;  // nothing to change
    for (const auto& [category, lines] : new_lines) edits.push_back(PlaceLines(table, document, category, lines));

    // From the end backwards, so earlier offsets stay good; of two insertions at one offset the
    // later goes after the earlier.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const TextEdit& a, const TextEdit& b) { return a.begin > b.begin; });
    std::string out = text;
    size_t last_begin = std::string::npos;
    size_t shift = 0;
    for (const auto& edit : edits) {
        if (edit.begin != last_begin) shift = 0;
        out.replace(edit.begin + shift, edit.end - edit.begin, edit.text);
        if (edit.begin == edit.end) shift += edit.text.size();
        last_begin = edit.begin;
    }

    // What is written must read back as the settings have it.
    try {
        const toml::table check = toml::parse(out, where);
        const DocumentText check_document(out);
        for (const auto& info : written) {
            const auto entries = FlagEntries(check, info.name);
            if (entries.empty()) throw std::runtime_error(info.name);
            for (const toml::node* node : entries) {
                if (!SameValue(info, *node, check_document)) throw std::runtime_error(info.name);
            }
        }
    } catch (const std::exception&) {
        return Fail(error, "Could not update " + where + " in place; it was left as it is");
    }

    const auto temp = path.string() + ".tmp";
    {
        errno = 0;
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) return Fail(error, "Could not write " + temp + ": " + SystemReason());
        file << out;
        file.flush();
        if (!file.good()) {
            const std::string why = SystemReason();
            file.close();
            std::filesystem::remove(temp, ec);
            return Fail(error, "Could not write " + temp + ": " + why);
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        const std::string why = ec.message();
        std::filesystem::remove(temp, ec);
        return Fail(error, "Could not replace " + where + ": " + why);
    }
    return true;
}

}  // namespace zuk::cvar
