// The text renderer on the recording device and the UI library stand-in: real
// glyphs drawn into a render target's pixel store and resolved into its
// texture; and the text sprites that show such textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/render/device/render_target_pass.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/menus/screens.h"
#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/render_pass.h"
#include "game/render/device/render_target.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/render/device/texture_fixture.h"
#include "game/text/text_renderer.h"
#include "game/text/text_sprite.h"
#include "standins/graphics/xgraphics.h"
#include "standins/xapi/multibyte.h"
#include "standins/xui/xui.h"
#include "game/platform/memory.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using guest::testing::FakeRoutine;
using RT = GuestPtr<render::RenderTargetObject>;

namespace {

constexpr uint32_t kColourFormat = 0x18280186;
constexpr uint32_t kInk = 0xFF2040C0;  // the caller's colour, 0xAARRGGBB
constexpr uint32_t kBeforeMark = 0x12345678;

class TextRendererTest : public render::device_testing::TextureTest {
protected:
    TextRendererTest() {
        xui::Reset();
        Store32(::game::image::kFormatCodeTable + 4 * kRenderedTextFormatCode, kColourFormat);
        Store32(::game::image::kFormatCodeTable + 4 * render::kFormatCodeDepth, 0x1A220197);
        StoreFloat(::game::image::kTileCountEstimate, 1.0e-7f);
        Store32(::game::image::kTextureObjectClass + 4 * render::kTextureSlotCreate,
                GUEST_ADDRESS_OF(render::CreateTexture));
        Store32(::game::image::kRenderTargetClass + 4, deleteTarget_.address());
        Store32(::game::image::kRenderTargetClass + 4 * render::kTextureSlotCreate,
                GUEST_ADDRESS_OF(render::CreateTexture));
        Store32(::game::image::kRenderTargetClass + 12, GUEST_ADDRESS_OF(render::TextureDestructBase));
        deleteTarget_.Invokes([this](GuestAddress target, uint32_t flags) {
            ++deletedTargets_;
            return render::DeleteRenderTarget(RT(target), flags).Address();
        });
        Activate();
        render::SetViewportRect(w(), 0, 0, 320, 180, 0);
        render::SetClearColour(w(), 0.0f, 0.0f, 1.0f, 1.0f);  // opaque blue
        // The frame's own target, begun as a pass would begin it.
        main_ = RT(platform::OperatorNew(sizeof(render::RenderTargetObject)));
        render::RenderTargetConstruct(main_);
        EXPECT_EQ(render::CreateRenderTarget(main_, 320, 180, kRenderedTextFormatCode, 0, 1, 0), 1u);
        render::BeginRenderTarget(main_, 0, 0, 0);
        render::ClearRenderTarget(w(), 15);
        d3d::TargetPixels()->At(3, 4) = kBeforeMark;  // something the frame drew before
        // The frame driver ends and resumes the pass on the frame's main target.
        render::RenderGlobalsBlock()->mainTarget = main_.Address();

        TextRendererImageData& image = g_textRendererImageData;
        image = TextRendererImageData{};
        image.fontName = Wide("Body");
        image.fontLocation = Wide("game:\\fonts\\none.ttf");
        image.fontSize = 24.0f;
        image.measureWidth = 1280.0f;
        image.measureHeight = 720.0f;
        renderer_ = GuestPtr<TextRenderer>(Alloc(sizeof(TextRenderer)));
        TextRendererConstruct(renderer_);
        Store32(kTextRendererAddress, renderer_.Address());
    }
    ~TextRendererTest() override { xui::Reset(); }

