// Player cards of the online screens: the statistics card (picture, name,
// rating, two counters, a code icon and on request a two-state icon), the
// rating result card after a rated match, and the name plate a match puts
// beside each side (the player's name and a two-state icon).
// A card is the work area of a task node its opener spawned; it owns the
// texture set made from the opener's data and its text sprites, and frees
// them in its end routine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/player_card.h"
#include "game/records/task_header.h"
#include "game/text/text_sprite.h"
#include "guest/kit.h"

namespace game::frontend {

// The placement an opener hands to a card constructor (read once).
struct CardPosition {
    be<float> x;          // +0x00  the card origin
    be<float> y;          // +0x04
    be<float> third;      // +0x08  copied, then replaced by a depth
    be<uint32_t> fourth;  // +0x0C  copied unchanged
};
static_assert(sizeof(CardPosition) == 16);

// ---- the statistics card -------------------------------------------------------------------

struct PlayerStatsCard {
    framework::TaskHeader header;               // +0x000  the TaskNode header (state byte +0x24)
    CardPosition place;                         // +0x050  depth +0x58 = LayerDepth(12)
    uint8_t pad_060[4];                         // +0x060
    online::PlayerCardInfo info;                // +0x064
    GuestPtr<render::TextureSetHolder> holder;  // +0x084  owned
    be<uint32_t> picture;                       // +0x088  sprite element (a task of its own)
    uint8_t pad_08C[16];                        // +0x08C
    be<uint32_t> codeIcon;                      // +0x09C  sprite element
    be<uint32_t> icon;                          // +0x0A0  TwoStateIcon, 0 when not requested or no node
    uint8_t iconRequested;                      // +0x0A4
    uint8_t pad_0A5[3];                         // +0x0A5
    be<uint32_t> texts[4];                      // +0x0A8  name, rating, first and second counter; owned
    uint8_t pad_0B8[0x1A0 - 0xB8];              // +0x0B8
};
static_assert(offsetof(PlayerStatsCard, place) == 80);
static_assert(offsetof(PlayerStatsCard, info) == 100);
static_assert(offsetof(PlayerStatsCard, holder) == 132);
static_assert(offsetof(PlayerStatsCard, picture) == 136);
static_assert(offsetof(PlayerStatsCard, codeIcon) == 156);
static_assert(offsetof(PlayerStatsCard, icon) == 160);
static_assert(offsetof(PlayerStatsCard, iconRequested) == 164);
static_assert(offsetof(PlayerStatsCard, texts) == 168);
static_assert(sizeof(PlayerStatsCard) == sizeof(framework::TaskNode));

inline constexpr uint8_t kStatsCardPicture = 86;
inline constexpr int32_t kStatsCardRatingCap = 999999;
inline constexpr int32_t kStatsCardCounterCap = 99999;

// Makes `node` a statistics card (texture data of `textureBytes`, as the
// name plate's); the node. Also called OpenOnlineDialog.
GuestAddress InitPlayerStatsCard(GuestAddress node, GuestAddress textureData, GuestAddress position, GuestAddress info,
                                 uint32_t iconFlag, uint32_t iconWord, uint32_t textureBytes);  // guest 0x82195C40
void EndPlayerStatsCard(GuestPtr<PlayerStatsCard> card);                                        // guest 0x821960F8
// Hides the card at once and hands its task to its end. Also called
// UpdateOnlineListState.
void ClosePlayerStatsCard(GuestAddress card);  // guest 0x821957B8
// The start marker of the screen tasks: word +28 = 1.
void MarkCardStarted(GuestAddress node);  // guest 0x821955C8
// The card's heading and its two labels beside the value texts, printed as
// on-screen text each time it runs (a routine of the card's descriptor).
void DrawPlayerStatsCardLabels(GuestAddress node);  // guest 0x821955D8

// ---- the rating result card ----------------------------------------------------------------

struct ResultCard {
    framework::TaskHeader header;               // +0x000  the TaskNode header
    CardPosition place;                         // +0x050  depth +0x58 = the image's card depth
    online::PlayerCardInfo info;                // +0x060  name +0x60, rating +0x68
    be<int32_t> change;                         // +0x080  clamped so rating + change stays in 0..999999
    uint8_t hideLabel;                          // +0x084
    uint8_t side;                               // +0x085
    uint8_t pad_086[2];                         // +0x086
    GuestPtr<render::TextureSetHolder> holder;  // +0x088  owned
    be<uint32_t> picture;                       // +0x08C  sprite element
    uint8_t pad_090[4];                         // +0x090
    char changeText[64];                        // +0x094
    char labelText[64];                         // +0x0D4
    be<uint32_t> labelStyle;                    // +0x114
    be<uint32_t> texts[3];                      // +0x118  name, rating, change; owned
    uint8_t pad_124[0x1A0 - 0x124];             // +0x124
};
static_assert(offsetof(ResultCard, place) == 80);
static_assert(offsetof(ResultCard, info) == 96);
static_assert(offsetof(ResultCard, change) == 128);
static_assert(offsetof(ResultCard, hideLabel) == 132 && offsetof(ResultCard, side) == 133);
static_assert(offsetof(ResultCard, holder) == 136);
static_assert(offsetof(ResultCard, picture) == 140);
static_assert(offsetof(ResultCard, changeText) == 148);
static_assert(offsetof(ResultCard, labelText) == 212);
static_assert(offsetof(ResultCard, labelStyle) == 276);
static_assert(offsetof(ResultCard, texts) == 280);
static_assert(sizeof(ResultCard) == sizeof(framework::TaskNode));

inline constexpr uint8_t kResultCardPicture = 116;
inline constexpr uint32_t kLabelStyleA = 0x0E000000, kLabelStyleB = 0x0A000000;

// The change a card shows for `rating` + `change`, so that their sum stays
// within 0..999999 (computed without overflow for any pair).
int32_t ClampRatingChange(int32_t rating, int32_t change);
// Also called StartRatingChangeDisplay.
GuestAddress InitResultCard(GuestAddress node, GuestAddress textureData, GuestAddress position, GuestAddress info,
                            uint32_t labelFlag, uint32_t hideFlag, uint32_t side, int32_t change,
                            uint32_t textureBytes);  // guest 0x82196170
void DrawResultCard(GuestPtr<ResultCard> card);      // guest 0x82195868
void EndResultCard(GuestPtr<ResultCard> card);       // guest 0x82195AA8

// ---- the name plate ------------------------------------------------------------------------

struct NamePlate {
    framework::TaskHeader header;               // +0x000  the TaskNode header (state byte +0x24)
    CardPosition place;                         // +0x050  depth +0x58 = LayerDepth(50)
    online::PlayerCardInfo info;                // +0x060  only the name is used
    GuestPtr<render::TextureSetHolder> holder;  // +0x080  owned
    be<uint32_t> icon;                          // +0x084  TwoStateIcon, 0 when no node was free
    uint8_t side;                               // +0x088  0: left of the origin
    uint8_t pad_089[3];                         // +0x089
    GuestPtr<text::TextSprite> name;            // +0x08C  owned, 0 when no block was had
    uint8_t pad_090[0x1A0 - 0x90];              // +0x090
};
static_assert(offsetof(NamePlate, place) == 80);
static_assert(offsetof(NamePlate, info) == 96);
static_assert(offsetof(NamePlate, holder) == 128);
static_assert(offsetof(NamePlate, icon) == 132);
static_assert(offsetof(NamePlate, side) == 136);
static_assert(offsetof(NamePlate, name) == 140);
static_assert(sizeof(NamePlate) == sizeof(framework::TaskNode));

inline constexpr int32_t kNamePlateLayer = 50;

// Makes `node` a name plate of the `textureBytes` of texture data at
// `textureData` (the size the opener knows; the set is never read past it),
// at the CardPosition `position`, for the PlayerCardInfo `info`; the icon
// gets `iconWord`. Also called SetupPeerDisplay. The node.
GuestAddress InitNamePlate(GuestAddress node, GuestAddress textureData, GuestAddress position, GuestAddress info,
                           uint32_t side, uint32_t iconWord, uint32_t textureBytes);  // guest 0x82196538
// Also called ReleaseMatchOnlineObject.
void SetNamePlateShown(GuestPtr<NamePlate> plate, uint32_t shown);  // guest 0x82195B78
// Hides the plate and hands the task to its end. Also called ReleaseLobbyObject.
void DismissNamePlate(GuestPtr<NamePlate> plate);  // guest 0x82195BE0
void EndNamePlate(GuestPtr<NamePlate> plate);      // guest 0x82195B18

// ---- shared by the cards -------------------------------------------------------------------

// A text sprite owned by `owner` showing `text` at (x, y) with the two size
// floats, then placed by `place` (given the sprite's width); 0 when no block
// was had. `text` may be empty (the sprite then keeps no texture).
// The sprite records are this project's TextSprite: the card fields named
// alpha, visible and width are its shownFactor, flag and size[0].
GuestAddress MakeCardTextSprite(GuestAddress owner, GuestAddress text, float x, float y, float z, float w,
                                uint32_t colour);
// Hides a text sprite (alpha 0, not visible); 0 is skipped.
void HideCardTextSprite(GuestAddress sprite);
// Destroys and frees the text sprite in the word at `slot` and clears the
// word; an empty slot is skipped.
void FreeCardTextSprite(GuestAddress slot);

}  // namespace game::frontend
