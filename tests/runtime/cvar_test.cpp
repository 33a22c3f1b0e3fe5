#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "zuk/cvar.h"
#include "zuk/runtime_flags.h"

namespace {

// Flags of this test program only.
int32_t g_int = 0;
uint32_t g_uint = 0;
bool g_bool = false;
std::string g_text;

zuk::cvar::FlagRegistrar g_int_flag(zuk::cvar::detail::MakeEntry(&g_int, zuk::cvar::FlagKind::kInt32, "t_int", "Test",
                                                                 "an integer", int32_t(4)));
zuk::cvar::FlagRegistrar g_uint_flag(zuk::cvar::detail::MakeEntry(&g_uint, zuk::cvar::FlagKind::kUint32, "t_uint",
                                                                  "Test", "an unsigned integer", uint32_t(8)));
zuk::cvar::FlagRegistrar g_bool_flag(zuk::cvar::detail::MakeEntry(&g_bool, zuk::cvar::FlagKind::kBool, "t_bool", "Test",
                                                                  "a bool", false));
zuk::cvar::FlagRegistrar g_text_flag(zuk::cvar::detail::MakeEntry(&g_text, zuk::cvar::FlagKind::kString, "t_text",
                                                                  "Test", "a text", "dflt"));
// A text with a list of allowed values.
std::string g_choice;
zuk::cvar::FlagRegistrar g_choice_flag([] {
    auto entry =
        zuk::cvar::detail::MakeEntry(&g_choice, zuk::cvar::FlagKind::kString, "t_choice", "Test", "a choice", "Alpha");
    entry.allowed_values = {"Alpha", "Beta"};
    return entry;
}());
// A folder: read before the configuration file.
std::string g_folder;
zuk::cvar::FlagRegistrar g_folder_flag(zuk::cvar::detail::ReadBeforeConfig(
    zuk::cvar::detail::MakeEntry(&g_folder, zuk::cvar::FlagKind::kPath, "t_folder", "TestStorage", "a folder", "")));

class CvarTest : public ::testing::Test {
protected:
    void SetUp() override { zuk::cvar::ResetAllToDefaults(); }
    void TearDown() override { zuk::cvar::ResetAllToDefaults(); }

