// The draw-command handlers: each turns one command's payload into batches of
// the frame's primitive objects (BeginPrimitiveBatch / DrawPrimitiveBatch)
// with the instance matrices set for world or screen space. A handler never
// records commands or allocates; a batch refused for room draws nothing.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

// KB: the factor of a packed colour's bytes.
inline constexpr GuestAddress kColourByteScaleAddress = image::kAt8200CD0C;
// KX: the centre a faded screen sprite is squeezed towards (the squeeze
// factor is the screen-scale factor of math_routines.h).
inline constexpr GuestAddress kSpriteSqueezeCentreAddress = image::kAt82006FF8;

// ---- host-side: image constants ----------------------------------------------------
// Host memory, not guest memory; the image loader or a test fills them.
struct CommandHandlerImageData {
    float sphereLatitudeStep = 0.0f;
    float sphereBottomY = 0.0f;
};
inline CommandHandlerImageData g_commandHandlerImageData;

// Transform slot 1 the identity, slot 2 the current view's pixel-to-clip
// matrix: the set-up of every screen-space batch.
void SetScreenSpaceTransforms();
void DrawScreenLineCommand(GuestAddress payload);     // kind 0, guest 0x821EFA28
void DrawWorldLineCommand(GuestAddress payload);      // kind 1
void DrawScreenRectCommand(GuestAddress payload);     // kind 2
void DrawScreenPolygonCommand(GuestAddress payload);  // kind 3
void DrawSphereCommand(GuestAddress payload);         // kind 6
void DrawFlatSpriteCommand(GuestAddress payload);     // kind 8, guest 0x821ECA48
void DrawRotatedSpriteCommand(GuestAddress payload);  // kind 9
void DrawDepthSpriteCommand(GuestAddress payload);    // kind 10
// Kind 11: a sprite given by its four rotated extents.
void DrawExtentSpriteCommand(GuestAddress payload);   // guest 0x821EEB00
void DrawStripListCommand(GuestAddress payload);      // kinds 12 and 13, guest 0x821ECEA0
void DrawTexturedStripCommand(GuestAddress payload);  // kind 14
void DrawColouredStripCommand(GuestAddress payload);  // kind 15
void DrawDiscCommand(GuestAddress payload);           // guest 0x821EFD98, no kind records discs
// Fills the command handler table in kind order where the image left it
// empty (kinds 4, 5 and 7 have no handler and stay 0).
void InstallCommandHandlers();

}  // namespace game::render
