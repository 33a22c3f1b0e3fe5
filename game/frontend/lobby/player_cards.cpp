// Statistics cards, rating result cards, name plates and the text sprites
// they share.
#include "game/frontend/lobby/player_cards.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/records/player_card.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

using text::TextSprite;

namespace {

constexpr GuestAddress kPlateTextSpacing = image::kAt820067B8;
constexpr GuestAddress kPlateIconSize = image::kAt8200754C;
constexpr GuestAddress kPlateGap = image::kAt82003F48;
constexpr GuestAddress kPlateRightOffset = image::kAt82006BF4;
constexpr GuestAddress kPlateTextRaise = image::kAt8200092C;
constexpr uint32_t kCardWhite = 0xFFFFFFFF;

// The running task's child with no routine words, or 0.
GuestAddress SpawnChildNode() {
    return framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0).Address();
}

void CopyPlacement(GuestAddress node, GuestAddress position, GuestAddress info, uint32_t placeAt, uint32_t infoAt) {
    std::memcpy(HostPtr(node + placeAt), HostPtr(position), sizeof(CardPosition));
    std::memcpy(HostPtr(node + infoAt), HostPtr(info), sizeof(online::PlayerCardInfo));
}

// The card's end routine frees what it owns: the task system is to call it
// when it releases the node (the opener spawned it with no routine words).
void AskForEndRoutine(GuestAddress node) { GuestPtr<framework::TaskNode>(node)->wordC = 1; }

// A card's end: the texture set in the word at `holderAt` released, freed and
// cleared, then the `texts` text sprites from `textsAt` on, in order.
void EndCard(GuestAddress node, uint32_t holderAt, uint32_t textsAt, uint32_t texts) {
    if (const GuestAddress holder = Load32(node + holderAt)) {
        render::ReleaseTextureSet(GuestPtr<render::TextureSetHolder>(holder));
        platform::OperatorDelete(holder);
        Store32(node + holderAt, 0);
    }
    for (uint32_t i = 0; i < texts; ++i) FreeCardTextSprite(node + textsAt + 4 * i);
}

void ShowCardTextSprite(GuestAddress sprite, uint32_t shown) {
    if (sprite == 0) return;
    GuestPtr<TextSprite> s(sprite);
    s->flag = static_cast<uint8_t>(shown);
    s->shownFactor = shown != 0 ? 1.0f : 0.0f;
}

}  // namespace

GuestAddress MakeCardTextSprite(GuestAddress owner, GuestAddress text, float x, float y, float z, float w,
                                uint32_t colour) {
    const GuestAddress block = platform::OperatorNew(sizeof(TextSprite));
    if (block == 0) return 0;
    GuestPtr<TextSprite> sprite(block);
    CallRegistered<&text::InitTextSpriteParams>(sprite, owner, uint32_t{1});
    // Departure: unlike the console, which read the text at a name pointer of 0
    // (a card never filled in): no text, as an empty one.
    if (text != 0) CallRegistered<&text::CreateTextSprite>(sprite, text, x, y, z, w, colour);
    return block;
}

void HideCardTextSprite(GuestAddress sprite) { ShowCardTextSprite(sprite, 0); }

void FreeCardTextSprite(GuestAddress slot) {
    const GuestAddress sprite = Load32(slot);
    if (sprite == 0) return;
    CallRegistered<&text::DestroyTextSprite>(GuestPtr<TextSprite>(sprite));
    // Departure: unlike the console, which destroyed the sprite's texture and
    // display task but kept the record it had allocated for ever: the record
    // is freed too and the slot cleared, so a second end frees nothing.
    platform::OperatorDelete(sprite);
    Store32(slot, 0);
}

// ---- the name plate ------------------------------------------------------------------------