    static zuk::cvar::ParseResult Parse(std::vector<std::string> args) {
        args.insert(args.begin(), "program");
        return zuk::cvar::ParseCommandLine(args);
    }
};

TEST_F(CvarTest, CommandLineForms) {
    struct Case {
        std::vector<std::string> args;
        int32_t want_int;
        bool want_bool;
        std::string want_text;
        std::vector<std::string> want_positional;
    };
    const Case cases[] = {
        {{"--t_int=5"}, 5, false, "dflt", {}},
        {{"--t_int", "7"}, 7, false, "dflt", {}},
        {{"--t_int=-12"}, -12, false, "dflt", {}},
        {{"--t_int=0x10"}, 16, false, "dflt", {}},
        {{"--t_bool"}, 4, true, "dflt", {}},
        {{"--t_bool", "false"}, 4, false, "dflt", {}},
        {{"--t_bool", "Off"}, 4, false, "dflt", {}},
        {{"--t_bool", "folder"}, 4, true, "dflt", {"folder"}},
        {{"--t_text=a=b"}, 4, false, "a=b", {}},
        {{"--t_text", "--"}, 4, false, "--", {}},
        {{"a", "--t_int=1", "b"}, 1, false, "dflt", {"a", "b"}},
        {{"--", "--t_int=3", "x"}, 4, false, "dflt", {"--t_int=3", "x"}},
        {{"-t_int=3"}, 4, false, "dflt", {"-t_int=3"}},
        {{"--t_text=\xC3\xA9t\xC3\xA9"}, 4, false, "\xC3\xA9t\xC3\xA9", {}},
    };
    for (const auto& c : cases) {
        zuk::cvar::ResetAllToDefaults();
        auto result = Parse(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_TRUE(result.errors.empty()) << result.errors.front();
        EXPECT_EQ(g_int, c.want_int);
        EXPECT_EQ(g_bool, c.want_bool);
        EXPECT_EQ(g_text, c.want_text);
        EXPECT_EQ(result.positional, c.want_positional);
    }
}

TEST_F(CvarTest, OnlyTheProgramPathGivesNoPositionalArguments) {
    auto result = zuk::cvar::ParseCommandLine({"program"});
    EXPECT_TRUE(result.positional.empty());
    EXPECT_TRUE(result.errors.empty());
}

TEST_F(CvarTest, MalformedCommandLinesAreReportedAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--t_int=abc"}, "Invalid value 'abc' for flag --t_int"},
        {{"--t_int="}, "Invalid value '' for flag --t_int"},
        {{"--t_int=0x"}, "Invalid value '0x' for flag --t_int"},
        {{"--t_int=12abc"}, "Invalid value '12abc' for flag --t_int"},
        {{"--t_int=2147483648"}, "Invalid value '2147483648' for flag --t_int"},
        {{"--t_int=-2147483649"}, "Invalid value '-2147483649' for flag --t_int"},
        {{"--t_uint=-1"}, "Invalid value '-1' for flag --t_uint"},
        {{"--t_uint=4294967296"}, "Invalid value '4294967296' for flag --t_uint"},
        {{"--t_int"}, "Flag --t_int needs a value"},
        {{"--no_such_flag=1"}, "Unknown flag: --no_such_flag (--help lists the flags)"},
        {{"--t_imt=3"}, "Unknown flag: --t_imt (did you mean --t_int?)"},
        {{"--T-INT=3"}, "Unknown flag: --T-INT (did you mean --t_int?)"},
        {{"--t_integer=3"}, "Unknown flag: --t_integer (did you mean --t_int?)"},
        {{"--"
          "=1"},
         "Unknown flag: --"},
    };
    for (const auto& c : cases) {
        zuk::cvar::ResetAllToDefaults();
        SCOPED_TRACE(c.args.front());
        auto result = Parse(c.args);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_NE(result.errors[0].find(c.error), std::string::npos) << result.errors[0];
        EXPECT_EQ(g_int, 4);
        EXPECT_EQ(g_uint, 8u);
    }
}

TEST_F(CvarTest, CommandLineBeatsEnvironmentBeatsFile) {
    Parse({"--t_int=5"});
    const std::map<std::string, std::string> env = {{"ZUK_T_INT", "6"}, {"ZUK_T_TEXT", "from-env"}};
    auto getter = [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_TRUE(zuk::cvar::ApplyEnvironment(getter).empty());
    auto loaded = zuk::cvar::LoadConfigFromString("t_int = 7\nt_text = \"from-file\"\nt_uint = 9\n", "test.toml");
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(g_int, 5);
    EXPECT_EQ(g_text, "from-env");
    EXPECT_EQ(g_uint, 9u);
    // A change while running wins over every source.
    EXPECT_EQ(zuk::cvar::SetFlag("t_int", "11"), zuk::cvar::SetResult::kOk);
    EXPECT_EQ(g_int, 11);
    EXPECT_EQ(zuk::cvar::SetFlag("t_int", "12", zuk::cvar::Source::kConfigFile), zuk::cvar::SetResult::kOverridden);
}

// A ZUK_ variable that names no flag is told like an unknown flag on the command line.
TEST_F(CvarTest, MisspelledEnvironmentVariablesGetTheNearestName) {
    auto errors = zuk::cvar::ApplyEnvironment(std::vector<std::string>{
        "ZUK_T_IMT=3", "ZUK_T_INT=5", "ZUK_t_text=x", "ZUK_QQQQQQQQQQ=1", "ZUK_=1", "ZUKT_INT=2", "PATH=/bin"});
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Unknown flag in the environment: ZUK_QQQQQQQQQQ (--help lists the flags)",
                          "Unknown flag in the environment: ZUK_T_IMT (did you mean ZUK_T_INT?)",
                          "Unknown flag in the environment: ZUK_t_text (did you mean ZUK_T_TEXT?)",
                      }));
    EXPECT_EQ(g_int, 5);
    EXPECT_EQ(g_text, "dflt");
}

// The scripts' own ZUK_ variables (ZUK_JOBS=4 ./run.sh) are passed over, while a ZUK_ name that
// is neither theirs nor a flag's is still told, and no flag has a script variable's name.
TEST_F(CvarTest, TheScriptsVariablesAreNotFlags) {
    std::vector<std::string> entries;
    for (std::string_view variable : zuk::cvar::ScriptVariables()) entries.push_back(std::string(variable) + "=4");
    ASSERT_GE(entries.size(), 3u);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "ZUK_JOBS=4"), entries.end());
    EXPECT_TRUE(zuk::cvar::ApplyEnvironment(entries).empty());
    entries.push_back("ZUK_JOBZ=4");
    entries.push_back("ZUK_T_INT=6");
    EXPECT_EQ(zuk::cvar::ApplyEnvironment(entries),
              (std::vector<std::string>{"Unknown flag in the environment: ZUK_JOBZ (--help lists the flags)"}));
    EXPECT_EQ(g_int, 6);
    for (const auto& flag : zuk::cvar::ListFlags())
        for (std::string_view variable : zuk::cvar::ScriptVariables()) {
            std::string upper = "ZUK_";
            for (char c : flag.name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_NE(upper, variable) << flag.name;
        }
}

// Values are taken in any letter case (key names and log levels have their own tests); a value
// from a list is kept in the list's spelling.
TEST_F(CvarTest, ValuesFromAListInAnyLetterCase) {
    const std::pair<const char*, const char*> cases[] = {{"beta", "Beta"}, {"ALPHA", "Alpha"}, {"Beta", "Beta"}};
    for (const auto& [given, kept] : cases) {
        SCOPED_TRACE(given);
        EXPECT_TRUE(Parse({std::string("--t_choice=") + given}).errors.empty());
        EXPECT_EQ(g_choice, kept);
        EXPECT_TRUE(
            zuk::cvar::LoadConfigFromString(std::string("t_choice = '") + given + "'", "test.toml").errors.empty());
    }
    const auto refused = Parse({"--t_choice=gamma"});
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0],
              "Invalid value 'gamma' for flag --t_choice (command line): expected a text, one of: "
              "Alpha Beta");
}

