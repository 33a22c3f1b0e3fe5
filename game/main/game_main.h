// The game's main routine on the main guest thread: the start-up once, then
// one frame step after another.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::render {
struct ViewRecord;
}

namespace game::main {

// The task pool of the main task manager: a 416-byte header and 1024 nodes.
inline constexpr uint32_t kMainTaskNodeCount = 1024;
inline constexpr uint32_t kTaskPoolBlockBytes = 416 + 1024 * 416;
// The frame step's timing markers.
inline constexpr uint8_t kFrameMarkerKind = 2;
inline constexpr uint8_t kPassEndMarkerKind = 4;

// ---- host-side: image constants ----------------------------------------------------
// Host memory, not guest memory; the image loader or a test fills them.
struct GameMainImageData {
    GuestAddress rootDescriptor = 0;   // the root task's descriptor
    GuestAddress rootName = 0;         // the root task's name
    GuestAddress viewRecordClass = 0;  // class table of the view record
    GuestAddress viewCameraClass = 0;  // class table of its embedded camera
};
inline GameMainImageData g_gameMainImageData;

// Sets the game up, then runs frames for as long as the program lives;
// returns 0 only when the set-up fails.
int32_t GameMain();
// The start-up: 1, or 0 when the graphics device could not be set up.
uint32_t InitGameSystems();
// One frame: up to five view passes, the tint, the latches, the archive
// pump, the frame rates and the present; always 1.
uint32_t RunFrameStep();
// The view record's deleting destructor.
GuestAddress DestroyViewRecord(GuestPtr<render::ViewRecord> view, uint32_t flags);

}  // namespace game::main
