// The static initialisers: after the start-up's list every listed global has
// its starting state, and the exit list runs last added first.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/play_record.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/main/static_init.h"
#include "game/opponent/cpu_records.h"
#include "game/platform/mersenne_twister.h"
#include "game/platform/sound/voice_pool.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/device/occlusion_query.h"
#include "game/render/draw/text_layout.h"
#include "game/render/model_instance.h"
#include "game/render/view_records.h"
#include "game/sound/music.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_state.h"
#include "game/text/screens/button_assignments.h"
#include "standins/crt/startup.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::main {
namespace {

class StaticInitTest : public guest::testing::GuestTest {
protected:
    StaticInitTest() : destroy_(GUEST_ADDRESS_OF(render::DestroyModelInstance)) {
        crt::ClearExitListForTesting();
        StaticInitImageData& image = g_staticInitImageData;
        image.viewCameraClass = 0x82000100;
        image.viewSecondClass = 0x82000200;
        image.viewRenderClass = 0x82000300;
        image.viewCameraBaseClass = 0x82000110;
        image.viewSecondBaseClass = 0x82000210;
        image.viewRenderBaseClass = 0x82000310;
        image.screenTextBaseClass = 0x82000410;
        image.fontSlotWord = 0x82000500;
        for (uint32_t i = 0; i < 6; ++i) image.fontLayoutTable[i] = 0x82000600 + 0x10 * (i + 1);
        render::g_textLayoutImageData.contextClass = 0x82000400;
        game::platform::g_soundImageData.soundHandleClass = 0x82000700;
        for (uint32_t i = 0; i < 28; ++i) opponent::g_cpuImageData.actionClassWords[i] = 0x82000800 + 0x10 * i;
        destroy_.Invokes([this](GuestAddress record) { destroyed_.push_back(record); });
        // Every global starts out dirty.
        for (const auto& [at, size] : Regions()) std::memset(HostPtr(at), 0xEE, size);
    }
    ~StaticInitTest() override {
        crt::ClearExitListForTesting();
        g_staticInitImageData = StaticInitImageData{};
        render::g_textLayoutImageData = render::TextLayoutImageData{};
        game::platform::g_soundImageData.soundHandleClass = 0;
        opponent::g_cpuImageData = opponent::CpuImageData{};
    }

    static GuestAddress ChannelHandles() {
        return sound::TheSoundManager().Address() + offsetof(sound::SoundManager, channels);
    }
    static constexpr uint32_t kChannelHandleCount = sound::kSoundChannelCount * sound::kVoicesPerChannel;
    static void ExpectEmptyChannelHandles() {
        for (uint32_t i = 0; i < kChannelHandleCount; ++i) {
            const GuestAddress h = ChannelHandles() + 12 * i;
            ASSERT_EQ(Load32(h), 0x82000700u) << "handle " << i;
            ASSERT_EQ(Load32(h + 4), 0u) << "handle " << i;
            ASSERT_EQ(Load32(h + 8), 0xFFFFFFFFu) << "handle " << i;
        }
    }

    // The sound front-end's other handles, each with the words that lie
    // around it (which the families leave alone).
    struct HandleRun {
        const char* what;
        GuestAddress first;
        uint32_t count;
        bool before, after;  // whether the word before or after it is one the families leave
    };
    static std::vector<HandleRun> SoundHandleRuns() {
        const GuestAddress state = sound::kSoundFrontEndStateAddress;
        // The positional pair lies right before the ambience handles.
        return {{"positional", state + offsetof(sound::SoundFrontEndState, playerVoiceRefs), 2, true, false},
                {"ambience", state + offsetof(sound::SoundFrontEndState, stageAmbienceRefs), 4, false, true},
                {"music", sound::kMusicGlobalsAddress, 1, true, true},
                {"request", sound::kSoundDataPage + offsetof(sound::SoundManagerGlobals, scratchRef), 1, true, true}};
    }
    static void ExpectEmptySoundHandles() {
        for (const HandleRun& run : SoundHandleRuns()) {
            for (uint32_t i = 0; i < run.count; ++i) {
                const GuestAddress h = run.first + 12 * i;
                EXPECT_EQ(Load32(h), 0x82000700u) << run.what << " " << i;
                EXPECT_EQ(Load32(h + 4), 0u) << run.what << " " << i;
                EXPECT_EQ(Load32(h + 8), 0xFFFFFFFFu) << run.what << " " << i;
            }
            if (run.before) {
                EXPECT_EQ(Load32(run.first - 4), 0xEEEEEEEEu) << run.what << " word before";
            }
            if (run.after) {
                EXPECT_EQ(Load32(run.first + 12 * run.count), 0xEEEEEEEEu) << run.what << " word after";
            }
        }
    }