TEST_F(CvarTest, EnvironmentValuesAreChecked) {
    auto errors = zuk::cvar::ApplyEnvironment(
        [](const char* name) -> const char* { return std::string(name) == "ZUK_T_UINT" ? "lots" : nullptr; });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ZUK_T_UINT"), std::string::npos);
    EXPECT_EQ(g_uint, 8u);
}

TEST_F(CvarTest, MalformedConfigurationFiles) {
    struct Case {
        std::string text;
        bool ok;
        std::string error;  // empty: no error expected
    };
    const Case cases[] = {
        {"t_int = ", false, "is not valid TOML (line 1"},
        {"t_int = \"abc\"", true, "Invalid value 'abc' for flag --t_int"},
        {"t_int = [1, 2]", true, "unsupported value type"},
        {"no_such = 1", true, "Unknown flag 'no_such'"},
        {"[a]\n[a.b]\nx = 1", true, "is not a flag value"},
        {"[log_levels]\ncore = \"debug\"", true, ""},
        {"[Test]\nt_int = 3", true, ""},
        {std::string("\x00\xFF\xFE garbage", 12), false, "is not valid TOML"},
        {"t_int = 1\nt_int = 2", false, "is not valid TOML"},
        {"t_uint = -5", true, "Invalid value '-5' for flag --t_uint"},
        {"t_text = 1.5", true, ""},
    };
    for (const auto& c : cases) {
        zuk::cvar::ResetAllToDefaults();
        SCOPED_TRACE(c.text);
        auto result = zuk::cvar::LoadConfigFromString(c.text, "test.toml");
        EXPECT_EQ(result.ok, c.ok);
        if (c.error.empty()) {
            EXPECT_TRUE(result.errors.empty()) << result.errors.front();
        } else {
            ASSERT_FALSE(result.errors.empty());
            EXPECT_NE(result.errors[0].find(c.error), std::string::npos) << result.errors[0];
        }
    }
}

TEST_F(CvarTest, ChangeCallbacksSeeTheTextGiven) {
    std::vector<std::string> seen;
    uint64_t id = zuk::cvar::RegisterChangeCallback(
        "t_bool", [&](const std::string& name, const std::string& value) { seen.push_back(name + "=" + value); });
    ASSERT_NE(id, 0u);
    zuk::cvar::SetFlag("t_bool", "on");
    zuk::cvar::SetFlag("t_int", "3");
    zuk::cvar::UnregisterChangeCallback(id);
    zuk::cvar::SetFlag("t_bool", "yes");
    EXPECT_EQ(seen, (std::vector<std::string>{"t_bool=on"}));
    EXPECT_EQ(zuk::cvar::RegisterChangeCallback("no_such", [](const std::string&, const std::string&) {}), 0u);
}

TEST_F(CvarTest, RegistrationRules) {
    zuk::cvar::FlagEntry entry =
        zuk::cvar::detail::MakeEntry(&g_int, zuk::cvar::FlagKind::kInt32, "t_int", "Test", "again", int32_t(1));
    EXPECT_FALSE(zuk::cvar::RegisterFlag(entry));  // name taken
    entry.name = "";
    EXPECT_FALSE(zuk::cvar::RegisterFlag(entry));
    entry.name = "t_bad_default";
    entry.default_value = "not a number";
    EXPECT_FALSE(zuk::cvar::RegisterFlag(entry));
    EXPECT_FALSE(zuk::cvar::UnregisterFlag("never_registered"));
}

TEST_F(CvarTest, SaveWritesChangedFlagsAndKeepsLogLevels) {
    const auto dir = std::filesystem::temp_directory_path() / ("cvar_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "settings.toml";
    {
        std::ofstream out(path);
        out << "[log_levels]\ncore = \"debug\"\n";
    }
    zuk::cvar::SetFlag("t_int", "42");
    zuk::cvar::SetFlag("t_bool", "true");
    zuk::cvar::SetFlag("t_text", "for this run only", zuk::cvar::Source::kCommandLine);
    std::string error;
    ASSERT_TRUE(zuk::cvar::SaveConfig(path, &error)) << error;
    zuk::cvar::ResetAllToDefaults();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("core = \"debug\""), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("for this run only"), std::string::npos) << text.str();
    auto loaded = zuk::cvar::LoadConfigFromString(text.str(), "saved");
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(g_int, 42);
    EXPECT_TRUE(g_bool);
    EXPECT_EQ(g_text, "dflt");

    // A file the user broke by hand is left as it is.
    {
        std::ofstream out(path);
        out << "t_int = = 3\n";
    }
    EXPECT_FALSE(zuk::cvar::SaveConfig(path, &error));
    std::ifstream again(path);
    std::stringstream kept;
    kept << again.rdbuf();
    EXPECT_EQ(kept.str(), "t_int = = 3\n");
    std::filesystem::remove_all(dir);
}

