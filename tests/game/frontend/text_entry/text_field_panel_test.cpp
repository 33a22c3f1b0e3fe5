// The text field panel: the short and long box, the printed characters and
// mask glyphs, the marker colours, the caret's blink, the fades and the
// texture-use bits, with and without the screen's texture resource.
#include <gtest/gtest.h>

#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/frontend/text_entry/screen_sprites.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "entry_task_fixture.h"

namespace game::frontend {
namespace {

using framework::kTaskWorkOffset;
using framework::Scheduler;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr uint32_t kFieldWork = kTaskWorkOffset;

class TextFieldPanelTest : public testing::EntryTaskTest {
protected:
    TextFieldPanelTest() {
        owner_ = Spawn(GuestPtr<TaskNode>());
        group_ = Spawn(owner_);
        child_ = Spawn(group_);
        entryNode_ = Spawn(child_);
        resource_ = CreateTextureResource(root(), 0, 0);
        resource_->data = Alloc(64);
        Store32(owner_.Address() + kFieldWork + 36, resource_.Address());
        TextFieldImageData& d = g_textFieldImageData;
        d = {};
        d.shortBoxWidth = 100, d.longBoxWidth = 200, d.boxHeight = 10, d.shortBoxX = 1, d.longBoxX = 2, d.boxFactor = 3;
        d.fadeStep = 0.5f, d.caretX = 5, d.caretY = 6, d.caretDepth = 0.25f, d.keySize = 8;
        d.headFormat = PlaceString("<head>"), d.markerHeadFormat = PlaceString("<markers>");
        d.characterFormat = PlaceString("%c"), d.maskFormat = PlaceString("*"), d.markerFormat = PlaceString("<m>");
        load_.Returns(Alloc(32));
        buffer_ = Alloc(16);
    }
    ~TextFieldPanelTest() override { g_textFieldImageData = {}; }
    GuestPtr<TaskNode> root() { return owner_; }
    GuestPtr<TaskNode> Spawn(GuestPtr<TaskNode> parent) {
        GuestPtr<TaskNode> n = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
        n->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return n;
    }
    GuestPtr<TextEntry> Entry() { return GuestPtr<TextEntry>(entryNode_.Address() + kFieldWork); }
    GuestPtr<TextFieldPanel> Make(int32_t max, const char* text = "", uint32_t masked = 0) {
        Entry()->maxLength = max, Entry()->buffer = buffer_, Entry()->masked = masked;
        std::memset(HostPtr(buffer_), 0, 16);
        std::strcpy(reinterpret_cast<char*>(HostPtr(buffer_)), text);
        Entry()->length = int32_t(std::strlen(text));
        return GuestPtr<TextFieldPanel>(CreateTextFieldPanel(entryNode_.Address(), 2, 0, 50.0f, 60.0f, 1.0f));
    }
    GuestPtr<ScreenSprite> Box(GuestPtr<TextFieldPanel> p) { return GuestPtr<ScreenSprite>(p->box); }
    GuestPtr<ScreenSprite> Caret(GuestPtr<TextFieldPanel> p) { return GuestPtr<ScreenSprite>(p->caret); }
    // What the character and mask prints wrote since the last reset.
    std::vector<uint64_t> Characters() {
        std::vector<uint64_t> out;
        for (const auto& c : print_.calls()) {
            if (std::get<0>(c) == g_textFieldImageData.characterFormat) out.push_back(std::get<1>(c));
            if (std::get<0>(c) == g_textFieldImageData.maskFormat) out.push_back('*');
        }
        return out;
    }
    std::vector<uint64_t> Markers() {
        std::vector<uint64_t> out;
        for (const auto& c : print_.calls())
            if (std::get<0>(c) == g_textFieldImageData.markerFormat) out.push_back(std::get<1>(c));
        return out;
    }

    GuestPtr<TaskNode> owner_, group_, child_, entryNode_;
    GuestPtr<TextureResource> resource_;
    GuestAddress buffer_ = 0;
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> load_{GUEST_ADDRESS_OF(render::LoadTextureSet)};
    FakeRoutine<void(int32_t)> reset_{GUEST_ADDRESS_OF(render::ResetDebugText)};
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint64_t, uint64_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrint)};
};