    static std::vector<std::pair<GuestAddress, uint32_t>> Regions() {
        return {{flow::kPlayRecordAddress, 748},
                {kGameStateInstanceAddress, 56},
                {flow::kGameStateAddress + 0x5C, 8},
                {render::kDebugFontSlotsAddress, 6 * 24},
                {render::ViewRecordAt(0).Address(), 5 * 5040},
                {render::kOcclusionQueryAAddress, 16},
                {render::kScreenTextStateAddress, 92},
                {kScreenTextTableAddress, 4 * kScreenTextTableWords},
                {fight::kBufferSlotsAddress, 4 * 120},
                {text::kButtonAssignmentsAddress, 4 * 12},
                {camera::kCameraControllersAddress, 5 * 160},
                {ChannelHandles() - 4, 12 * kChannelHandleCount + 8},
                {sound::kSoundFrontEndStateAddress + 0xE0, 0x50},
                {sound::kMusicGlobalsAddress - 4, 20},
                {sound::kSoundDataPage + 0xE80, 0x14},
                {frontend::kMenuHubListsAddress - 4, 4 * 16 + 8},
                {frontend::kStartMenuListsAddress - 4, 2 * 16 + 8},
                {opponent::CpuActionObjectFor(5), 27 * 40 + 44 + 4}};
    }

    // Runs the start-up's list as the runtime's start-up does.
    static void RunInitialisers() {
        for (GuestAddress routine : crt::StaticInitialisers()) CallGuest<void>(routine);
    }

