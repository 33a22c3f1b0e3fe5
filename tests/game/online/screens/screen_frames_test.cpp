// Six hundred frames of an open message dialog, a wait caption and two name
// plates through the task runner allocate nothing, neither in the guest nor
// on the host.
// The printers and the window element are replaced by routines that record
// nothing (a recording fake would allocate).
#include "game/flow/scene_records.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/frontend/menu_screens.h"
#include "game/online/screens/notices.h"
#include "game/online/screens/wait_panels.h"
#include "game/platform/memory.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "player_cards_fixture.h"
#include "support/host_allocations.inc"

namespace game::online::testing {

namespace screen_frames_testing {
uint32_t g_guestAllocations = 0;
GuestAddress CountingAllocationHook(uint32_t, uint32_t) {
    ++g_guestAllocations;
    return 0;
}
GUEST_ROUTINE(CountingAllocationHook);
}  // namespace screen_frames_testing

namespace {

constexpr GuestAddress kText = 0x20F30000;
constexpr GuestAddress kWindow = 0x20F30100;

void Ignore(GuestContext&, uint8_t*) {}
void AnswerText(GuestContext& context, uint8_t*) { context.r3 = kText; }
void AnswerWindow(GuestContext& context, uint8_t*) { context.r3 = kWindow; }

class ScreenFramesTest : public PlayerCardsTest {
protected:
    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    };
    void Replace(GuestAddress at, guest::GuestRoutine with) {
        swaps_.push_back({at, zuk::runtime::ReplaceRoutine(at, with)});
    }
    ~ScreenFramesTest() override {
        for (const Swap& s : swaps_) zuk::runtime::ReplaceRoutine(s.at, s.previous);
    }
    std::vector<Swap> swaps_;
};

TEST_F(ScreenFramesTest, SixHundredFramesOfADialogAWaitCaptionAndTwoNamePlatesAllocateNothing) {
    using namespace game::framework;
    Store32(kText, 0x57414954);  // "WAIT"
    Store32(kText + 4, 0);
    Replace(GUEST_ADDRESS_OF(text::LookupText), &AnswerText);
    Replace(GUEST_ADDRESS_OF(DebugTextExtentCounted), &Ignore);
    Replace(GUEST_ADDRESS_OF(DebugPrintAtCounted), &Ignore);
    Replace(GUEST_ADDRESS_OF(SetDebugItemDepth), &Ignore);
    Replace(GUEST_ADDRESS_OF(ResetDebugText), &Ignore);
    Replace(GUEST_ADDRESS_OF(frontend::SpawnScreenElementTask), &AnswerWindow);
    PlaceDescriptor(kMessageDialogDescriptorAddress, GUEST_ADDRESS_OF(StartMessageDialog),
                    GUEST_ADDRESS_OF(UpdateMessageDialog), 0);
    PlaceDescriptor(kWaitCaptionDescriptorAddress, 0, GUEST_ADDRESS_OF(UpdateWaitCaption), 0);
    std::memcpy(HostPtr(0x820111F0), "%s.", 4);
    std::memcpy(HostPtr(0x820111E0), "%s..", 5);
    std::memcpy(HostPtr(0x820111E8), "%s...", 6);
    const GuestAddress pad = Alloc(136);
    const GuestAddress dialog = InitMessageDialog(SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address(), pad, 16, 1);
    const GuestAddress caption = CreateWaitCaptionC(SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address());
    GuestAddress plates[2];
    for (uint32_t side = 0; side < 2; ++side) {
        plates[side] = InitNamePlate(SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address(), textureData_, position_, info_,
                                     side, 0, textureBytes_);
        SetNamePlateShown(GuestPtr<NamePlate>(plates[side]), 1);
    }
    Store32(dialog + offsetof(MessageDialogTask, windowState), 3);
    Store32(caption + offsetof(WaitPanel, frameState), 3);
    Frame();  // the dialog's start
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(screen_frames_testing::CountingAllocationHook));
    screen_frames_testing::g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int n = 0; n < 600; ++n) Frame();
    const long host = guest::testing::StopCountingHostAllocations();
    Store32(platform::kAllocationHook, 0);
    EXPECT_EQ(host, 0);
    EXPECT_EQ(screen_frames_testing::g_guestAllocations, 0u);
    EXPECT_TRUE(IsLive(dialog));
    EXPECT_TRUE(IsLive(caption));
    for (GuestAddress plate : plates) {
        EXPECT_TRUE(IsLive(plate));
        EXPECT_NE(GuestPtr<NamePlate>(plate)->icon, 0u);
        EXPECT_TRUE(IsLive(GuestPtr<NamePlate>(plate)->icon));
    }
    EXPECT_EQ(GuestPtr<WaitPanel>(caption)->counter, 601u);  // it drew in every frame
}

}  // namespace
}  // namespace game::online::testing
