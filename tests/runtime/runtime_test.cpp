#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

#include "guest/kit.h"
#include "image_builder.h"
#include "runtime/function_table.h"
#include "runtime/vfs.h"
#include "standins/crt/startup.h"
#include "standins/graphics/d3d.h"
#include "support/log_capture.h"
#include "zuk/filesystem.h"
#include "zuk/runtime.h"

namespace zuk::testing {

std::atomic<int> g_entry_runs{0};

uint32_t RuntimeTestEntry() {
    g_entry_runs.fetch_add(1);
    return 0x1234;
}
GUEST_ROUTINE(RuntimeTestEntry);

}  // namespace zuk::testing

namespace {

using zuk::testing::BuildImage;
using zuk::testing::ImageSpec;
using zuk::testing::WriteFile;

zuk::PPCImageInfo TestLayout() {
    zuk::PPCImageInfo info;
    info.code_base = 0x820E0000;
    info.code_size = 0x003F4C2C;
    info.image_base = 0x82000000;
    info.image_size = 0x00670000;
    info.function_table = kGuestFunctionTable;
    return info;
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ =
            std::filesystem::temp_directory_path() / ("zuk_runtime_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "game");
    }
    void TearDown() override {
        runtime_.reset();
        zuk::vfs::ClearDevices();
        std::filesystem::remove_all(root_);
    }
    zuk::Runtime& MakeRuntime() {
        runtime_ = std::make_unique<zuk::Runtime>(root_ / "game", root_ / "user", "", root_ / "cache", "");
        zuk::RuntimeConfig config;
        config.input_system_factory = [](bool k) { return zuk::input::CreateDefaultInputSystem(k); };
        bool initialised = false;
        config.kernel_initializer = [&](zuk::Runtime* r, zuk::system::KernelState* k) {
            initialised = r == runtime_.get() && k != nullptr;
        };
        EXPECT_EQ(runtime_->Setup(TestLayout(), std::move(config)), 0u);
        EXPECT_TRUE(initialised);
        return *runtime_;
    }
    ImageSpec EntryLayout() {
        ImageSpec layout;
        layout.entry = GUEST_ADDRESS_OF(zuk::testing::RuntimeTestEntry);
        return layout;
    }
    std::filesystem::path root_;
    std::unique_ptr<zuk::Runtime> runtime_;
};

TEST_F(RuntimeTest, LoadsAPlainImageAndRunsItsEntryOnTheMainThread) {
    auto layout = EntryLayout();
    layout.payload = {0xDE, 0xAD, 0xBE, 0xEF};
    WriteFile(root_ / "game" / "DEFAULT.XEX", BuildImage(layout));
    auto& runtime = MakeRuntime();
    ASSERT_EQ(runtime.LoadXexImage("game:\\default.xex"), 0u);
    EXPECT_EQ(guest::Load32(0x82000000), 0xDEADBEEFu);
    EXPECT_EQ(runtime.kernel_state()->title_id(), 0x4D5307E6u);
    auto thread = runtime.PrepareModuleLaunch(crt::ConsoleStartupRoutine());
    ASSERT_TRUE(thread);
    const int before = zuk::testing::g_entry_runs.load();
    const int64_t short_wait = -10 * 10000;                                      // 10 ms, relative
    EXPECT_EQ(thread->Wait(0, 0, 0, &short_wait), zuk::system::kStatusTimeout);  // still suspended
    thread->Resume();
    EXPECT_EQ(thread->Wait(0, 0, 0, nullptr), 0u);
    EXPECT_EQ(thread->exit_code(), 0x1234u);
    EXPECT_EQ(zuk::testing::g_entry_runs.load(), before + 1);
}

TEST_F(RuntimeTest, ImagesTheLoaderRefuses) {
    struct Case {
        const char* name;
        std::function<void(ImageSpec&)> change;
        uint32_t status;
        const char* log;
    };
    const Case cases[] = {
        {"encrypted", [](ImageSpec& s) { s.encryption = 1; }, zuk::system::kStatusNotSupported, "encrypted"},
        {"compressed", [](ImageSpec& s) { s.compression = 1; }, zuk::system::kStatusNotSupported, "compressed"},
        {"base below the image range", [](ImageSpec& s) { s.base = 0x80000000; },
         zuk::system::kStatusInvalidImageFormat, "does not fit"},
        {"data past the image range", [](ImageSpec& s) { s.base = 0x8266FFF0; }, zuk::system::kStatusInvalidImageFormat,
         "does not fit"},
        {"shorter than its declared size", [](ImageSpec& s) { s.image_size = uint32_t(s.payload.size() + 1); },
         zuk::system::kStatusInvalidImageFormat, "image is truncated"},
        {"without security information", [](ImageSpec& s) { s.with_security = false; },
         zuk::system::kStatusInvalidImageFormat, "no security information"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = EntryLayout();
        c.change(layout);
        WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
        auto& runtime = MakeRuntime();
        guest::testing::LogCapture capture("core");
        std::string reason;
        EXPECT_EQ(runtime.LoadXexImage("game:\\default.xex", &reason), c.status);
        bool logged = false;
        for (const auto& line : capture.CategoryLines()) logged |= line.text.find(c.log) != std::string::npos;
        EXPECT_TRUE(logged);
        // The caller gets the same reason, to show it to the player.
        EXPECT_NE(reason.find(c.log), std::string::npos) << reason;
        EXPECT_FALSE(runtime.PrepareModuleLaunch(crt::ConsoleStartupRoutine()));
    }
}

// Bytes after the declared image data are not copied: an image near the end of the range
// loads though the file goes on past the range's end, and what follows it is unchanged.
TEST_F(RuntimeTest, LoadsOnlyTheDeclaredImageSize) {
    auto layout = EntryLayout();
    layout.base = 0x8266FFF8;
    layout.payload = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    layout.image_size = 4;
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    auto& runtime = MakeRuntime();
    guest::Store32(0x8266FFFC, 0x5A5A5A5A);
    ASSERT_EQ(runtime.LoadXexImage("game:\\default.xex"), 0u);
    EXPECT_EQ(guest::Load32(0x8266FFF8), 0x01020304u);
    EXPECT_EQ(guest::Load32(0x8266FFFC), 0x5A5A5A5Au);
}

TEST_F(RuntimeTest, ImageWithoutBaseUsesTheLayoutBase) {
    auto layout = EntryLayout();
    layout.base.reset();
    layout.payload = {1, 2, 3, 4};
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    auto& runtime = MakeRuntime();
    ASSERT_EQ(runtime.LoadXexImage("game:\\default.xex"), 0u);
    EXPECT_EQ(guest::Load32(0x82000000), 0x01020304u);
}

TEST_F(RuntimeTest, MissingImagesAndPathsOutsideTheRoot) {
    std::filesystem::create_directories(root_ / "secret");
    WriteFile(root_ / "secret" / "default.xex", BuildImage(EntryLayout()));
    auto& runtime = MakeRuntime();
    EXPECT_EQ(runtime.LoadXexImage("game:\\default.xex"), zuk::system::kStatusObjectNameNotFound);
    EXPECT_EQ(runtime.LoadXexImage("game:\\..\\secret\\default.xex"), zuk::system::kStatusObjectNameNotFound);
    EXPECT_EQ(runtime.LoadXexImage("nodevice.xex"), zuk::system::kStatusObjectNameNotFound);
    EXPECT_FALSE(runtime.PrepareModuleLaunch(crt::ConsoleStartupRoutine()));
}

// An entry point without a routine gets the console start-up bound there.
TEST_F(RuntimeTest, EntryPointWithoutRoutineRunsTheConsoleStartUp) {
    auto layout = EntryLayout();
    layout.entry = 0x82400000;  // nothing registered there
    WriteFile(root_ / "game" / "default.xex", BuildImage(layout));
    auto& runtime = MakeRuntime();
    ASSERT_EQ(runtime.LoadXexImage("game:\\default.xex"), 0u);
    // Without a start-up to bind there, there is no main thread.
    EXPECT_FALSE(runtime.PrepareModuleLaunch(nullptr));
    auto thread = runtime.PrepareModuleLaunch(crt::ConsoleStartupRoutine());
    ASSERT_TRUE(thread);
    // It runs the start-up, which calls the game's main routine; with a graphics
    // device that cannot be created the main routine returns at once and the
    // thread ends.
    d3d::FailNextCreateDevice();
    thread->Resume();
    thread->Wait(0, 0, 0, nullptr);
    EXPECT_EQ(zuk::runtime::ReplaceRoutine(0x82400000, nullptr), crt::ConsoleStartupRoutine());
    d3d::Reset();
}

TEST(KernelStateTest, AchievementsNotifyOnceAndTerminateStopsNewThreads) {
    zuk::system::KernelState kernel(nullptr);
    auto* manager = kernel.achievement_manager();
    manager->Define({7, "First blood", "Win a round", 10, false});
    std::vector<uint32_t> seen;
    const uint64_t id = manager->RegisterNotificationCallback(
        [&](const zuk::system::AchievementEvent& e) { seen.push_back(e.achievement_id); });
    EXPECT_TRUE(manager->Unlock(0, 7));
    EXPECT_FALSE(manager->Unlock(0, 7));
    EXPECT_FALSE(manager->Unlock(0, 8));
    manager->UnregisterCallback(id);
    EXPECT_EQ(seen, std::vector<uint32_t>{7});
    EXPECT_EQ(manager->callback_count(), 0u);
    kernel.TerminateTitle();
    EXPECT_TRUE(kernel.IsTerminating());
    EXPECT_FALSE(zuk::system::XThread::Create(&kernel, 0x82100000, 0, 0, "late"));
}

TEST(TextTest, Utf8EqualCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"default.xex", "DEFAULT.XEX", true},
        {"Default.Xex", "default.xex", true},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},  // Été / éTÉ
        {"\xD0\x96", "\xD0\xB6", true},                    // Cyrillic Zhe
        {"\xCE\xA3", "\xCF\x83", true},                    // Greek sigma
        {"default.xex", "default.xe", false},
        {"a\xFF", "A\xFF", true},  // stray byte compared as it stands
        {"a\xFF", "a\xFE", false},
        {"\xC3", "\xC3\x89", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zuk::string::utf8_equal_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

TEST(TextTest, Utf8ValidityAndPrintableText) {
    struct Case {
        std::string text;
        bool valid;
        std::string printable;
    };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"", true, ""},
        {"\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x8E\xAE", true, "\xF0\x9F\x8E\xAE"},       // a code point past the first plane
        {"Caf\xE9", false, "Caf\\xE9"},                       // Latin-1
        {"\xC3", false, "\\xC3"},                             // cut short
        {"\xC0\xAF", false, "\\xC0\\xAF"},                    // overlong
        {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {"a\nb\x7F", true, "a\\x0Ab\\x7F"},                   // control characters are shown, not written
        {std::string("a\0b", 3), true, "a\\x00b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zuk::string::utf8_valid(c.text), c.valid) << c.printable;
        EXPECT_EQ(zuk::string::printable(c.text), c.printable);
    }
}

// UTF-16 from the console (message boxes, the UI library's texts) as code points and as UTF-8:
// a pair of surrogates is one character past the first plane.
TEST(TextTest, Utf16ToCodePointsAndUtf8) {
    struct Case {
        std::u16string text;
        std::u32string code_points;
        std::string utf8;
    };
    const Case cases[] = {
        {u"Save?", U"Save?", "Save?"},
        {u"\u00E9\u65E5", U"\u00E9\u65E5", "\xC3\xA9\xE6\x97\xA5"},
        {u"\U0001F3AE ok", U"\U0001F3AE ok", "\xF0\x9F\x8E\xAE ok"},       // D83C DFAE: a game controller
        {std::u16string{0xD83C}, std::u32string{0xD83C}, "\xEF\xBF\xBD"},  // a high surrogate alone
        {std::u16string{0xDFAE, u'a'}, std::u32string{0xDFAE, U'a'},
         "\xEF\xBF\xBD"
         "a"},  // a low one alone
        {std::u16string{0xD83C, 0xD83C, 0xDFAE}, std::u32string{0xD83C, 0x1F3AE}, "\xEF\xBF\xBD\xF0\x9F\x8E\xAE"},
        {u"", U"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zuk::string::utf16_code_points(c.text), c.code_points) << c.utf8;
        EXPECT_EQ(zuk::string::utf16_to_utf8(c.text), c.utf8);
        EXPECT_TRUE(zuk::string::utf8_valid(zuk::string::utf16_to_utf8(c.text)));
    }
}

}  // namespace
