// Name banners, timed messages and picture elements.
#include "game/progress/match_banners.h"

#include <cstring>

#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/fade.h"
#include "game/framework/framework_data.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"

namespace game::progress {

namespace {

// The values travel as a variadic routine takes them: doubles as their bit patterns.
uint64_t VariadicFloat(float value) {
    double d = value;
    uint64_t out;
    std::memcpy(&out, &d, sizeof out);
    return out;
}

// Departure: the banner slot of the signed byte at `indexByte`, or -1 for any index but
// 0 and 1: the state has two slots (the console indexed past them).
int32_t BannerSlot(GuestAddress indexByte) {
    int32_t i = static_cast<int8_t>(Load8(indexByte));
    return i == 0 || i == 1 ? i : -1;
}

// The print routine takes its format's arguments as a variadic call; its
// address is found once, not on every frame.
const GuestAddress& kPrint = kRegisteredEntry<&render::DebugPrint>.address;

}  // namespace

// ---- name banners ----------------------------------------------------------------

void ShowPlayerNameBanner(GuestAddress indexByte, GuestAddress name) {
    int32_t i = BannerSlot(indexByte);
    if (i < 0) return;
    NameBannerState& s = *NameBanners();
    // Departure: at most 31 characters and the terminating zero (the console copied the
    // whole name into the 32-character slot).
    uint32_t n = 0;
    for (; n + 1 < kNameBannerNameSize; ++n) {
        char c = static_cast<char>(Load8(name + n));
        if (c == 0) break;
        s.name[i][n] = c;
    }
    s.name[i][n] = 0;
    s.counter[i] = 0;
    s.x[i] = i == 0 ? g_bannerImageData.bannerStartX0 : g_bannerImageData.bannerStartX1;
    s.y[i] = g_bannerImageData.bannerStartY;
}
GUEST_ROUTINE(ShowPlayerNameBanner);

void HidePlayerNameBanner(GuestAddress indexByte) {
    int32_t i = BannerSlot(indexByte);
    if (i < 0) return;
    NameBanners()->counter[i] = kNameBannerOff;
}
GUEST_ROUTINE(HidePlayerNameBanner);

void PlayerNameBannerStep(GuestAddress indexByte) {
    int32_t i = BannerSlot(indexByte);
    if (i < 0) return;
    NameBannerState& s = *NameBanners();
    const BannerImageData& k = g_bannerImageData;
    int32_t counter = s.counter[i];
    if (counter < 0) return;
    if (s.y[i] >= k.bannerStopY) s.y[i] = s.y[i] - k.bannerSlideStep;
    if (counter >= kNameBannerLeaveFrame) {
        if (i == 0) {
            s.x[i] = s.x[i] - k.bannerLeaveStep;
            if (s.x[i] < k.bannerLeftBound) counter = kNameBannerFinishing;
        } else {
            s.x[i] = s.x[i] + k.bannerLeaveStep;
            if (s.x[i] > k.bannerRightBound) counter = kNameBannerFinishing;
        }
    }
    uint32_t colour =
        (Load32(framework::kDisplayFlagsWord) & framework::kDisplayFlagDimText) != 0 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    CallGuest<void>(
        kPrint, k.bannerFormat, VariadicFloat(s.x[i]), VariadicFloat(s.y[i]), colour,
        kNameBannerStateAddress + offsetof(NameBannerState, name) + kNameBannerNameSize * static_cast<uint32_t>(i));
    s.counter[i] = counter + 1;  // a finished banner reaches -1, off
}
GUEST_ROUTINE(PlayerNameBannerStep);

// ---- timed messages --------------------------------------------------------------

void SpawnTimedMessage(GuestAddress record, int32_t hold) {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTaskUnderCurrent(0, 100, 0, 0, GUEST_ADDRESS_OF(TimedMessageUpdate), 0);
    if (!node) return;
    TimedMessageWork& w = *TimedMessageOf(node);
    w.index = static_cast<int16_t>(Load16(record + offsetof(fight::FighterRecord, characterId)));
    w.phase = kMessageFadeIn;
    w.frames = 0;
    w.hold = hold;
    w.level = 0.0f;
}
GUEST_ROUTINE(SpawnTimedMessage);

void TimedMessageUpdate(GuestPtr<framework::TaskNode> node) {
    TimedMessageWork& w = *TimedMessageOf(node);
    const BannerImageData& k = g_bannerImageData;
    switch (static_cast<int32_t>(w.phase)) {
        case kMessageFadeIn:
            w.level = w.level + k.messageFadeStep;
            if (w.level >= 1.0f) {
                w.level = 1.0f;
                w.phase = kMessageHold;
            }
            break;
        case kMessageHold:
            w.hold = w.hold - 1;
            if (w.hold <= 0) w.phase = kMessageFadeOut;
            break;
        case kMessageFadeOut:
            w.level = w.level - k.messageFadeStep;
            if (w.level <= 0.0f) {
                w.level = 0.0f;
                node->command = framework::kTaskCommandEnd;
            }
            break;
        default:
            break;
    }
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    CallGuest<void>(kPrint, k.messageStyleFormat, int32_t{1});
    DrawTableText(w.index, k.messageX, k.messageY);
    w.frames = w.frames + 1;
}
GUEST_ROUTINE(TimedMessageUpdate);

void DrawTableText(int32_t index, float x, float y) {
    const BannerImageData& k = g_bannerImageData;
    CallGuest<void>(kPrint, k.tableTextStyleFormat);
    CallRegistered<&text::SetTextLineHeight>(k.messageLineHeight);
    uint32_t id = Load32(k.messageTextTable + 4 * static_cast<uint32_t>(index));
    GuestAddress line = CallRegistered<&text::LookupText>(id, int32_t{flow::GetGameState()->textLanguage});
    CallRegistered<&text::DrawTextLinesAt>(x, y, line);
    CallRegistered<&text::ResetTextLineHeight>();
}
GUEST_ROUTINE(DrawTableText);

// ---- picture elements ------------------------------------------------------------

GuestPtr<PictureElement> SpawnPictureElement(GuestPtr<render::TextureSetHolder> picture, float level,
                                             int32_t modeBound) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTaskUnderCurrent(
        2, 0, 0, 0, GUEST_ADDRESS_OF(PictureElementGuardUpdate), GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0));
    if (!node) return GuestPtr<PictureElement>(nullptr);
    const BannerImageData& k = g_bannerImageData;
    GuestPtr<PictureElement> element(node.Address());
    const uint32_t g = static_cast<uint8_t>(ConvertToS32Saturating(static_cast<double>(level * k.pictureGreyScale)));
    FillPictureElement(element, k.pictureDescriptor, picture, k.pictureX, k.pictureY, k.pictureZ,
                       g << 24 | g << 16 | g << 8 | 0xFFu);
    PictureElement& e = *element;
    e.modeBound = modeBound;
    e.boundMode = flow::GetModeControl()->currentMode;
    return element;
}
GUEST_ROUTINE_AT(0x821E0AA0, SpawnPictureElement);

