// The text page: its set-up from a table entry, its line count, and the lines
// a frame copies (empty, 8 lines, 9 lines scrolled, a first line past the
// end, a page longer than the copy buffer).
#include <string>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/galleries/text_page.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "../../text/element_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::frontend;
using guest::testing::FakeRoutine;

namespace {

class TextPageTest : public game::text::testing::ElementTest {
protected:
    GuestAddress Text(const std::string& s) {
        const GuestAddress at = Alloc(static_cast<uint32_t>(s.size()) + 1);
        std::memcpy(HostPtr(at), s.c_str(), s.size() + 1);
        return at;
    }
    std::string Copy(const std::string& s, int32_t first, uint32_t capacity = kTextPageBufferBytes) {
        const GuestAddress out = Alloc(capacity + 16);
        std::memset(HostPtr(out), 0x7E, capacity + 16);
        const uint32_t n = CopyTextPageLines(Text(s), first, out, capacity);
        EXPECT_EQ(Load8(out + capacity + 1), 0x7Eu) << "written past the buffer";
        const std::string got(reinterpret_cast<const char*>(HostPtr(out)));
        EXPECT_EQ(got.size(), n);
        return got;
    }
};

TEST_F(TextPageTest, CopiesAtMostEightLinesFromTheFirstLine) {
    struct Case {
        const char* what;
        std::string text;
        int32_t first;
        std::string shown;
    };
    const Case cases[] = {
        {"empty", "", 0, ""},
        {"eight lines", "1\n2\n3\n4\n5\n6\n7\n8", 0, "1\n2\n3\n4\n5\n6\n7\n8"},
        {"nine lines", "1\n2\n3\n4\n5\n6\n7\n8\n9", 0, "1\n2\n3\n4\n5\n6\n7\n8"},
        {"nine lines scrolled", "1\n2\n3\n4\n5\n6\n7\n8\n9", 1, "2\n3\n4\n5\n6\n7\n8\n9"},
        {"first line past the end", "1\n2", 3, ""},
        {"first line just past the last newline", "1\n2", 1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Copy(c.text, c.first), c.shown);
    }
}

TEST_F(TextPageTest, APageLongerThanTheBufferIsCutAtItsLastWholeLine) {
    const std::string line(300, 'a');
    EXPECT_EQ(Copy(line + "\n" + line + "\nb", 0), line);
    // A single line longer than the buffer: cut at the buffer's end.
    EXPECT_EQ(Copy(std::string(600, 'c'), 0).size(), kTextPageBufferBytes - 1);
    // Lines that fit exactly: 519 characters with their newlines.
    const std::string fits = std::string(259, 'd') + "\n" + std::string(259, 'e');
    EXPECT_EQ(Copy(fits, 0), fits);
}

TEST_F(TextPageTest, SetUpTakesTheItemsEntryAndStartCountsItsLines) {
    g_textPageImageData.routineTable = 0x82AC0000;
    const GuestAddress text = Text("one\ntwo\nthree");
    FakeRoutine<decltype(text::GetTableText)> table{&text::GetTableText};
    table.Returns(text);
    const GuestPtr<framework::TaskNode> node = LooseNode();
    SetUpTextPageElement(node, 99, 4, 0x12340000, 20);
    ASSERT_EQ(table.calls().size(), 1u);
    EXPECT_EQ(std::get<0>(table.calls()[0]), 253 + 4 + 20);
    EXPECT_EQ(std::get<1>(table.calls()[0]), 0x12340000u);
    EXPECT_EQ(node->descriptor.Address(), 0x82AC0000u);
    EXPECT_EQ(uint16_t{node->runMask}, 2u);
    TextPageOf(node.Address())->firstLine = 5;
    StartTextPage(node);
    EXPECT_EQ(int32_t{TextPageOf(node.Address())->lineCount}, 3);
    EXPECT_EQ(int32_t{TextPageOf(node.Address())->firstLine}, 0);
    EXPECT_EQ(node->hookEnabled, 1u);
    TextPageOf(node.Address())->text = Text("");
    StartTextPage(node);
    EXPECT_EQ(int32_t{TextPageOf(node.Address())->lineCount}, 1);
    g_textPageImageData = TextPageImageData{};
}

TEST_F(TextPageTest, DrawSetsTheStyleAndDrawsTheCopyAsText) {
    g_textPageImageData.styleFormat = Text("~S3");
    g_textPageImageData.x = 40.0f;
    g_textPageImageData.y = 300.0f;
    FakeRoutine<decltype(render::DebugPrint)> print{&render::DebugPrint};
    FakeRoutine<decltype(text::DrawTextLines)> draw{&text::DrawTextLines};
    const GuestPtr<framework::TaskNode> node = LooseNode();
    TextPageOf(node.Address())->text = Text("100%s\nb");
    DrawTextPage(node);
    ASSERT_EQ(print.calls().size(), 1u);
    EXPECT_EQ(std::get<0>(print.calls()[0]), g_textPageImageData.styleFormat);
    ASSERT_EQ(draw.calls().size(), 1u);
    EXPECT_EQ(std::get<0>(draw.calls()[0]), 40.0f);
    EXPECT_EQ(std::get<1>(draw.calls()[0]), 300.0f);
    EXPECT_EQ(std::get<2>(draw.calls()[0]), render::LiteralFormat());
    g_textPageImageData = TextPageImageData{};
}

}  // namespace
