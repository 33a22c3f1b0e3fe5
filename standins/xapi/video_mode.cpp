#include "standins/xapi/video_mode.h"

#include <atomic>

namespace xapi {

namespace {

std::atomic<uint32_t> g_width{1280};
std::atomic<uint32_t> g_height{720};
std::atomic<uint32_t> g_widescreen{1};

}  // namespace

void XGetVideoMode(guest::GuestAddress record) {
    if (record == 0) return;
    guest::Store32(record, g_width.load());
    guest::Store32(record + 4, g_height.load());
    guest::Store32(record + 8, 0);
    guest::Store32(record + 12, g_widescreen.load());
}

void SetVideoMode(uint32_t width, uint32_t height, bool widescreen) {
    g_width = width;
    g_height = height;
    g_widescreen = widescreen ? 1u : 0u;
}

void ResetVideoMode() { SetVideoMode(1280, 720, true); }

}  // namespace xapi