GuestAddress InitNamePlate(GuestAddress node, GuestAddress textureData, GuestAddress position, GuestAddress info,
                           uint32_t side, uint32_t iconWord, uint32_t textureBytes) {
    GuestPtr<NamePlate> plate(node);
    Store32(node, image::kNamePlateDescriptor);
    AskForEndRoutine(node);
    plate->holder = render::LoadTextureSet(textureData, textureBytes);
    CopyPlacement(node, position, info, offsetof(NamePlate, place), offsetof(NamePlate, info));
    plate->place.third = LayerDepth(kNamePlateLayer);
    plate->side = static_cast<uint8_t>(side);
    const float x = plate->place.x, y = plate->place.y;
    const bool left = plate->side == 0;

    const GuestAddress name = MakeCardTextSprite(node, plate->info.name, x, y, LoadFloat(image::kPlateTextScale),
                                                 LoadFloat(kPlateTextSpacing), kCardWhite);
    plate->name = GuestPtr<TextSprite>(name);
    if (name != 0) {
        const float w = GuestPtr<TextSprite>(name)->size[0];  // the sprite's width
        const float px =
            left ? x - LoadFloat(kPlateIconSize) - w - LoadFloat(kPlateGap) : x + LoadFloat(kPlateRightOffset);
        const float py = y + LoadFloat(image::kPlateIconOffset) - LoadFloat(kPlateTextRaise);
        CallRegistered<&text::SetTextSpritePosition>(GuestPtr<TextSprite>(name), std::trunc(px), std::trunc(py));
    }

    GuestAddress icon = 0;
    if (const GuestAddress iconNode = SpawnChildNode()) {
        GuestStackFrame frame(16);
        const GuestAddress place = frame.Take(16, 16);
        const float offset = LoadFloat(image::kPlateIconOffset);
        StoreFloat(place, left ? x - offset : x + offset);
        StoreFloat(place + 4, y + offset);
        StoreFloat(place + 8,
                   static_cast<float>(double(float(plate->place.third)) - LoadDouble(image::kPlateIconDepthStep)));
        StoreFloat(place + 12, 1.0f);
        icon = CallRegistered<&CreateTwoStateIcon>(iconNode, plate->holder.Address(), place, uint32_t{1}, iconWord);
    }
    plate->icon = icon;
    return node;
}
GUEST_ROUTINE_AT(0x82196538, InitNamePlate);

void SetNamePlateShown(GuestPtr<NamePlate> plate, uint32_t shown) {
    const uint32_t flag = shown & 0xFF;
    if (plate->icon != 0u) CallRegistered<&SetTwoStateIconShown>(GuestPtr<TwoStateIcon>(plate->icon), flag);
    ShowCardTextSprite(plate->name.Address(), flag);
}
GUEST_ROUTINE_AT(0x82195B78, SetNamePlateShown);

void DismissNamePlate(GuestPtr<NamePlate> plate) {
    if (plate->icon != 0u) {
        CallRegistered<&SetIconPairVisible>(GuestAddress(plate->icon), uint32_t{0});
        CallRegistered<&SetTwoStateIconShown>(GuestPtr<TwoStateIcon>(plate->icon), uint32_t{0});
    }
    HideCardTextSprite(plate->name.Address());
    GuestPtr<framework::TaskNode>(plate.Address())->state = uint8_t{framework::kTaskStateFinish};
}
GUEST_ROUTINE_AT(0x82195BE0, DismissNamePlate);

void EndNamePlate(GuestPtr<NamePlate> plate) {
    EndCard(plate.Address(), offsetof(NamePlate, holder), offsetof(NamePlate, name), 1);
}
GUEST_ROUTINE_AT(0x82195B18, EndNamePlate);

}  // namespace game::frontend

// ---- the statistics card -------------------------------------------------------------------