    GuestAddress Wide(const std::string& text) {
        GuestAddress at = Alloc(2 * static_cast<uint32_t>(text.size()) + 2);
        for (size_t i = 0; i < text.size(); ++i) Store16(at + 2 * static_cast<uint32_t>(i), uint8_t(text[i]));
        return at;
    }
    void Start() {
        ASSERT_EQ(StartTextRenderer(renderer_), 1u);
        d3d::ClearLog();
    }
    // The texels of a rendered texture, row after row.
    struct Texels {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> argb;
        uint32_t Count(uint32_t not_) const {
            uint32_t n = 0;
            for (uint32_t t : argb) n += t != not_;
            return n;
        }
    };
    Texels Read(GuestAddress texture) {
        Texels out;
        GuestAddress header = render::GetTextureBaseResource(texture);
        xg::LevelLayout l = xg::LevelOf(header, 0);
        out.width = l.width;
        out.height = l.height;
        for (uint32_t y = 0; y < l.height; ++y)
            for (uint32_t x = 0; x < l.width; ++x) out.argb.push_back(Load32(l.address + y * l.rowPitch + 4 * x));
        return out;
    }
    // The measured size of `text` in the renderer's font.
    std::pair<int32_t, int32_t> Measure(const std::string& text) {
        GuestAddress out = Alloc(8);
        MeasureWideText(renderer_, Wide(text), GuestPtr<be<int32_t>>(out), GuestPtr<be<int32_t>>(out + 4));
        return {static_cast<int32_t>(Load32(out)), static_cast<int32_t>(Load32(out + 4))};
    }
    uint32_t Cleared() const { return 0xFF0000FF; }

    RT main_;
    GuestPtr<TextRenderer> renderer_;
    uint32_t deletedTargets_ = 0;
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> deleteTarget_{0x82FF0600};
};

TEST_F(TextRendererTest, NothingIsCreatedOrAskedOfTheDeviceBeforeASuccessfulStart) {
    d3d::ClearLog();
    EXPECT_EQ(RenderTextToTexture(renderer_, PlaceString("Hello"), kInk), 0u);
    EXPECT_TRUE(d3d::Log().empty());
    EXPECT_TRUE(xui::Calls().empty());
    // No renderer at all is the same.
    EXPECT_EQ(RenderTextToTexture(GuestPtr<TextRenderer>(nullptr), PlaceString("Hello"), kInk), 0u);
}

TEST_F(TextRendererTest, EachStartStepCanFailAndLeavesTheRendererNotReady) {
    const std::vector<std::string> steps = {"StartRenderer", "CreateDrawingContext", "Initialise", "RegisterTypeface",
                                            "CreateFont"};
    for (size_t failing = 0; failing < steps.size(); ++failing) {
        xui::Reset();
        TextRendererConstruct(renderer_);
        xui::FailNext(static_cast<xui::Step>(failing));
        EXPECT_EQ(StartTextRenderer(renderer_), 0u) << steps[failing];
        EXPECT_EQ(renderer_->ready, 0) << steps[failing];
        std::vector<std::string> expected(steps.begin(), steps.begin() + static_cast<long>(failing) + 1);
        EXPECT_EQ(xui::CallNames(), expected);
        d3d::ClearLog();
        EXPECT_EQ(RenderTextToTexture(renderer_, PlaceString("x"), kInk), 0u);
        EXPECT_TRUE(d3d::Log().empty());
        // Not ready: stopping does nothing.
        size_t calls = xui::Calls().size();
        StopTextRenderer(renderer_);
        EXPECT_EQ(xui::Calls().size(), calls);
    }
}

TEST_F(TextRendererTest, StartTakesItsStepsInOrderWithTheirArguments) {
    Start();
    EXPECT_EQ(xui::CallNames(), (std::vector<std::string>{"StartRenderer", "CreateDrawingContext", "Initialise",
                                                          "RegisterTypeface", "CreateFont"}));
    const auto& calls = xui::Calls();
    EXPECT_EQ(calls[0].args[0], w()->device);
    EXPECT_EQ(calls[0].args[1], w().Address() + offsetof(render::RenderDeviceWrapper, presentParameters));
    EXPECT_EQ(calls[2].args[0], 12u);
    EXPECT_EQ(calls[3].args[1], 1u);
    EXPECT_EQ(calls[4].args[0], g_textRendererImageData.fontName);
    EXPECT_NE(renderer_->context, 0u);
    EXPECT_NE(renderer_->font, 0u);
    EXPECT_EQ(renderer_->ready, 1);
    // The game's font file is not there: DejaVu Sans stands in.
    EXPECT_NE(xui::FontFile().find("DejaVuSans.ttf"), std::string::npos);
    StopTextRenderer(renderer_);
    EXPECT_EQ(renderer_->font, 0u);
    EXPECT_EQ(renderer_->context, 0u);
    std::vector<std::string> names = xui::CallNames();
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{"ReleaseFont", "DestroyDrawingContext", "ShutDownRenderer", "ShutDown"}));
}

