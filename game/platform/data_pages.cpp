#include "game/platform/data_pages.h"

#include "game/records/data_pages.h"

namespace game::platform {

namespace {

constexpr DataPage kPages[] = {
    {"progress page", progress::kProgressGlobalsAddress, 1},
    {"sound pages", sound::kSoundDataPage, 2},  // the manager and front-end state, then the bank headers
    {"front-end grid page", frontend::kGridVisitCountersAddress, 1},  // the grid's visit counters and icon words
    {"text page", text::kTextDataPage, 1},
    {"opponent page", opponent::kCpuDataPage, 1},
    {"camera page", camera::kCameraDataPage, 1},
    {"scene flow page", flow::kSceneFlowDataPage, 1},
    {"lights page", framework::kLightDataPage, 1},
    {"frame render page", render::kFrameRenderDataPage, 1},
    {"pose page", fight::kPoseDataPage, 1},
    {"framework page", framework::kFrameworkDataPage, 1},
    {"input page", input::kInputDataPage, 1},
};

constexpr bool InOrderInsideTheArea() {
    GuestAddress at = kDataPagesBegin;
    for (const DataPage& p : kPages) {
        if (p.address < at || p.address % kDataPageSize != 0 || p.pages == 0) return false;
        at = p.address + p.pages * kDataPageSize;
    }
    return at <= kDataPagesEnd;
}
static_assert(InOrderInsideTheArea(), "the data pages are in address order, whole, apart and inside the area");

}  // namespace

std::span<const DataPage> GameDataPages() { return kPages; }

}  // namespace game::platform
