// The data pages of the game's areas: the 64 KiB pages below the heap where
// each area keeps the words no image address is known for. Each page is named
// once here, in its owner's namespace; the owner's records lie in it
// (the platform's list of data pages names them all and checks their order).
#pragma once

#include "guest/kit.h"

namespace game::progress {
inline constexpr GuestAddress kProgressGlobalsAddress = 0x1BF30000;  // the progress words
}
namespace game::sound {
inline constexpr GuestAddress kSoundDataPage =
    0x1BF40000;  // the sound manager and the front end's sound state, then the bank headers (two pages)
}
namespace game::frontend {
inline constexpr GuestAddress kGridVisitCountersAddress =
    0x1BF60000;  // the character grid's visit counters and icon words
}
namespace game::text {
inline constexpr GuestAddress kTextDataPage = 0x1BF70000;  // the text globals
}
namespace game::opponent {
inline constexpr GuestAddress kCpuDataPage = 0x1BF80000;  // the computer opponent's words
}
namespace game::camera {
inline constexpr GuestAddress kCameraDataPage = 0x1BF90000;  // the camera words
}
namespace game::flow {
inline constexpr GuestAddress kSceneFlowDataPage =
    0x1BFA0000;  // the scene flow's words (the scene's parent task first)
}
namespace game::framework {
inline constexpr GuestAddress kLightDataPage = 0x1BFB0000;  // the light environment
}
namespace game::render {
inline constexpr GuestAddress kFrameRenderDataPage = 0x1BFC0000;  // the frame render words
}
namespace game::fight {
inline constexpr GuestAddress kPoseDataPage = 0x1BFD0000;  // the pose words
}
namespace game::framework {
inline constexpr GuestAddress kFrameworkDataPage = 0x1BFE0000;  // the framework words
}
namespace game::input {
inline constexpr GuestAddress kInputDataPage = 0x1BFF0000;  // the input words
}