// The renderer's one virtual operation, its deleting destructor: the stop
// steps, the base class's table, and the object freed only when bit 0 is set.
TEST_F(TextRendererTest, TheDeletingDestructorStopsTheRendererAndTakesTheBaseClass) {
    FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(platform::kFreeHook, 0x82300100);
    const GuestAddress table = Alloc(4);
    Store32(table, GUEST_ADDRESS_OF(TextRendererDelete));
    g_textRendererImageData.classTable = table;
    g_textRendererImageData.baseClass = 0x82001230;
    for (uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        xui::Reset();
        TextRendererConstruct(renderer_);
        ASSERT_EQ(renderer_->classWord, table);
        ASSERT_EQ(StartTextRenderer(renderer_), 1u);
        const size_t calls = xui::Calls().size(), freed = free.callCount();
        EXPECT_EQ(CallVirtual<GuestAddress>(renderer_.Address(), 0, flags), renderer_.Address());
        std::vector<std::string> names = xui::CallNames();
        ASSERT_EQ(names.size(), calls + 4);
        EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
                  (std::vector<std::string>{"ReleaseFont", "DestroyDrawingContext", "ShutDownRenderer", "ShutDown"}));
        EXPECT_EQ(renderer_->font, 0u);
        EXPECT_EQ(renderer_->context, 0u);
        EXPECT_EQ(renderer_->classWord, 0x82001230u);
        ASSERT_EQ(free.callCount() - freed, flags);
        if (flags) EXPECT_EQ(std::get<0>(free.calls().back()), renderer_.Address());
    }
    // A renderer that never started only takes the base class.
    xui::Reset();
    TextRendererConstruct(renderer_);
    CallGuest<void>(GUEST_ADDRESS_OF(TextRendererDestruct), renderer_);
    EXPECT_TRUE(xui::Calls().empty());
    EXPECT_EQ(renderer_->classWord, 0x82001230u);
}

TEST_F(TextRendererTest, TheTextureHasTheMeasuredSizeAndRealInk) {
    Start();
    auto [w0, h0] = Measure("Wave");
    ASSERT_GT(w0, 0);
    ASSERT_GT(h0, 0);
    GuestAddress texture = RenderTextToTexture(renderer_, PlaceString("Wave"), kInk);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(render::GetTextureWidth(texture), w0);
    EXPECT_EQ(render::GetTextureHeight(texture), h0);
    Texels t = Read(texture);
    ASSERT_EQ(t.width, uint32_t(w0));
    // Outside the ink the cleared colour, fully covered texels the caller's,
    // and anti-aliased ones between.
    uint32_t cleared = 0, full = 0, other = 0;
    for (uint32_t texel : t.argb) {
        if (texel == Cleared()) ++cleared;
        else if (texel == kInk) ++full;
        else ++other;
    }
    EXPECT_GT(cleared, t.argb.size() / 2);
    EXPECT_GT(full, 10u);
    EXPECT_GT(other, 0u);
    // The drawing sequence on the context.
    std::vector<std::string> names = xui::CallNames();
    std::vector<std::string> tail(names.end() - 9, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"MeasureText", "BeginDrawing", "SetTransform", "SetTransform",
                                              "SelectFont", "SetColour", "DrawText", "EndDrawing", "Present"}));
    EXPECT_EQ(xui::Calls()[names.size() - 4].args[1], uint64_t{kInk});
}