    guest::testing::FakeRoutine<void(GuestAddress)> destroy_;
    std::vector<GuestAddress> destroyed_;
};

TEST_F(StaticInitTest, EveryListedGlobalHasItsStartingState) {
    RunInitialisers();
    struct Word {
        const char* what;
        GuestAddress at;
        uint32_t width;  // 1 or 4
        uint32_t value;
    };
    std::vector<Word> words = {
        {"play record +4", flow::kPlayRecordAddress + 4, 4, 0},
        {"play record +704", flow::kPlayRecordAddress + 704, 4, 0},
        {"play record +716", flow::kPlayRecordAddress + 716, 4, 19},
        {"play record +720", flow::kPlayRecordAddress + 720, 4, 19},
        {"play record +740", flow::kPlayRecordAddress + 740, 4, 0},
        {"play record +0 untouched", flow::kPlayRecordAddress, 4, 0xEEEEEEEE},
        {"game state instance", kGameStateInstanceAddress + 52, 4, 0},
        {"game state +0x5C", flow::kGameStateAddress + 0x5C, 4, 0},
        {"game state +0x60", flow::kGameStateAddress + 0x60, 4, 0},
        {"query A word", render::kOcclusionQueryAAddress, 4, 0},
        {"query A byte", render::kOcclusionQueryAAddress + 4, 1, 0},
        {"query B word", render::kOcclusionQueryBAddress, 4, 0},
        {"query B byte", render::kOcclusionQueryBAddress + 4, 1, 0},
        {"screen text class", render::kScreenTextStateAddress, 4, 0x82000400},
        {"screen text font", render::kScreenTextStateAddress + 4, 4, 0},
        {"screen text enabled", render::kScreenTextStateAddress + 64, 1, 0},
        {"table first word", kScreenTextTableAddress, 4, 0},
        {"table last word", kScreenTextTableAddress + 4 * (kScreenTextTableWords - 1), 4, 0},
        {"word after the table", kScreenTextTableAddress + 4 * kScreenTextTableWords, 4, 0},
    };
    const uint32_t layoutOrder[6] = {3, 2, 1, 4, 5, 6};
    for (uint32_t j = 0; j < 6; ++j) {
        words.push_back({"font slot word 0", render::kDebugFontSlotsAddress + 24 * j, 4, 0x82000500});
        words.push_back(
            {"font slot layout", render::kDebugFontSlotsAddress + 24 * j + 4, 4, 0x82000600 + 0x10 * layoutOrder[j]});
    }
    for (uint32_t i = 0; i < 5; ++i) {
        GuestAddress v = render::ViewRecordAt(i).Address();
        words.push_back({"view camera class", v + 1700, 4, 0x82000100});
        words.push_back({"view second class", v + 1976, 4, 0x82000200});
        words.push_back({"view render class", v + 4464, 4, 0x82000300});
        words.push_back({"view cleared first", v + 4496, 4, 0});
        words.push_back({"view cleared last", v + 4496 + 444, 4, 0});
        words.push_back({"view flag", v + 4944, 1, 0});
        words.push_back({"view +4945 untouched", v + 4945, 1, 0xEE});
    }
    for (const Word& w : words) {
        uint32_t value = w.width == 1 ? Load8(w.at) : Load32(w.at);
        EXPECT_EQ(value, w.value) << w.what << " at " << std::hex << w.at;
    }
    // The button assignment table: four copies of the default pattern.
    const uint8_t pattern[12] = {3, 0, 4, 3, 4, 3, 2, 1, 2, 2, 1, 1};
    for (uint32_t i = 0; i < 48; ++i)
        EXPECT_EQ(Load8(text::kButtonAssignmentsAddress + i), pattern[i % 12]) << "pattern byte " << i;
    // The sound manager's 256 voice handles are empty; the words around them are left.
    ExpectEmptyChannelHandles();
    EXPECT_EQ(Load32(ChannelHandles() - 4), 0xEEEEEEEEu);
    EXPECT_EQ(Load32(ChannelHandles() + 12 * kChannelHandleCount), 0xEEEEEEEEu);
    ExpectEmptySoundHandles();
    // The hub's four list objects and the start menu's two: class word,
    // zero halfwords at 4, 6 and 8, entry table 0; padding and the words
    // around them are left.
    for (const auto& [first, count] :
         {std::pair{frontend::kMenuHubListsAddress, 4u}, std::pair{frontend::kStartMenuListsAddress, 2u}}) {
        for (uint32_t i = 0; i < count; ++i) {
            const GuestAddress list = first + 16 * i;
            EXPECT_EQ(Load32(list), 0x8200CC1Cu) << std::hex << list;
            EXPECT_EQ(Load16(list + 4), 0u) << std::hex << list;
            EXPECT_EQ(Load16(list + 6), 0u) << std::hex << list;
            EXPECT_EQ(Load16(list + 8), 0u) << std::hex << list;
            EXPECT_EQ(Load16(list + 10), 0xEEEEu) << std::hex << list;
            EXPECT_EQ(Load32(list + 12), 0u) << std::hex << list;
        }
        EXPECT_EQ(Load32(first - 4), 0xEEEEEEEEu);
        EXPECT_EQ(Load32(first + 16 * count), 0xEEEEEEEEu);
    }
    // The camera controllers keep what they had until their exit.
    EXPECT_EQ(Load32(camera::kCameraControllersAddress), 0xEEEEEEEEu);
    // The fighter records' model instances are cleared, fighter 0 first.
    for (GuestAddress f : {fight::kFighterRecord0Address, fight::kFighterRecord1Address})
        for (uint32_t offset : {19496u, 19552u, 19608u}) EXPECT_EQ(Load32(f + offset + 52), 0u);
    // The buffer slots: the animation controller block and the model
    // instance of each, the rest of the record as it was.
    for (uint32_t k = 0; k < 4; ++k) {
        GuestAddress slot = fight::kBufferSlotsAddress + 120 * k;
        for (uint32_t offset : {32u, 36u, 40u, 64u, 64u + 52}) EXPECT_EQ(Load32(slot + offset), 0u) << k;
        for (uint32_t offset : {44u, 48u, 52u}) EXPECT_EQ(LoadFloat(slot + offset), 0.0f) << k;
        EXPECT_EQ(LoadFloat(slot + 56), 1.0f) << k;
        EXPECT_EQ(Load32(slot + 28), 0xEEEEEEEEu) << k;
        EXPECT_EQ(Load32(slot + 8), 0xEEEEEEEEu) << k;
    }
}

TEST_F(StaticInitTest, TheOpponentsActionObjectsGetTheirClassesAndEmptyStamps) {
    RunInitialisers();
    GuestAddress expected = opponent::CpuActionObjectFor(5);
    for (uint32_t i = 0; i < 28; ++i) {
        const int32_t style = opponent::kCpuActionStyles[i];
        const GuestAddress object = opponent::CpuActionObjectFor(style);
        EXPECT_EQ(object, expected) << style;  // 40 bytes apart, 44 after the style-25 object
        expected += style == 25 ? 44 : 40;
        EXPECT_EQ(Load32(object), 0x82000800u + 0x10 * i) << style;
        EXPECT_EQ(Load32(object + 4), 0u) << style;
        EXPECT_EQ(Load32(object + 8), 0u) << style;
        EXPECT_EQ(Load32(object + 12), 0xEEEEEEEEu) << style;  // the previous mask is left
        EXPECT_EQ(Load32(object + 16), 0xEEEEEEEEu) << style;
    }
    EXPECT_EQ(Load32(expected), 0xEEEEEEEEu);
}

// The global random source gets its class word and stays unseeded until the
// start-up seeds it; its first draw through the class then seeds it itself.
TEST_F(StaticInitTest, TheGlobalRandomSourceGetsItsClassAndIsUnseeded) {
    const GuestAddress source = platform::kGlobalMersenneTwister;
    std::memset(HostPtr(source), 0xEE, sizeof(platform::MersenneTwister));
    RunInitialisers();
    GuestPtr<platform::MersenneTwister> g(source);
    EXPECT_EQ(g->classWord, platform::MersenneTwisterClass());
    EXPECT_EQ(g->index, 625u);
    EXPECT_EQ(Load32(source + 4), 0xEEEEEEEEu) << "the state is the seeding's";
    const uint32_t first = CallVirtual<uint32_t>(source, 3);
    EXPECT_EQ(g->index, 1u);
    GuestPtr<platform::MersenneTwister> fresh(Alloc(sizeof(platform::MersenneTwister)));
    platform::MersenneTwisterSeed(fresh, 4357);
    EXPECT_EQ(platform::MersenneTwisterNext(fresh), first) << "an unseeded source seeds itself with 4357";
}

TEST_F(StaticInitTest, ExitListRunsLastAddedFirst) {
    RunInitialisers();
    const std::vector<GuestAddress> expected = {
        GUEST_ADDRESS_OF(ExitPlayRecordGlobal),     GUEST_ADDRESS_OF(ExitBufferSlotGlobals),
        GUEST_ADDRESS_OF(ExitFighterRecordGlobals), GUEST_ADDRESS_OF(ExitGameStateInstance),
        GUEST_ADDRESS_OF(ExitViewRecordMembers),    GUEST_ADDRESS_OF(ExitDeviceObjects),
        GUEST_ADDRESS_OF(ExitScreenTextState),      GUEST_ADDRESS_OF(ExitCameraControllers),
        GUEST_ADDRESS_OF(ExitSoundChannelHandles),  GUEST_ADDRESS_OF(ExitPositionalSoundHandles),
        GUEST_ADDRESS_OF(ExitStageAmbienceHandles), GUEST_ADDRESS_OF(ExitMusicStreamHandle),
        GUEST_ADDRESS_OF(ExitSoundRequestHandle)};
    EXPECT_EQ(crt::ExitList(), expected);
    std::memset(HostPtr(ChannelHandles()), 0xEE, 12 * kChannelHandleCount);
    for (const HandleRun& run : SoundHandleRuns()) std::memset(HostPtr(run.first), 0xEE, 12 * run.count);
    crt::RunExitList();
    EXPECT_TRUE(crt::ExitList().empty());
    ExpectEmptyChannelHandles();
    ExpectEmptySoundHandles();
    // Model instances: the game state's, fighter 1's, fighter 0's, then the
    // buffer slots from the last to the first.
    std::vector<GuestAddress> order = {kGameStateInstanceAddress};
    for (GuestAddress f : {fight::kFighterRecord1Address, fight::kFighterRecord0Address})
        for (uint32_t offset : {19608u, 19552u, 19496u}) order.push_back(f + offset);
    for (uint32_t k = 4; k-- > 0;) order.push_back(0x8257DB18u + 120 * k + 64);
    EXPECT_EQ(destroyed_, order);
    EXPECT_EQ(Load32(flow::kPlayRecordAddress), kPlayRecordBaseClass);
    EXPECT_EQ(Load32(render::kScreenTextStateAddress), 0x82000410u);
    // Each camera controller's class word is the controller base class; the
    // rest of the record is left.
    for (uint32_t i = 0; i < camera::kCameraControllerCount; ++i) {
        EXPECT_EQ(Load32(camera::kCameraControllersAddress + 160 * i), camera::CameraControllerClassTable()) << i;
        EXPECT_EQ(Load32(camera::kCameraControllersAddress + 160 * i + 4), 0xEEEEEEEEu) << i;
    }
    for (uint32_t i = 0; i < 5; ++i) {
        GuestAddress v = render::ViewRecordAt(i).Address();
        EXPECT_EQ(Load32(v + 1700), 0x82000110u);
        EXPECT_EQ(Load32(v + 1976), 0x82000210u);
        EXPECT_EQ(Load32(v + 4464), 0x82000310u);
    }
}

}  // namespace
}  // namespace game::main