namespace game::frontend {

namespace {

constexpr GuestAddress kCardHeight = image::kAt82009E9C;
constexpr GuestAddress kLeftInset = image::kAt82006E98;
constexpr GuestAddress kCodeIconInset = image::kAt820068D8;
constexpr GuestAddress kCodeIconSize = image::kAt82003E60;
constexpr GuestAddress kStatsTextScale = image::kAt8200CDA4;
constexpr GuestAddress kTextSpacing = image::kAt82008A18;
constexpr GuestAddress kCardLineGap = image::kAt8200DED4;
constexpr GuestAddress kRatingRaise = image::kAt8200091C;
constexpr GuestAddress kCounterInset = image::kAt82005004;
constexpr GuestAddress kSecondCounterInset = image::kAt8200DED8;
constexpr uint32_t kNumberBytes = 64;
constexpr int32_t kCardLayer = 12, kCardIconLayer = 11;

// A block of four floats on the guest stack.
GuestAddress FourFloats(GuestStackFrame& frame, float a, float b, float c, float d) {
    const GuestAddress block = frame.Take(16, 16);
    StoreFloat(block, a);
    StoreFloat(block + 4, b);
    StoreFloat(block + 8, c);
    StoreFloat(block + 12, d);
    return block;
}

// `value` capped at `cap` (from `cap` up), formatted with the one-integer
// format into `buffer`.
void FormatCapped(GuestAddress buffer, int32_t value, int32_t cap) {
    crt::sprintf(buffer, kNumberBytes, image::kNumberFormat, value >= cap ? cap : value);
}

// A text sprite in `slot`, placed by `place`(its width) when one was had.
template <typename Place>
void CardText(GuestAddress owner, GuestAddress slot, GuestAddress text, float x, float y, float z, float w,
              uint32_t colour, Place place) {
    const GuestAddress sprite = MakeCardTextSprite(owner, text, x, y, z, w, colour);
    Store32(slot, sprite);
    if (sprite == 0) return;
    const auto [px, py] = place(float(GuestPtr<TextSprite>(sprite)->size[0]));
    CallRegistered<&text::SetTextSpritePosition>(GuestPtr<TextSprite>(sprite), px, py);
}

struct Point {
    float x, y;
};

}  // namespace

GuestAddress InitPlayerStatsCard(GuestAddress node, GuestAddress textureData, GuestAddress position, GuestAddress info,
                                 uint32_t iconFlag, uint32_t iconWord, uint32_t textureBytes) {
    GuestPtr<PlayerStatsCard> card(node);
    Store32(node, image::kPlayerStatsCardDescriptor);
    AskForEndRoutine(node);
    card->holder = render::LoadTextureSet(textureData, textureBytes);
    CopyPlacement(node, position, info, offsetof(PlayerStatsCard, place), offsetof(PlayerStatsCard, info));
    card->iconRequested = static_cast<uint8_t>(iconFlag);
    const float d12 = LayerDepth(kCardLayer);
    card->place.third = d12;
    const float x = card->place.x, y = card->place.y;
    const GuestAddress holder = card->holder.Address();
    GuestStackFrame frame(96 + kNumberBytes + 32);  // five blocks of four floats and the number
    card->picture = CallRegistered<&SpawnSpriteElement>(
        holder, uint32_t{kStatsCardPicture},
        FourFloats(frame, x + LoadFloat(kLeftInset), y + LoadFloat(image::kTopInset), d12, 1.0f),
        FourFloats(frame, LoadFloat(image::kCardWidth), LoadFloat(kCardHeight), 0.0f, 1.0f), 1.0f);
    const float d11 = LayerDepth(kCardIconLayer);
    card->codeIcon = CallRegistered<&SpawnCodeIconElement>(
        holder, int32_t(card->info.locale),
        FourFloats(frame, x + LoadFloat(kCodeIconInset), y + LoadFloat(image::kTopInset), d11, 1.0f),
        FourFloats(frame, LoadFloat(kCodeIconSize), LoadFloat(kCodeIconSize), 0.0f, 1.0f));
    card->icon = 0;
    if (card->iconRequested != 0) {
        if (const GuestAddress iconNode = SpawnChildNode()) {
            card->icon = CallRegistered<&CreateTwoStateIcon>(
                iconNode, holder,
                FourFloats(frame, x + LoadFloat(image::kStateIconInset), y + LoadFloat(image::kTopInset), d11, 1.0f),
                uint32_t{0}, iconWord);
        }
    }

    const float z = LoadFloat(kStatsTextScale), w = LoadFloat(kTextSpacing);
    const GuestAddress slots = node + offsetof(PlayerStatsCard, texts);
    const float countersY =
        y + LoadFloat(kCardHeight) - LoadFloat(kTextSpacing) - LoadFloat(kCardLineGap) - LoadFloat(kStatsTextScale);
    CardText(node, slots, card->info.name, x, y, z, w, kCardWhite, [&](float tw) {
        return Point{x + LoadFloat(kLeftInset) - tw * LoadFloat(image::kHalf), y + LoadFloat(kCardLineGap)};
    });
    const GuestAddress number = frame.Take(kNumberBytes, 8);
    FormatCapped(number, int32_t(card->info.figureA), kStatsCardRatingCap);
    CardText(node, slots + 4, number, x, y, z, w, kCardWhite, [&](float tw) {
        return Point{x + LoadFloat(image::kCardWidth) - tw - LoadFloat(kCardLineGap) - LoadFloat(kCodeIconSize),
                     y + LoadFloat(image::kTopInset) - LoadFloat(image::kRatingDrop) - LoadFloat(kRatingRaise)};
    });
    FormatCapped(number, int32_t(card->info.figureB), kStatsCardCounterCap);
    CardText(node, slots + 8, number, x, y, z, w, kCardWhite, [&](float tw) {
        return Point{x + LoadFloat(kLeftInset) - tw - LoadFloat(kCounterInset), countersY};
    });
    FormatCapped(number, int32_t(card->info.figureC), kStatsCardCounterCap);
    CardText(node, slots + 12, number, x, y, z, w, kCardWhite, [&](float tw) {
        return Point{x + LoadFloat(image::kCardWidth) - tw - LoadFloat(kCardLineGap) - LoadFloat(kSecondCounterInset),
                     countersY};
    });
    GuestPtr<framework::TaskNode>(node)->hookEnabled = 1;  // construction complete
    return node;
}
GUEST_ROUTINE_AT(0x82195C40, InitPlayerStatsCard);

void EndPlayerStatsCard(GuestPtr<PlayerStatsCard> card) {
    EndCard(card.Address(), offsetof(PlayerStatsCard, holder), offsetof(PlayerStatsCard, texts), 4);
}
GUEST_ROUTINE_AT(0x821960F8, EndPlayerStatsCard);

void ClosePlayerStatsCard(GuestAddress node) {
    GuestPtr<PlayerStatsCard> card(node);
    SetSpriteElementVisible(card->picture, 0);
    SetSpriteElementVisible(card->codeIcon, 0);
    // Departure: unlike the console, which followed the icon word even when no
    // node had been free for it: an absent icon is skipped.
    if (card->iconRequested != 0 && card->icon != 0u) {
        CallRegistered<&SetIconPairVisible>(GuestAddress(card->icon), uint32_t{0});
        CallRegistered<&SetTwoStateIconShown>(GuestPtr<TwoStateIcon>(card->icon), uint32_t{0});
    }
    for (uint32_t i = 0; i < 4; ++i) HideCardTextSprite(card->texts[i]);
    GuestPtr<framework::TaskNode>(node)->state = uint8_t{framework::kTaskStateFinish};
}
GUEST_ROUTINE_AT(0x821957B8, ClosePlayerStatsCard);

void MarkCardStarted(GuestAddress node) { Store32(node + 28, 1); }
GUEST_ROUTINE_AT(0x821955C8, MarkCardStarted);

namespace {

constexpr GuestAddress kLabelsDepthFormat = image::kAt8200A314;
constexpr GuestAddress kCardHeadingFormat = image::kAt82010F84, kCardLabelFormat = image::kCardLabelFormat;
constexpr GuestAddress kCardTextDoubleA = image::kAt82010F98, kCardTextDoubleB = image::kAt82010FA0;
constexpr GuestAddress kLabelsInset = image::kAt82000924, kHeadingDrop = image::kHeadingDrop;
constexpr GuestAddress kLabelGap = image::kAt82003F48, kLabelRaise = image::kAt82004194,
                       kSecondLabelInset = image::kAt82006D0C;
constexpr uint32_t kCardHeadingText = 0x0F00001B, kFirstLabelText = 0x0F000047, kSecondLabelText = 0x0F000048;
constexpr uint32_t kCardHeadingColour = 0xFFE38CFF;
constexpr int32_t kLabelsLayer = 11;

}  // namespace

void DrawPlayerStatsCardLabels(GuestAddress node) {
    GuestPtr<PlayerStatsCard> card(node);
    const float x = card->place.x, y = card->place.y;
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    GuestStackFrame frame(40);
    const GuestAddress args = frame.Take(32, 8);
    Store64(args, DoubleSlot(LayerDepth(kLabelsLayer)));
    CallRegistered<&render::DebugPrintCounted>(kLabelsDepthFormat, args, 1u);
    const int32_t language = int32_t(flow::GetGameState()->textLanguage);
    // The heading at the top left; the two labels on the counters' row, the
    // first left of the first counter, the second left of the second (our
    // placement from the image's offsets).
    Store64(args, kCardHeadingColour);
    Store64(args + 8, Load64(kCardTextDoubleA));
    Store64(args + 16, Load64(kCardTextDoubleB));
    Store64(args + 24, CallRegistered<&text::LookupText>(kCardHeadingText, language));
    CallRegistered<&render::DebugPrintAtCounted>(x + LoadFloat(kLabelsInset), y + LoadFloat(kHeadingDrop),
                                                 kCardHeadingFormat, args, 4u);
    const float labelY = y + LoadFloat(kCardHeight) - LoadFloat(kCardLineGap) - LoadFloat(kLabelRaise);
    const float labelX[2] = {x + LoadFloat(kLeftInset) - LoadFloat(kLabelGap),
                             x + LoadFloat(image::kCardWidth) - LoadFloat(kSecondLabelInset)};
    const uint32_t labels[2] = {kFirstLabelText, kSecondLabelText};
    for (int i = 0; i < 2; ++i) {
        Store64(args, Load64(kCardTextDoubleA));
        Store64(args + 8, Load64(kCardTextDoubleB));
        Store64(args + 16, CallRegistered<&text::LookupText>(labels[i], language));
        CallRegistered<&render::DebugPrintAtCounted>(labelX[i], labelY, kCardLabelFormat, args, 3u);
    }
}
GUEST_ROUTINE_AT(0x821955D8, DrawPlayerStatsCardLabels);

}  // namespace game::frontend