TEST_F(TextRendererTest, WideLettersInkMoreThanDotsAndTheSameTextGivesTheSameTexels) {
    Start();
    Texels wide = Read(RenderTextToTexture(renderer_, PlaceString("W"), kInk));
    Texels dot = Read(RenderTextToTexture(renderer_, PlaceString("."), kInk));
    EXPECT_GT(wide.Count(Cleared()), dot.Count(Cleared()));
    Texels again = Read(RenderTextToTexture(renderer_, PlaceString("W"), kInk));
    EXPECT_EQ(again.argb, wide.argb);
}

TEST_F(TextRendererTest, TheFramesTargetIsCurrentAgainWithWhatItHeld) {
    Start();
    for (int i = 0; i < 4; ++i) render::ViewportMapping()->value[i] = 9.0f;
    ASSERT_NE(RenderTextToTexture(renderer_, PlaceString("Back"), kInk), 0u);
    // The device's viewport floats were set for the text target.
    const float mapping[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(render::ViewportMapping()->value[i], mapping[i]) << i;
    EXPECT_EQ(d3d::State().renderTargets[0], main_->surface);
    d3d::PixelStore* store = d3d::TargetPixels();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->At(3, 4), kBeforeMark);
    EXPECT_EQ(store->At(100, 100), Cleared());
    // The text target was viewed whole, depth 0..1.
    std::vector<d3d::Call> viewports = d3d::CallsNamed("D3DSetViewport");
    auto [w0, h0] = Measure("Back");
    bool whole = false;
    for (const d3d::Call& v : viewports)
        whole = whole || (v.args[0] == 0 && v.args[1] == 0 && v.args[2] == uint64_t(w0) && v.args[3] == uint64_t(h0) &&
                          v.ArgFloat(4) == 0.0f && v.ArgFloat(5) == 1.0f);
    EXPECT_TRUE(whole);
}

TEST_F(TextRendererTest, LongTextsAreCutToThirtyOneCharactersAndEmptyOnesGiveNothing) {
    Start();
    std::string name(1000, 'n');
    GuestAddress texture = RenderTextToTexture(renderer_, PlaceString(name), kInk);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(render::GetTextureWidth(texture), Measure(std::string(31, 'n')).first);
    // Nothing to measure: no 0 x 0 target, the frame's target untouched.
    d3d::ClearLog();
    EXPECT_EQ(RenderTextToTexture(renderer_, PlaceString(""), kInk), 0u);
    EXPECT_EQ(RenderTextToTexture(renderer_, 0, kInk), 0u);
    EXPECT_TRUE(d3d::Log().empty());
}

TEST_F(TextRendererTest, ATargetTheDeviceLayerRefusesIsDeletedAndGivesNoTexture) {
    // A text far too large for the frame memory's bands.
    g_textRendererImageData.fontSize = 1000.0f;
    g_textRendererImageData.measureWidth = 65535.0f;
    g_textRendererImageData.measureHeight = 65535.0f;
    Start();
    EXPECT_EQ(RenderTextToTexture(renderer_, PlaceString(std::string(31, 'W')), kInk), 0u);
    EXPECT_EQ(deletedTargets_, 1u);
    EXPECT_EQ(d3d::State().renderTargets[0], main_->surface);  // the frame's target was never left
}

// ---- text sprites ---------------------------------------------------------------------------