// A save that fails says which file, where and why, and what to do where the player can.
TEST_F(CvarTest, SaveFailuresNameTheFileAndTheReason) {
    const auto dir = std::filesystem::temp_directory_path() / ("cvar_save_fail_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "broken.toml");
        out << "# mine\nt_int = 1\nt_bool = = 3\n";
    }
    zuk::cvar::SetFlag("t_int", "42");
    struct Case {
        std::filesystem::path path;
        std::string error;
    };
    const Case cases[] = {
        {dir / "broken.toml",
         "The configuration file " + (dir / "broken.toml").string() + " is not valid TOML (line 3, column 10): "},
        {dir / "missing" / "x.toml",
         "Could not write " + (dir / "missing" / "x.toml").string() + ".tmp: No such file or directory"},
        {dir, dir.string() + " is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(zuk::cvar::SaveConfig(c.path, &error));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
    std::string error;
    EXPECT_FALSE(zuk::cvar::SaveConfig(dir / "broken.toml", &error));
    EXPECT_NE(error.find("; it was left as it is: mend it by hand, or move it away to save a new one"),
              std::string::npos)
        << error;
    std::filesystem::remove_all(dir);
}

// Every spelling of true and false that a true/false flag takes, from each source, and the
// texts it refuses with the message other malformed values get.
TEST_F(CvarTest, BoolSpellings) {
    struct Case {
        std::string text;
        std::optional<bool> want;  // none: refused
    };
    const Case cases[] = {
        {"true", true},
        {"TRUE", true},
        {"True", true},
        {"yes", true},
        {"YeS", true},
        {"on", true},
        {"ON", true},
        {"1", true},
        {"false", false},
        {"FALSE", false},
        {"no", false},
        {"No", false},
        {"off", false},
        {"OFF", false},
        {"0", false},
        {"", std::nullopt},
        {"5", std::nullopt},
        {"2", std::nullopt},
        {"y", std::nullopt},
        {"n", std::nullopt},
        {" true", std::nullopt},
        {"true ", std::nullopt},
        {"enabled", std::nullopt},
        {"truee", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(zuk::cvar::ParseBoolText(c.text), c.want);
        for (bool start : {false, true}) {
            // Command line.
            zuk::cvar::ResetAllToDefaults();
            g_bool = start;
            auto result = Parse({"--t_bool=" + c.text});
            EXPECT_EQ(g_bool, c.want.value_or(start));
            if (c.want) {
                EXPECT_TRUE(result.errors.empty());
            } else {
                ASSERT_EQ(result.errors.size(), 1u);
                EXPECT_EQ(result.errors[0], "Invalid value '" + c.text +
                                                "' for flag --t_bool (command line): expected true or false (also "
                                                "yes/no, on/off or 1/0, in any letter case)");
            }
            // Environment.
            zuk::cvar::ResetAllToDefaults();
            g_bool = start;
            auto errors = zuk::cvar::ApplyEnvironment(
                [&](const char* name) { return std::string(name) == "ZUK_T_BOOL" ? c.text.c_str() : nullptr; });
            EXPECT_EQ(g_bool, c.want.value_or(start));
            EXPECT_EQ(errors.size(), c.want ? 0u : 1u);
            // Configuration file, as a text.
            zuk::cvar::ResetAllToDefaults();
            g_bool = start;
            auto loaded = zuk::cvar::LoadConfigFromString("t_bool = \"" + c.text + "\"", "test.toml");
            EXPECT_EQ(g_bool, c.want.value_or(start));
            ASSERT_EQ(loaded.errors.size(), c.want ? 0u : 1u);
            if (!c.want) {
                EXPECT_NE(loaded.errors[0].find("for flag --t_bool (test.toml): expected true or false"),
                          std::string::npos);
            }
        }
    }
}

TEST_F(CvarTest, TomlValuesForABoolFlag) {
    struct Case {
        const char* text;
        std::optional<bool> want;  // none: refused with the invalid-value message
    };
    const Case cases[] = {
        {"t_bool = true", true},        {"t_bool = false", false},      {"t_bool = 1", true},
        {"t_bool = 0", false},          {"t_bool = 5", std::nullopt},   {"t_bool = -1", std::nullopt},
        {"t_bool = 1.0", std::nullopt}, {"t_bool = 0.5", std::nullopt}, {"[Test]\nt_bool = \"on\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        zuk::cvar::ResetAllToDefaults();
        g_bool = true;
        if (c.want && *c.want) g_bool = false;
        const bool before = g_bool;
        auto loaded = zuk::cvar::LoadConfigFromString(c.text, "test.toml");
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(g_bool, c.want.value_or(before));
        if (c.want) {
            EXPECT_TRUE(loaded.errors.empty());
        } else {
            ASSERT_EQ(loaded.errors.size(), 1u);
            EXPECT_EQ(loaded.errors[0].rfind("Invalid value '", 0), 0u) << loaded.errors[0];
            EXPECT_NE(loaded.errors[0].find("for flag --t_bool (test.toml): expected true or false"),
                      std::string::npos);
        }
    }
}

// A message quotes the file's value as it is written there, and a parser's message stays on one
// line.
TEST_F(CvarTest, FileValuesAreQuotedAsWritten) {
    struct Case {
        const char* text;
        std::string error;  // empty: taken
    };
    const Case cases[] = {
        {"t_bool = 1.0",
         "Invalid value '1.0' for flag --t_bool (test.toml): expected true or false (also yes/no, on/off or 1/0, in "
         "any letter case)"},
        {"t_bool = 1e0", "Invalid value '1e0' for flag --t_bool (test.toml)"},
        {"t_uint = 2.5", "Invalid value '2.5' for flag --t_uint (test.toml)"},
        {"t_uint = 32.0", ""},  // a whole number stays good for an integer flag
        {"t_bool = tru\n", "Error while parsing boolean: expected 'true', saw 'tru\\n'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        zuk::cvar::ResetAllToDefaults();
        const auto loaded = zuk::cvar::LoadConfigFromString(c.text, "test.toml");
        if (c.error.empty()) {
            EXPECT_TRUE(loaded.errors.empty()) << loaded.errors.front();
            continue;
        }
        ASSERT_EQ(loaded.errors.size(), 1u);
        EXPECT_NE(loaded.errors[0].find(c.error), std::string::npos) << loaded.errors[0];
        EXPECT_EQ(loaded.errors[0].find('\n'), std::string::npos) << loaded.errors[0];
    }
    EXPECT_EQ(g_uint, 8u);
}

TEST_F(CvarTest, UnknownKeysInTheFileGetTheNearestName) {
    auto loaded = zuk::cvar::LoadConfigFromString("t_imt = 3\n[Test]\nt_txet = \"a\"\nqqqqqqqq = 1\n", "test.toml");
    auto errors = loaded.errors;  // in the order the reader keeps the keys
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{"Unknown flag 'qqqqqqqq' in test.toml",
                                                "Unknown flag 't_imt' in test.toml (did you mean 't_int'?)",
                                                "Unknown flag 't_txet' in test.toml (did you mean 't_text'?)"}));
    EXPECT_EQ(g_int, 4);
}

TEST_F(CvarTest, FoldersInTheFileAreIgnoredWithAWarning) {
    for (const char* text : {"t_folder = \"/from/the/file\"", "[TestStorage]\nt_folder = \"/from/the/file\""}) {
        SCOPED_TRACE(text);
        zuk::cvar::ResetAllToDefaults();
        auto loaded = zuk::cvar::LoadConfigFromString(text, "test.toml");
        EXPECT_TRUE(loaded.ok);
        ASSERT_EQ(loaded.errors.size(), 1u);
        EXPECT_EQ(loaded.errors[0],
                  "Flag 't_folder' in test.toml is ignored: folders come from the command line (--t_folder) or the "
                  "environment (ZUK_T_FOLDER), not from the configuration file");
        EXPECT_EQ(g_folder, "");
    }
    // Given on the command line or in the environment as well (./run.sh always gives the game data
    // folder), the file's value is ignored all the same, and the warning says which value is used;
    // a value the program set while running (the settings, tests) keeps it quiet.
    const struct {
        const char* name;
        std::function<void()> give;
        const char* value;
        const char* warning;
    } sources[] = {
        {"command line", [] { Parse({"--t_folder=/from/the/command/line"}); }, "/from/the/command/line",
         "; the command line's value is used"},
        {"environment", [] { zuk::cvar::ApplyEnvironment(std::vector<std::string>{"ZUK_T_FOLDER=/from/the/env"}); },
         "/from/the/env", "; the environment's value is used"},
        {"running program", [] { zuk::cvar::SetFlag("t_folder", "/set/running"); }, "/set/running", nullptr},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        zuk::cvar::ResetAllToDefaults();
        source.give();
        auto loaded = zuk::cvar::LoadConfigFromString("t_folder = \"/from/the/file\"", "test.toml");
        if (source.warning) {
            EXPECT_EQ(
                loaded.errors,
                (std::vector<std::string>{"Flag 't_folder' in test.toml is ignored: folders come from the command line "
                                          "(--t_folder) or the environment (ZUK_T_FOLDER), not from the configuration "
                                          "file" +
                                          std::string(source.warning)}));
        } else {
            EXPECT_TRUE(loaded.errors.empty());
        }
        EXPECT_EQ(g_folder, source.value);
    }
}

TEST_F(CvarTest, HelpListsEveryFlagByCategory) {
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
                             std::vector<std::string>{"--t_int=5", "--help", "x"}}) {
        EXPECT_TRUE(Parse(args).help) << args.front();
    }
    auto after_dashes = Parse({"--", "--help", "-h"});
    EXPECT_FALSE(after_dashes.help);
    EXPECT_EQ(after_dashes.positional, (std::vector<std::string>{"--help", "-h"}));
    EXPECT_FALSE(Parse({"-help"}).help);

    const std::string help = zuk::cvar::HelpText("prog", "prog.toml");
    EXPECT_EQ(help.rfind("Usage: prog ", 0), 0u) << help;
    EXPECT_NE(help.find("prog.toml"), std::string::npos);
    const auto test_section = help.find("\nTest:\n");
    ASSERT_NE(test_section, std::string::npos) << help;
    const auto int_line = help.find("  --t_int <integer>  default: 4\n      an integer\n");
    const auto uint_line = help.find("  --t_uint <unsigned integer>  default: 8\n      an unsigned integer\n");
    EXPECT_NE(help.find("  --t_bool <bool>  default: false\n      a bool\n"), std::string::npos) << help;
    EXPECT_NE(help.find("  --t_text <text>  default: dflt\n"), std::string::npos);
    EXPECT_NE(help.find("\nTestStorage:\n  --t_folder <path>  default: (empty)  (command line or environment only)\n"),
              std::string::npos);
    ASSERT_NE(int_line, std::string::npos);
    ASSERT_NE(uint_line, std::string::npos);
    EXPECT_LT(test_section, int_line);
    // Every registered flag is in it.
    for (const auto& info : zuk::cvar::ListFlags()) {
        EXPECT_NE(help.find("  --" + info.name + " <"), std::string::npos) << info.name;
    }
    for (const auto& line : [&] {
             std::vector<std::string> lines;
             std::istringstream in(help);
             for (std::string l; std::getline(in, l);) lines.push_back(l);
             return lines;
         }()) {
        EXPECT_LE(line.size(), 100u) << line;
    }
}

TEST_F(CvarTest, InitKeepsItsProblemsUntilTheyCanBeLogged) {
    zuk::cvar::TakeStartupMessages();
    std::string program = "program", bad = "--t_int=abc", unknown = "--t_imt=1", help = "--help";
    char* argv[] = {program.data(), bad.data(), unknown.data()};
    EXPECT_TRUE(zuk::cvar::Init(3, argv).empty());
    EXPECT_FALSE(zuk::cvar::HelpRequested());
    zuk::cvar::KeepStartupMessage("another");
    const auto kept = zuk::cvar::TakeStartupMessages();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NE(kept[0].find("Invalid value 'abc' for flag --t_int"), std::string::npos);
    EXPECT_EQ(kept[1], "Unknown flag: --t_imt (did you mean --t_int?)");
    EXPECT_EQ(kept[2], "another");
    EXPECT_TRUE(zuk::cvar::TakeStartupMessages().empty());
    char* help_argv[] = {program.data(), help.data()};
    zuk::cvar::Init(2, help_argv);
    EXPECT_TRUE(zuk::cvar::HelpRequested());
    zuk::cvar::Init(1, help_argv);
    EXPECT_FALSE(zuk::cvar::HelpRequested());
}

TEST_F(CvarTest, MessagesShowBytesThatAreNotText) {
    auto result = Parse({"--t_int=\x01\xFF"});
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].rfind("Invalid value '\\x01\\xFF' for flag --t_int", 0), 0u) << result.errors[0];
}