void PictureElementGuardUpdate(GuestPtr<PictureElement> node) {
    const PictureElement& e = *node;
    bool end = CallRegistered<&framework::IsFadeActive>() != 0;
    if (e.modeBound != 0 && flow::GetModeControl()->currentMode != e.boundMode) end = true;
    if (end) GuestPtr<framework::TaskNode>(node.Address())->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(PictureElementGuardUpdate);

void FillPictureElement(GuestPtr<PictureElement> element, GuestAddress descriptor,
                        GuestPtr<render::TextureSetHolder> picture, float x, float y, float z, uint32_t colour) {
    PictureElement& e = *element;
    e.word50 = 0u;
    e.commandWord = 0u;
    e.elementKind = uint16_t{1};
    e.commitOptions = 0;
    e.byte5B = 0;
    e.entries = GuestPtr<render::SpriteEntry>(element.Address() + offsetof(PictureElement, entry));
    e.descriptor = descriptor;
    e.picture = picture;
    e.level = 0;
    e.byte69 = 1;
    e.byte6A = 1;
    e.byte6D = 1;
    e.entry.base[0] = x;
    e.entry.base[1] = y;
    e.entry.base[2] = z;
    Store32(element.Address() + offsetof(PictureElement, entry) + offsetof(render::SpriteEntry, colour), colour);
    e.entry.widthA = x;
    e.entry.heightA = y;
    e.entry.sizeOrDivisor = 1.0f;
    e.entry.widthB = 1.0f;
    e.entry.heightB = 1.0f;
    e.entry.passByte = 1;
    e.entry.enabled = 1;
    e.entry.rotation = 0;
}

}  // namespace game::progress