class TextSpriteTest : public TextRendererTest {
protected:
    // The real screen objects under a real task: each spawn is a child of
    // the parent task, seen in the pool in spawn order.
    static constexpr uint32_t kNodes = 16;
    TextSpriteTest() {
        g_textSpriteImageData.screenObjectTag = 0x82AB0000;
        StoreFloat(text::kScreenObjectHalfAddress, 0.5f);
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, kNodes);
        framework::Scheduler()->manager = manager_;
        sprite_ = GuestPtr<TextSprite>(Alloc(sizeof(TextSprite)));
        parent_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0).Address();
        InitTextSpriteParams(sprite_, parent_, 1);
    }
    struct Spawn {
        GuestAddress parent, holder;
        float x, y;
        GuestAddress vector, alpha, node;
    };
    // The screen objects spawned under the parent so far, oldest first.
    std::vector<Spawn> Spawns() const {
        std::vector<std::pair<uint32_t, GuestAddress>> found;
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<framework::TaskNode> n = GuestPtr<framework::TaskNode>(manager_->nodes) + int32_t(i);
            if (framework::IsFreeTask(n) || n->parent.Address() != parent_) continue;
            if (Load32(n.Address()) != ::game::image::kScreenObjectDescriptor) continue;
            found.push_back({uint32_t(n->serial), n.Address()});
        }
        std::sort(found.begin(), found.end());
        std::vector<Spawn> spawns;
        for (auto [serial, node] : found) {
            GuestPtr<text::ScreenObject> o(node);
            spawns.push_back({GuestPtr<framework::TaskNode>(node)->parent.Address(), o->textureSet,
                              float(o->entry.base[0]) - float(o->entry.widthA),
                              float(o->entry.base[1]) - float(o->entry.heightA), o->followVector, o->followAlpha,
                              node});
        }
        return spawns;
    }
    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TextSprite> sprite_;
    GuestAddress parent_ = 0;
};

TEST_F(TextSpriteTest, InitSetsTheRecord) {
    EXPECT_EQ(uint32_t(sprite_->displayTask), 0u);
    EXPECT_FALSE(sprite_->holder);
    EXPECT_EQ(uint32_t(sprite_->parentTask), parent_);
    EXPECT_EQ(float(sprite_->vector[3]), 1.0f);
    EXPECT_EQ(float(sprite_->shownFactor), 1.0f);
    InitTextSpriteParams(sprite_, parent_, 0);
    EXPECT_EQ(float(sprite_->shownFactor), 0.0f);
}

TEST_F(TextSpriteTest, CreateMoveRecreateAndDestroy) {
    Start();
    CreateTextSprite(sprite_, PlaceString("Player"), 10.0f, 20.0f, 0.5f, 9.0f, kInk);
    std::vector<Spawn> spawns = Spawns();
    ASSERT_EQ(spawns.size(), 1u);
    auto [w0, h0] = Measure("Player");
    EXPECT_EQ(float(sprite_->size[0]), float(w0));
    EXPECT_EQ(float(sprite_->size[1]), float(h0));
    EXPECT_EQ(float(sprite_->size[3]), 1.0f);
    const Spawn s = spawns[0];
    EXPECT_EQ(s.parent, parent_);
    EXPECT_EQ(s.holder, sprite_->holder.Address());
    EXPECT_EQ(s.x, 10.0f);
    EXPECT_EQ(s.y, 20.0f);
    EXPECT_EQ(s.vector, sprite_.Address() + offsetof(TextSprite, vector));
    EXPECT_EQ(s.alpha, sprite_.Address() + offsetof(TextSprite, shownFactor));
    EXPECT_EQ(uint32_t(sprite_->displayTask), s.node);

    SetTextSpritePosition(sprite_, 100.0f, 40.0f);
    GuestPtr<render::SpriteEntry> entry(GuestPtr<render::SpriteList>(s.node)->entries);
    EXPECT_EQ(float(entry->base[0]), 100.0f + float(w0) * 0.5f);
    EXPECT_EQ(float(entry->base[1]), 40.0f + float(h0) * 0.5f);

    // Re-created: one task told to end, one texture freed.
    GuestAddress firstNode = s.node;
    CreateTextSprite(sprite_, PlaceString("Other"), 0.0f, 0.0f, 0.0f, 0.0f, kInk);
    spawns = Spawns();
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0].node, firstNode);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(firstNode)->command, framework::kTaskCommandEnd);
    EXPECT_EQ(deletedTargets_, 1u);

    DestroyTextSprite(sprite_);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(spawns[1].node)->command, framework::kTaskCommandEnd);
    EXPECT_EQ(deletedTargets_, 2u);
    EXPECT_EQ(uint32_t(sprite_->displayTask), 0u);
    EXPECT_FALSE(sprite_->holder);
    DestroyTextSprite(sprite_);
    EXPECT_EQ(deletedTargets_, 2u);
}

