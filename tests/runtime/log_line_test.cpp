// The lines of ZUK_LOG: formatted as fmt formats them, cut with a mark past
// their most bytes, written without a host allocation; and asking whether a
// category logs a level registers nothing.
#include <algorithm>
#include <cstring>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include "support/host_allocations.h"
#include "support/host_allocations.inc"
#include "support/log_capture.h"
#include "zuk/log.h"
#include "zuk/logging.h"

namespace {

using guest::testing::LogCapture;

constexpr const char* kCategory = "logline_test";

TEST(LogLineTest, LinesReadAsFmtFormatsThem) {
    LogCapture capture(kCategory);
    const std::string wide(300, 'w');
    ZUK_LOG_INFO(kCategory, "plain");
    ZUK_LOG_INFO(kCategory, "{} {:08X} {:.3f} {:>6}|{}", -12, 0xBEEFu, 1.25f, "r", 'c');
    ZUK_LOG_WARN(kCategory, "{}", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    ZUK_LOG_ERROR(kCategory, "{}:{}", wide, wide.size());
    ZUK_LOG_DEBUG(kCategory, "{}", std::string(zuk::log::kLineBytes, 'x'));
    const std::string expected[] = {
        "plain",
        fmt::format("{} {:08X} {:.3f} {:>6}|{}", -12, 0xBEEFu, 1.25f, "r", 'c'),
        "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
        fmt::format("{}:{}", wide, wide.size()),
        std::string(zuk::log::kLineBytes, 'x'),
    };
    const spdlog::level::level_enum levels[] = {spdlog::level::info, spdlog::level::info, spdlog::level::warn,
                                                spdlog::level::err, spdlog::level::debug};
    const auto lines = capture.CategoryLines();
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i]) << "line " << i;
        EXPECT_EQ(lines[i].level, levels[i]) << "line " << i;
    }
}

TEST(LogLineTest, ALineLongerThanItsMostBytesIsCutWithAMark) {
    LogCapture capture(kCategory);
    const size_t most = zuk::log::kLineBytes;
    const std::string mark(zuk::log::kCutMark);
    ZUK_LOG_INFO(kCategory, "{}", std::string(most + 1, 'a'));
    ZUK_LOG_INFO(kCategory, "{}{}", std::string(most, 'b'), 12345);
    const auto lines = capture.CategoryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, std::string(most - mark.size(), 'a') + mark);
    EXPECT_EQ(lines[1].text, std::string(most - mark.size(), 'b') + mark);
}

// Keeps the last line's text in a fixed buffer: a sink that allocates nothing.
class FixedSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    char text[64] = {};
    size_t size = 0;
    int lines = 0;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        size = std::min(msg.payload.size(), sizeof(text));
        std::memcpy(text, msg.payload.data(), size);
        ++lines;
    }
    void flush_() override {}
};

TEST(LogLineTest, WritingALineAllocatesNothing) {
    zuk::SetLogLevel(kCategory, spdlog::level::info);
    auto sink = std::make_shared<FixedSink>();
    zuk::AddSink(sink);
    ZUK_LOG_INFO(kCategory, "warm {}", 1);  // the sinks' first line sets up their clocks
    guest::testing::StartCountingHostAllocations();
    for (int i = 0; i < 10; ++i) ZUK_LOG_INFO(kCategory, "line {} of {:.2f} with {}", i, 2.5, "words");
    const long allocations = guest::testing::StopCountingHostAllocations();
    zuk::RemoveSink(sink);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(sink->lines, 11);
    EXPECT_EQ(std::string(sink->text, sink->size), "line 9 of 2.50 with words");
}

TEST(LogLineTest, AskingWhetherACategoryLogsRegistersNothing) {
    constexpr const char* kUnasked = "logline_never_written";
    ASSERT_EQ(zuk::GetLoggerRaw(kUnasked), nullptr);
    zuk::SetDefaultLogLevel(spdlog::level::info);
    EXPECT_TRUE(zuk::log::Enabled(kUnasked, zuk::log::Level::warn));
    EXPECT_FALSE(zuk::log::Enabled(kUnasked, zuk::log::Level::debug));
    EXPECT_EQ(zuk::GetLoggerRaw(kUnasked), nullptr);
    // Its first line written registers it at the default level.
    constexpr const char* kWritten = "logline_written";
    ZUK_LOG_WARN(kWritten, "first");
    ASSERT_NE(zuk::GetLoggerRaw(kWritten), nullptr);
    EXPECT_EQ(zuk::GetLoggerRaw(kWritten)->level(), spdlog::level::info);
}

TEST(LogLineTest, TheProgramsCategoriesAreThereBeforeAnyLine) {
    for (const char* category : {"core", "cpu", "game", "input", "io", "render", "sound", "task"})
        EXPECT_NE(zuk::GetLoggerRaw(category), nullptr) << category;
}

}  // namespace
