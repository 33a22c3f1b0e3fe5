// A guest world for the page layer: layout files built by layout_builder.h,
// set up into the state block's records at their addresses.
#pragma once

#include <cstring>

#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_setup.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/game_state.h"
#include "support/guest_fixture.h"
#include "support/layout_builder.h"

namespace game::frontend::testing {

using namespace layout_test;

class PageLayerTest : public guest::testing::GuestTest {
protected:
    PageLayerTest() { g_frontEndImageData = FrontEndImageData{}; }
    ~PageLayerTest() override { g_frontEndImageData = FrontEndImageData{}; }

    GuestPtr<FrontEndState> State() { return FrontEndStateBlock(); }
    GuestPtr<ListLayoutRecord> ListRecord(int page) {
        return GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page;
    }
    GuestPtr<MapPageRecord> MapRecord(int page) { return GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page; }

    GuestAddress PlaceFile(const std::vector<uint8_t>& bytes) {
        GuestAddress at = Alloc(static_cast<uint32_t>(bytes.size()), 16);
        std::memcpy(HostPtr(at), bytes.data(), bytes.size());
        return at;
    }
    void BindList(int page, const LayoutPlan& plan) {
        ASSERT_EQ(SetUpListLayout(ListRecord(page), PlaceFile(plan.Build(false)), plan.Size()), 1u);
    }
    void BindMap(int page, const LayoutPlan& plan) {
        ASSERT_EQ(SetUpMapLayout(MapRecord(page), PlaceFile(plan.Build(false)), plan.Size()), 1u);
    }
    void SetGameMode(int16_t mode) { flow::GetGameState()->gameMode = mode; }
};

}  // namespace game::frontend::testing