TEST_F(TextSpriteTest, AnEmptyTextChangesNothing) {
    Start();
    CreateTextSprite(sprite_, PlaceString(""), 0.0f, 0.0f, 0.0f, 0.0f, kInk);
    EXPECT_TRUE(Spawns().empty());
    EXPECT_EQ(uint32_t(sprite_->displayTask), 0u);
    CreateTextSprite(sprite_, PlaceString("Kept"), 0.0f, 0.0f, 0.0f, 0.0f, kInk);
    GuestAddress node = sprite_->displayTask;
    CreateTextSprite(sprite_, PlaceString(""), 0.0f, 0.0f, 0.0f, 0.0f, kInk);
    EXPECT_EQ(uint32_t(sprite_->displayTask), node);
    EXPECT_EQ(deletedTargets_, 0u);
}

TEST_F(TextSpriteTest, WithoutARendererTheSpriteHasNoTextureAndTheDefaultSize) {
    // Not started: no texture, a holder without one, 32 x 32.
    SetTextSpritePosition(sprite_, 5.0f, 5.0f);  // before any create: nothing
    CreateTextSprite(sprite_, PlaceString("Nobody"), 0.0f, 0.0f, 0.0f, 0.0f, kInk);
    std::vector<Spawn> spawns = Spawns();
    ASSERT_EQ(spawns.size(), 1u);
    ASSERT_TRUE(sprite_->holder);
    EXPECT_EQ(uint32_t(sprite_->holder->textures), 0u);
    EXPECT_EQ(float(sprite_->size[0]), 32.0f);
    EXPECT_EQ(float(sprite_->size[1]), 32.0f);
    SetTextSpritePosition(sprite_, 100.0f, 40.0f);
    GuestPtr<render::SpriteEntry> entry(GuestPtr<render::SpriteList>(spawns[0].node)->entries);
    EXPECT_EQ(float(entry->base[0]), 116.0f);
    EXPECT_EQ(float(entry->base[1]), 56.0f);
    DestroyTextSprite(sprite_);
}

TEST_F(TextSpriteTest, TextureSizeOfHolders) {
    GuestAddress out = Alloc(8);
    auto size = [&](GuestAddress holder, uint32_t index) {
        int32_t r = render::GetTextureSize(GuestPtr<be<uint32_t>>(out), GuestPtr<be<uint32_t>>(out + 4), holder, index);
        return std::tuple{Load32(out), Load32(out + 4), r};
    };
    EXPECT_EQ(size(0, 0), (std::tuple{32u, 32u, 32}));
    GuestPtr<render::TextureSetHolder> empty = MakeSingleTextureHolder(0);
    EXPECT_EQ(size(empty.Address(), 0), (std::tuple{32u, 32u, 32}));
    EXPECT_EQ(uint32_t(empty->count), 1u);
    EXPECT_EQ(empty->borrowed, 0);
    Start();
    GuestAddress texture = RenderTextToTexture(renderer_, PlaceString("ab"), kInk);
    GuestPtr<render::TextureSetHolder> one = MakeSingleTextureHolder(texture);
    auto [w0, h0] = Measure("ab");
    EXPECT_EQ(size(one.Address(), 0), (std::tuple{uint32_t(w0), uint32_t(h0), h0}));
    // An element past the holder's count is no texture.
    EXPECT_EQ(size(one.Address(), 1), (std::tuple{32u, 32u, 32}));
}

}  // namespace