// ---- the rating result card ----------------------------------------------------------------

namespace game::frontend {

namespace {

constexpr GuestAddress kResultDepth = image::kAt8200729C;
constexpr GuestAddress kResultTopInset = image::kAt82005000;
constexpr GuestAddress kLabelAString = image::kLabelAString, kLabelBString = image::kLabelBString;
constexpr GuestAddress kLabelCopyFormat = image::kAt8200552C;
constexpr GuestAddress kGainFormat = image::kGainFormat, kLossFormat = image::kLossFormat,
                       kNoChangeFormat = image::kAt82003E5C;
constexpr GuestAddress kRatingInset = image::kAt82000924, kRatingInset2 = image::kAt82003F64,
                       kNumbersDrop = image::kAt82003FE0;
constexpr GuestAddress kChangeInset = image::kAt8200A124;
constexpr GuestAddress kHeadingBoxFormat = image::kAt82010FBC;
constexpr GuestAddress kHeadingFormat = image::kAt82010F84;
constexpr GuestAddress kHeadingDoubleA = image::kAt82010F98, kHeadingDoubleB = image::kAt82010FA0,
                       kHeadingDoubleC = image::kAt82010FC8;
constexpr GuestAddress kHeadingRaise = image::kAt82003F3C;
constexpr GuestAddress kLabelMeasureFormat = image::kAt82007580;
constexpr GuestAddress kLabelInset = image::kAt820068C0;
constexpr GuestAddress kLabelDouble = image::kAt82006828;
constexpr uint32_t kHeadingText = 0x0F00001B;
constexpr uint32_t kHeadingColour = 0xFFE38CFF;
constexpr uint32_t kChangeColour = 0xFFFF00FF;
constexpr uint32_t kCardTextBytes = 64;

}  // namespace

int32_t ClampRatingChange(int32_t rating, int32_t change) {
    // Departure: unlike the console, whose 32-bit sum and negation wrapped on
    // the ratings a peer supplies: both are taken in 64 bits.
    const int64_t r = rating, sum = r + change;
    int64_t out = change;
    if (sum < 0) out = -r;
    else if (sum > kStatsCardRatingCap) out = kStatsCardRatingCap - r;
    if (out > INT32_MAX) out = INT32_MAX;
    if (out < INT32_MIN) out = INT32_MIN;
    return static_cast<int32_t>(out);
}

GuestAddress InitResultCard(GuestAddress node, GuestAddress textureData, GuestAddress position, GuestAddress info,
                            uint32_t labelFlag, uint32_t hideFlag, uint32_t side, int32_t change,
                            uint32_t textureBytes) {
    GuestPtr<ResultCard> card(node);
    Store32(node, image::kResultCardDescriptor);
    AskForEndRoutine(node);
    card->holder = render::LoadTextureSet(textureData, textureBytes);
    CopyPlacement(node, position, info, offsetof(ResultCard, place), offsetof(ResultCard, info));
    card->place.third = LoadFloat(kResultDepth);
    card->side = static_cast<uint8_t>(side);
    card->hideLabel = static_cast<uint8_t>(hideFlag);
    const int32_t rating = int32_t(card->info.figureA);
    card->change = ClampRatingChange(rating, change);
    const float x = card->place.x, y = card->place.y;

    GuestStackFrame frame(32);
    card->picture = CallRegistered<&SpawnSpriteElement>(
        card->holder.Address(), uint32_t{kResultCardPicture},
        FourFloats(frame, x + LoadFloat(kLeftInset), y + LoadFloat(kResultTopInset), LoadFloat(kResultDepth), 1.0f),
        FourFloats(frame, LoadFloat(image::kCardWidth), LoadFloat(image::kResultHeight), 0.0f, 1.0f), 1.0f);

    const bool labelA = (labelFlag & 0xFF) != 0 || card->hideLabel != 0;
    const GuestAddress labelText = node + offsetof(ResultCard, labelText);
    crt::sprintf(labelText, kCardTextBytes, kLabelCopyFormat, labelA ? kLabelAString : kLabelBString);
    card->labelStyle = labelA ? kLabelStyleA : kLabelStyleB;

    const GuestAddress changeText = node + offsetof(ResultCard, changeText);
    const int32_t d = card->change;
    // The clamp never answers INT32_MIN (a sum below 0 answers -rating, at
    // most INT32_MAX), so the negation below cannot wrap.
    if (d > 0) crt::sprintf(changeText, kCardTextBytes, kGainFormat, d);
    else if (d < 0) crt::sprintf(changeText, kCardTextBytes, kLossFormat, -d);
    else crt::sprintf(changeText, kCardTextBytes, kNoChangeFormat);

    const float z = LoadFloat(image::kResultTextScale), w = LoadFloat(kTextSpacing);
    const GuestAddress slots = node + offsetof(ResultCard, texts);
    const float numbersY = y + LoadFloat(image::kResultHeight) - LoadFloat(kTextSpacing) - LoadFloat(kCardLineGap) -
                           LoadFloat(kNumbersDrop);
    CardText(node, slots, card->info.name, x, y, z, w, kCardWhite, [&](float tw) {
        return Point{x + LoadFloat(kLeftInset) - tw * LoadFloat(image::kHalf), y + LoadFloat(kCardLineGap)};
    });
    GuestStackFrame numberFrame(kNumberBytes);
    const GuestAddress number = numberFrame.Take(kNumberBytes, 8);
    FormatCapped(number, rating, kStatsCardRatingCap);
    CardText(node, slots + 4, number, x, y, z, w, kCardWhite, [&](float tw) {
        return Point{x + LoadFloat(kLeftInset) - tw - LoadFloat(kRatingInset) - LoadFloat(kRatingInset2), numbersY};
    });
    CardText(node, slots + 8, changeText, x, y, z, w, kChangeColour, [&](float) {
        return Point{x + LoadFloat(kChangeInset), numbersY};
    });
    return node;
}
GUEST_ROUTINE_AT(0x82196170, InitResultCard);

void DrawResultCard(GuestPtr<ResultCard> card) {
    const GuestAddress node = card.Address();
    const float x = card->place.x, y = card->place.y;
    GuestStackFrame frame(64);
    const GuestAddress w = frame.Take(4, 4), h = frame.Take(4, 4);
    const GuestAddress args = frame.Take(40, 8);
    Store32(w, 0);
    Store32(h, 0);
    Store64(args, Load64(kHeadingDoubleA));
    Store64(args + 8, Load64(kHeadingDoubleB));
    Store64(args + 16, Load64(kHeadingDoubleC));
    CallRegistered<&render::DebugTextExtentCounted>(w, h, kHeadingBoxFormat, args, 3u);
    const float h1 = LoadFloat(h);
    const GuestAddress heading =
        CallRegistered<&text::LookupText>(kHeadingText, int32_t(flow::GetGameState()->textLanguage));
    Store64(args, kHeadingColour);
    Store64(args + 8, Load64(kHeadingDoubleA));
    Store64(args + 16, Load64(kHeadingDoubleC));
    Store64(args + 24, heading);
    CallRegistered<&render::DebugPrintAtCounted>(x + LoadFloat(kLeftInset),
                                                 y + LoadFloat(image::kResultHeight) - LoadFloat(kCardLineGap) -
                                                     h1 * LoadFloat(image::kHalf) + LoadFloat(kHeadingRaise),
                                                 kHeadingFormat, args, 4u);
    if (card->hideLabel != 0) return;
    const GuestAddress label = node + offsetof(ResultCard, labelText);
    Store64(args, label);
    Store32(w, 0);
    Store32(h, 0);
    CallRegistered<&render::DebugTextExtentCounted>(w, h, kLabelMeasureFormat, args, 1u);
    const float lw = LoadFloat(w), lh = LoadFloat(h);
    float lx = card->side == 0
                   ? x + LoadFloat(image::kCardWidth) - LoadFloat(kLabelInset) - lw * LoadFloat(image::kHalf)
                   : x + lw * LoadFloat(image::kHalf) + LoadFloat(kLabelInset);
    lx = std::trunc(lx);
    const float ly = y - lh * LoadFloat(image::kHalf) - LoadFloat(kPlateGap);
    Store64(args, uint32_t(card->labelStyle));
    Store64(args + 8, Load64(kLabelDouble));
    Store64(args + 16, label);
    CallRegistered<&render::DebugPrintAtCounted>(lx, ly, image::kLabelFormat, args, 3u);
}
GUEST_ROUTINE_AT(0x82195868, DrawResultCard);

void EndResultCard(GuestPtr<ResultCard> card) {
    EndCard(card.Address(), offsetof(ResultCard, holder), offsetof(ResultCard, texts), 3);
}
GUEST_ROUTINE_AT(0x82195AA8, EndResultCard);

}  // namespace game::frontend