TEST_F(CvarTest, SavingLeavesTheFoldersOut) {
    const auto dir = std::filesystem::temp_directory_path() / ("cvar_folders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "settings.toml";
    {
        std::ofstream out(path);
        out << "[TestStorage]\nt_folder = \"/kept/as/the/player/wrote/it\"\n";
    }
    zuk::cvar::SetFlag("t_folder", "/set/while/running");
    zuk::cvar::SetFlag("t_int", "42");
    std::string error;
    ASSERT_TRUE(zuk::cvar::SaveConfig(path, &error)) << error;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("/set/while/running"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("/kept/as/the/player/wrote/it"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\n[Test]\nt_int = 42\n"), std::string::npos) << text.str();
    std::filesystem::remove_all(dir);
}

// Saving writes only what the settings changed, each value where the file has it: comments,
// blank lines, order and spelling of everything else stay as the player wrote them.
TEST_F(CvarTest, SavingChangesOnlyTheChangedValuesInPlace) {
    const auto dir = std::filesystem::temp_directory_path() / ("cvar_in_place_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "settings.toml";
    const std::string commented =
        "# My settings\n"
        "t_text = 'kept'  # the text\n"
        "\n"
        "[log_levels]\n"
        "core = \"debug\"\n"
        "\n"
        "[Test]\n"
        "# how many\n"
        "t_int = 5 # five\n"
        "t_bool = 'yes'\n"
        "\n"
        "[Other]\n"
        "t_choice = 'Beta'\n";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::pair<std::string, std::string>> changes;
        std::string want;
    };
    const Case cases[] = {
        {"one value changed",
         commented,
         {{"t_int", "7"}},
         std::string(commented).replace(commented.find("t_int = 5"), 9, "t_int = 7")},
        {"a new flag joins its table after its last key",
         commented,
         {{"t_uint", "9"}},
         std::string(commented).replace(commented.find("t_bool = 'yes'\n") + 15, 0, "t_uint = 9\n")},
        {"the same value in another spelling", commented, {{"t_bool", "on"}, {"t_int", "0x5"}}, commented},
        {"back to the default: kept in place",
         commented,
         {{"t_text", "dflt"}},
         std::string(commented).replace(commented.find("'kept'"), 6, "'dflt'")},
        {"no table for the category: one is added",
         "# only a comment\n",
         {{"t_int", "3"}, {"t_uint", "4"}},
         "# only a comment\n\n[Test]\nt_int = 3\nt_uint = 4\n"},
        {"no file", "", {{"t_bool", "true"}}, "[Test]\nt_bool = true\n"},
        {"the category only in dotted keys: the flag goes to the top",
         "Test.t_text = 'a'\n[Other]\nx = 1\n",
         {{"t_int", "3"}},
         "Test.t_text = 'a'\nt_int = 3\n[Other]\nx = 1\n"},
        {"letters past the ASCII range and Windows line ends",
         "\"\xC3\xA9\" = 1\r\nt_text = \"\xC3\xA9\xC3\xA9\" # c\r\n",
         {{"t_text", "new"}},
         "\"\xC3\xA9\" = 1\r\nt_text = 'new' # c\r\n"},
        {"every copy of a flag", "t_int = 1\n[Test]\nt_int = 2\n", {{"t_int", "6"}}, "t_int = 6\n[Test]\nt_int = 6\n"},
        {"a byte order mark", "\xEF\xBB\xBFt_int = 1\n", {{"t_int", "4"}}, "\xEF\xBB\xBFt_int = 4\n"},
        {"a file without a last line end",
         "[Test]\nt_bool = true",
         {{"t_uint", "2"}},
         "[Test]\nt_bool = true\nt_uint = 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zuk::cvar::ResetAllToDefaults();
        std::filesystem::remove(path);
        if (!c.file.empty()) std::ofstream(path, std::ios::binary) << c.file;
        for (const auto& [name, value] : c.changes)
            ASSERT_EQ(zuk::cvar::SetFlag(name, value), zuk::cvar::SetResult::kOk);
        std::string error;
        ASSERT_TRUE(zuk::cvar::SaveConfig(path, &error)) << error;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), c.want);
    }
    // Values given for this run only and values the file itself set are not written.
    zuk::cvar::ResetAllToDefaults();
    std::ofstream(path, std::ios::binary) << commented;
    ASSERT_TRUE(zuk::cvar::LoadConfig(path).errors.empty());
    zuk::cvar::SetFlag("t_uint", "99", zuk::cvar::Source::kCommandLine);
    ASSERT_TRUE(zuk::cvar::SaveConfig(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), commented);
    std::filesystem::remove_all(dir);
}

TEST_F(CvarTest, AFolderWhereTheFileShouldBe) {
    const auto dir = std::filesystem::temp_directory_path() / ("cvar_dir_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "settings.toml");
    auto loaded = zuk::cvar::LoadConfig(dir / "settings.toml");
    EXPECT_FALSE(loaded.ok);
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0], "Configuration file " + (dir / "settings.toml").string() +
                                    " is a folder, not a file: no flags were read from it");
    std::filesystem::remove_all(dir);
}

// A language or region the console never reports is kept (the game falls back on its own),
// with one warning that lists the console's numbers.
TEST_F(CvarTest, LanguageAndRegionOutsideTheConsolesLists) {
    struct Case {
        const char* flag;
        const char* value;
        std::string warning;  // empty: none
    };
    const std::string languages =
        " is not one of the console's languages (1 English, 2 Japanese, 3 German, 4 French, 5 Spanish, 6 Italian); "
        "the game is given ";
    const std::string regions =
        " is not one of the console's game regions (255 North America, 257 Japan, 766 or 767 Europe); the game is "
        "given ";
    const Case cases[] = {
        {"system_language", "1", ""},
        {"system_language", "6", ""},
        {"system_language", "0", "Flag --system_language (command line): 0" + languages + "0 and plays in English"},
        {"system_language", "9", "Flag --system_language (command line): 9" + languages + "9 and plays in English"},
        {"system_game_region", "255", ""},
        {"system_game_region", "0x02FF", ""},
        {"system_game_region", "766", ""},
        {"system_game_region", "0x100",
         "Flag --system_game_region (command line): 256" + regions + "256 and takes it as none of those regions"},
        {"system_game_region", "513",
         "Flag --system_game_region (command line): 513" + regions + "513 and takes it as none of those regions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + "=" + c.value);
        auto result = Parse({std::string("--") + c.flag + "=" + c.value});
        EXPECT_EQ(result.errors, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
        EXPECT_EQ(zuk::cvar::GetFlagText(c.flag), std::to_string(std::stoul(c.value, nullptr, 0)));
    }
}

// The guest runtime heap takes 1 to 64 megabytes: any other size is refused where it is given.
TEST_F(CvarTest, HeapSizeOutsideItsRangeIsRefused) {
    static volatile uint32_t linked = zuk::flags::zukcrt_heap_size_mb;  // links the runtime's flags in
    (void)linked;
    const std::pair<const char*, const char*> cases[] = {
        {"1", ""},
        {"64", ""},
        {"0",
         "Value '0' for flag --zukcrt_heap_size_mb (command line) refused: the guest runtime heap takes 1 to 64 "
         "megabytes; it stays '64'"},
        {"128",
         "Value '128' for flag --zukcrt_heap_size_mb (command line) refused: the guest runtime heap takes 1 "
         "to 64 megabytes; it stays '64'"},
        {"lots",
         "Invalid value 'lots' for flag --zukcrt_heap_size_mb (command line): expected a whole number of "
         "megabytes from 1 to 64"},
    };
    for (const auto& [value, error] : cases) {
        SCOPED_TRACE(value);
        zuk::cvar::ResetAllToDefaults();
        const auto result = Parse({std::string("--zukcrt_heap_size_mb=") + value});
        EXPECT_EQ(result.errors, *error ? std::vector<std::string>{error} : std::vector<std::string>{});
        EXPECT_EQ(zuk::cvar::GetFlagText("zukcrt_heap_size_mb"), *error ? "64" : value);
    }
}

}  // namespace

namespace {

// The configuration file is read only when it is a regular file of at most the limit: a link to
// an endless device, a named pipe, a folder or a huge file is refused with the reason, at once
// and without reading it (a pipe with no writer would wait for ever, /dev/zero never ends); a
// link to a small file is read as that file.
TEST(CvarConfigFileTest, OnlyARegularFileWithinTheLimitIsRead) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zuk_config_file_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_symlink("/dev/zero", dir / "zero.toml");
    fs::create_symlink(dir / "small.toml", dir / "linked.toml");
    ASSERT_EQ(mkfifo((dir / "pipe.toml").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.toml");
    {
        std::ofstream(dir / "small.toml") << "t_int = 11\n";
        std::ofstream huge(dir / "huge.toml");
    }
    // A sparse gigabyte: its size alone refuses it.
    fs::resize_file(dir / "huge.toml", uint64_t{1} << 30);
    struct Case {
        const char* name;
        fs::path path;
        uint64_t limit;
        bool read;
        std::string why;
    };
    const Case cases[] = {
        {"a link to /dev/zero", dir / "zero.toml", zuk::cvar::kMaxConfigFileBytes, false,
         "is a character device, not a file"},
        {"a named pipe", dir / "pipe.toml", zuk::cvar::kMaxConfigFileBytes, false, "is a named pipe, not a file"},
        {"a folder", dir / "folder.toml", zuk::cvar::kMaxConfigFileBytes, false, "is a folder, not a file"},
        {"a huge file", dir / "huge.toml", zuk::cvar::kMaxConfigFileBytes, false,
         "holds more than 4 MiB (it has 1073741824 bytes); a configuration file is a few lines"},
        {"missing", dir / "none.toml", zuk::cvar::kMaxConfigFileBytes, false,
         "could not be read: No such file or directory"},
        {"a small file", dir / "small.toml", zuk::cvar::kMaxConfigFileBytes, true, ""},
        // A user's own file may be a link to it (kept with the user's other settings): it is read.
        {"a link to a small file", dir / "linked.toml", zuk::cvar::kMaxConfigFileBytes, true, ""},
        {"a file of the limit", dir / "small.toml", 11, true, ""},
        {"a file past the limit", dir / "small.toml", 10, false,
         "holds more than 10 bytes (it has 11 bytes); a configuration file is a few lines"},
        // A file whose size says nothing of what it holds (the system's own, which grow as
        // they are read): the reading stops one byte past the limit.
        {"a file longer than its size says", "/proc/self/maps", 16, false,
         "holds more than 16 bytes (it has 17 bytes); a configuration file is a few lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "left over";
        std::string why;
        EXPECT_EQ(zuk::cvar::ReadConfigFile(c.path, &text, &why, c.limit), c.read);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(text, c.read ? "t_int = 11\n" : "");
    }
    // The loader says what was refused and reads no flag from it.
    const auto loaded = zuk::cvar::LoadConfig(dir / "zero.toml");
    EXPECT_FALSE(loaded.ok);
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0], "Configuration file " + (dir / "zero.toml").string() +
                                    " is a character device, not a file: no flags were read from it");
    // Nor is one written over: the link stays as it was.
    std::string error;
    ASSERT_EQ(zuk::cvar::SetFlag("t_int", "12"), zuk::cvar::SetResult::kOk);
    EXPECT_FALSE(zuk::cvar::SaveConfig(dir / "zero.toml", &error));
    EXPECT_EQ(error, (dir / "zero.toml").string() + " is a character device, not a file");
    EXPECT_TRUE(fs::is_symlink(dir / "zero.toml"));
    zuk::cvar::ResetAllToDefaults();
    fs::remove_all(dir);
}

}  // namespace