TEST_F(TextFieldPanelTest, ShortAndLongBoxes) {
    struct BoxCase {
        int32_t capacity;
        uint8_t texture;
        float width, x;
    };
    resource_->loadedSize = 5000;
    for (const BoxCase& b : {BoxCase{4, 1, 100.0f, 50.0f + 1 * 3}, BoxCase{5, 0, 200.0f, 50.0f + 2 * 3}}) {
        GuestPtr<TextFieldPanel> p = Make(b.capacity);
        ASSERT_TRUE(p);
        EXPECT_EQ(std::get<1>(load_.calls().back()), 5000u) << "the loaded size bounds the texture sets";
        EXPECT_EQ(p->capacity, b.capacity);
        EXPECT_EQ(Box(p)->textureIndex, b.texture);
        EXPECT_FLOAT_EQ(Box(p)->entry.sizeX, b.width);
        EXPECT_FLOAT_EQ(Box(p)->entry.position.x, b.x);
        EXPECT_FLOAT_EQ(Box(p)->entry.position.y, 70.0f);
        EXPECT_EQ(Caret(p)->textureIndex, 2);
        EXPECT_FLOAT_EQ(Caret(p)->entry.sizeX, 8.0f);
    }
}

TEST_F(TextFieldPanelTest, TextAndMarkers) {
    GuestPtr<TextFieldPanel> p = Make(5, "AB");
    SetTextFieldState(p.Address(), 2);
    Frame();
    EXPECT_EQ(Characters(), (std::vector<uint64_t>{'A', 'B', ' '}));
    EXPECT_EQ(Markers(),
              (std::vector<uint64_t>{kMarkerFilled, kMarkerFilled, kMarkerCurrent, kMarkerFree, kMarkerFree}));
}

TEST_F(TextFieldPanelTest, MaskedTextPrintsGlyphs) {
    GuestPtr<TextFieldPanel> p = Make(4, "12", 1);
    SetTextFieldState(p.Address(), 2);
    Frame();
    EXPECT_EQ(Characters(), (std::vector<uint64_t>{'*', '*', ' '}));
}

TEST_F(TextFieldPanelTest, CaretBlinksAndHidesWhenFull) {
    GuestPtr<TextFieldPanel> p = Make(5, "AB");
    SetTextFieldState(p.Address(), 3);
    std::vector<int> shown;
    for (int t = 0; t < 64; ++t) {
        Frame();
        shown.push_back(Caret(p)->entry.visible);
    }
    for (int t = 0; t < 64; ++t) EXPECT_EQ(shown[size_t(t)], (t & 16) ? 1 : 0) << t;
    EXPECT_FLOAT_EQ(Caret(p)->entry.position.x, 50.0f + 80.0f + 5.0f);
    EXPECT_FLOAT_EQ(Caret(p)->entry.position.z, 0.75f);
    Entry()->length = 5;
    for (int t = 0; t < 32; ++t) {
        Frame();
        ASSERT_EQ(Caret(p)->entry.visible, 0);
    }
}

TEST_F(TextFieldPanelTest, FadesInAndOutAndMarksVisibleTextures) {
    GuestPtr<TextFieldPanel> p = Make(5);
    SetTextFieldState(p.Address(), 1);
    Frame();
    EXPECT_FLOAT_EQ(p->fade, 0.5f);
    EXPECT_EQ(uint64_t(resource_->usedTextures[0]), 1u) << "the long box's texture 0";
    Frame();
    Frame();
    EXPECT_EQ(p->state, 2u);
    EXPECT_FLOAT_EQ(Box(p)->entry.colour.w, 1.0f);
    SetTextFieldState(p.Address(), 4);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(p->state, 5u);
    EXPECT_EQ(Box(p)->entry.visible, 0);
    EXPECT_FLOAT_EQ(Box(p)->entry.colour.w, 0.0f);
}

TEST_F(TextFieldPanelTest, WithoutTheResourceNoTextureIsBoundAndThePanelStillWorks) {
    Store32(owner_.Address() + kFieldWork + 36, 0);
    GuestPtr<TextFieldPanel> p = Make(5, "A");
    ASSERT_TRUE(p);
    EXPECT_TRUE(load_.calls().empty());
    EXPECT_EQ(Box(p)->texture, 0u);
    SetTextFieldState(p.Address(), 1);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(p->state, 2u);
    EXPECT_EQ(uint64_t(resource_->usedTextures[0]), 0u);
    // A panel with no owner levels at all.
    GuestPtr<TaskNode> lone = Spawn(GuestPtr<TaskNode>());
    EXPECT_EQ(FindPanelTextureResource(lone.Address()), 0u);
}

}  // namespace
}  // namespace game::frontend
