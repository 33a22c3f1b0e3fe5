#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "zuk/cvar.h"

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
        {{"--no_such_flag=1"}, "Unknown flag: --no_such_flag"},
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
    EXPECT_NE(text.str().find("core = 'debug'"), std::string::npos) << text.str();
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

}  // namespace
