// Unlock announcements and their pop-ups.
#include "game/progress/unlocks/unlock_notice.h"

#include <cmath>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/framework/accessors.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/file_load_task.h"
#include "game/framework/framework_data.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::progress {

using framework::TaskNode;

namespace {

constexpr uint32_t kConfirmButton = 0x8000;
constexpr uint32_t kBannerColour = 0xFFC0FFA0u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDimWhite = 0x00FFFFFFu;
constexpr int32_t kItemKind = 8;
constexpr int32_t kCharacterKind = 9;

int32_t DurationOf(int32_t style) { return style == 1 ? 220 : 140; }

GuestPtr<TaskNode> CurrentTask() { return framework::Scheduler()->current; }

bool DisplayFlag(uint32_t bit) { return (Load32(framework::kDisplayFlagsWord) & bit) != 0; }

// The generic three-routine descriptor: the node's routine words.
GuestPtr<TaskNode> SpawnChild(uint32_t flags, int32_t priority, GuestAddress name, GuestAddress start,
                              GuestAddress update, GuestAddress end) {
    GuestPtr<TaskNode> node = framework::SpawnTaskUnderCurrent(flags, priority, name, start, update, end);
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    return node;
}

// The announcement a pop-up belongs to: its parent when that is one.
GuestPtr<UnlockAnnouncement> AnnouncementParent(GuestPtr<TaskNode> popup) {
    const GuestPtr<TaskNode> parent = popup->parent;
    if (!parent || uint32_t{parent->wordB} != GUEST_ADDRESS_OF(UnlockAnnouncementUpdate))
        return GuestPtr<UnlockAnnouncement>(nullptr);
    return AnnouncementOf(parent);
}

}  // namespace

// ---- the announcement ------------------------------------------------------------

int32_t IsUnlockAnnouncementRunning() { return static_cast<int32_t>(Load32(kAnnouncementRunningAddress)); }
GUEST_ROUTINE_AT(0x821DDBB8, IsUnlockAnnouncementRunning);

void StartUnlockAnnouncement(int32_t slot, int32_t style) {
    const GuestPtr<TaskNode> node =
        SpawnChild(0, 0, g_unlockNoticeImageData.announcementName, GUEST_ADDRESS_OF(UnlockAnnouncementStart),
                   GUEST_ADDRESS_OF(UnlockAnnouncementUpdate), GUEST_ADDRESS_OF(UnlockAnnouncementEnd));
    if (!node) return;
    UnlockAnnouncement& a = *AnnouncementOf(node);
    a.announcementSlot = slot;
    a.style = style;
}
GUEST_ROUTINE_AT(0x821DF570, StartUnlockAnnouncement);

void UnlockAnnouncementStart(GuestPtr<TaskNode> node) {
    UnlockAnnouncement& a = *AnnouncementOf(node);
    const UnlockNoticeImageData& k = g_unlockNoticeImageData;
    const int32_t slot = a.announcementSlot;
    Store32(kAnnouncementRunningAddress, 1);
    a.bannerX = k.startX;
    a.bannerY = k.startY;
    a.messagePopup = ShowUnlockMessage(slot, kPopupFollowsBanner, 0);
    CallRegistered<&SetSlotStatus>(slot, -1);
    int32_t track = 64;
    if (slot >= kFirstItemSlot) {
        GuestStackFrame frame(16);
        const GuestPtr<be<int32_t>> code = frame.Alloc<be<int32_t>>();
        const GuestPtr<be<int32_t>> item = frame.Alloc<be<int32_t>>();
        DecodeItemIdToCharacter(slot, code, item);
        track = *item == 10 ? 62 : *item == 11 ? 65 : 63;
    }
    CallRegistered<&sound::PlayMusicTrack>(track, 0, 0, 0);
}
GUEST_ROUTINE(UnlockAnnouncementStart);

void UnlockAnnouncementUpdate(GuestPtr<TaskNode> node) {
    UnlockAnnouncement& a = *AnnouncementOf(node);
    const UnlockNoticeImageData& k = g_unlockNoticeImageData;
    const int32_t d = DurationOf(a.style);
    int32_t frame = static_cast<int32_t>(uint32_t{node->word44});
    if (frame < 10) {
        a.bannerX = k.slideInAmplitude * framework::AngleSin(static_cast<float>(frame - 10) * k.slideInStep);
    } else if (frame <= d + 9) {
        a.bannerX = 0.0f;
    } else if (frame <= d + 19) {
        a.bannerX = k.slideOutAmplitude * framework::AngleSin(static_cast<float>(frame - d - 10) * k.slideOutStep);
    }
    // Held at D + 9 until a close is asked for (stepped back here, on again below).
    if (frame == d + 9 && float{a.closeRequest} == 0.0f) frame -= 1;
    if (frame >= d + 20) node->command = framework::kTaskCommandEnd;
    if (a.style == 1) {
        a.closeRequest = 1.0f;
    } else if (float{a.closeRequest} == 0.0f && float{a.bannerX} >= 0.0f) {
        if (DisplayFlag(kDisplayFlagPrompt)) {
            const GuestAddress prompt = text::LookupText(kAnnouncementPromptText, flow::GetGameState()->textLanguage);
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), k.promptX, k.promptY, k.promptFormat, kWhite,
                            prompt);
        }
        const GuestPtr<input::PadInputRecord> pad(CallRegistered<&framework::GetPlayerRecordSlot>());
        if (pad && (uint32_t{pad->pressed} & kConfirmButton) != 0) a.closeRequest = 1.0f;
    }
    DrawUnlockAnnouncement(a.announcementSlot, a.bannerX, a.bannerY);
    // Departure: the banner advances once its pop-up has started. Unlike the console,
    // whose banner never moved again when no pop-up could be created, a
    // missing pop-up counts as started.
    const GuestPtr<TaskNode> popup(GuestAddress{a.messagePopup});
    if (!popup || PopupOf(popup)->popupState != 0) frame += 1;
    node->word44 = static_cast<uint32_t>(frame);
}
GUEST_ROUTINE(UnlockAnnouncementUpdate);

void UnlockAnnouncementEnd(GuestPtr<TaskNode>) { Store32(kAnnouncementRunningAddress, 0); }
GUEST_ROUTINE(UnlockAnnouncementEnd);

void DrawUnlockAnnouncement(int32_t slot, float x, float y) {
    const UnlockNoticeImageData& k = g_unlockNoticeImageData;
    const GuestPtr<UnlockEntry> entry = GetUnlockEntry(slot);
    CallRegistered<&render::DrawScreenRectAt>(x + k.rectX, y + k.rectY, k.rectZ, k.rectWidth, k.rectHeight,
                                              kBannerColour, 0u);
    const GuestPtr<TaskNode> task = CurrentTask();
    const int32_t style = task ? int32_t{AnnouncementOf(task)->style} : 0;
    if (style != 1)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x + k.headerX, y + k.headerY, k.headerFormat, kWhite,
                        k.headerText);
    UnlockNoticeGlobals& g = *UnlockNotices();
    g.popupAnchor[0] = x + k.anchorX;
    g.popupAnchor[1] = y + k.anchorY;
    CallRegistered<&fight::SetGlobalFloatPair>(float{g.popupAnchor[0]}, float{g.popupAnchor[1]});
    const GuestAddress message = FormatUnlockMessage(slot, entry, style);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), x + k.messageX, y + k.messageY, k.messageFormat,
                     DisplayFlag(framework::kDisplayFlagDimText) ? kDimWhite : kWhite, message);
}
GUEST_ROUTINE(DrawUnlockAnnouncement);

// ---- the pop-ups -------------------------------------------------------------------

GuestAddress ShowUnlockMessage(int32_t slot, int32_t mode, GuestAddress destination) {
    const UnlockNoticeImageData& k = g_unlockNoticeImageData;
    if (destination == 0) destination = flow::GetNamedArena(kPopupArena)->base;
    const GuestPtr<UnlockEntry> entry = GetUnlockEntry(slot);
    const bool item = entry->kind == kItemKind;
    const GuestPtr<TaskNode> node =
        SpawnChild(0, 10, item ? k.itemPopupName : k.messagePopupName, 0,
                   item ? GUEST_ADDRESS_OF(ItemPopupUpdate) : GUEST_ADDRESS_OF(MessagePopupUpdate), 0);
    if (!node) return 0;
    UnlockPopup& p = *PopupOf(node);
    p.popupState = 0;
    p.popupSlot = entry->kind == kCharacterKind ? 0 : slot;
    p.popupDestination = destination;
    p.popupMode = mode;
    Progress()->shownMessageSlot = int32_t{p.popupSlot};
    return node.Address();
}
GUEST_ROUTINE(ShowUnlockMessage);

void MessagePopupUpdate(GuestPtr<TaskNode> node) {
    UnlockPopup& p = *PopupOf(node);
    const UnlockNoticeImageData& k = g_unlockNoticeImageData;
    const int32_t state = p.popupState;
    if (state == 0) {
        const int32_t file = kPopupPictureFileBase + int32_t{p.popupSlot};
        const uint32_t size = CallRegistered<&platform::GetArchiveMemberSize>(kPopupArchive, file);
        const GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(kPopupArena);
        // Departure: unlike the console, which read the file wherever it was told, a
        // picture that does not fit arena 14 from the destination is not read:
        // the pop-up shows nothing (and counts as started).
        const uint64_t room = arena->base != 0u && arena->capacity > 0 && p.popupDestination >= arena->base
                                  ? uint64_t{arena->base} + static_cast<uint64_t>(int32_t{arena->capacity}) -
                                        uint64_t{GuestAddress{p.popupDestination}}
                                  : 0;
        // Failed until the load task takes the record over: a load that
        // found no task node leaves it so and the pop-up moves on.
        p.load.finished = 1;
        p.load.size = -1;
        p.pictureSize = 0;
        if (size == 0 || ((uint64_t{size} + 2047) & ~uint64_t{2047}) > room) {
            ZUK_LOG_WARN("io", "unlock pop-up: picture file {} ({} bytes) does not fit arena 14; not read", file, size);
        } else {
            p.pictureSize = size;
            CallRegistered<&framework::SpawnFileLoadTask>(
                0, kPopupArchive, file, GuestAddress{p.popupDestination},
                node.Address() + framework::kTaskWorkOffset + static_cast<GuestAddress>(offsetof(UnlockPopup, load)),
                GuestAddress{0}, 2, 2u, 0, 0, 0u);
        }
        p.popupState = 1;
        return;
    }
    if (state == 1) {
        if (p.load.finished == 0u) return;
        // A failed read or a file that is no texture set shows nothing.
        GuestPtr<render::TextureSetHolder> set(nullptr);
        if (p.load.size >= 0 && p.pictureSize != 0u)
            set = CallRegistered<&render::LoadTextureSet>(GuestAddress{p.popupDestination}, uint32_t{p.pictureSize});
        if (set) {
            const GuestPtr<TaskNode> picture = SpawnChild(2, 0, k.pictureName, 0, GUEST_ADDRESS_OF(PicturePopupUpdate),
                                                          GUEST_ADDRESS_OF(PicturePopupEnd));
            if (picture) {
                float x = k.restX, y = k.restY;
                const int32_t mode = p.popupMode;
                if (mode == kPopupFollowsBanner) {
                    x = UnlockNotices()->popupAnchor[0];
                    y = UnlockNotices()->popupAnchor[1];
                } else if (mode >= kPopupInGallery) {
                    x = k.galleryX + (mode == kPopupSlideInLeft    ? -k.slideInOffset
                                      : mode == kPopupSlideInRight ? k.slideInOffset
                                                                   : 0.0f);
                    y = k.galleryY;
                }
                FillPictureElement(GuestPtr<PictureElement>(picture.Address()), k.spriteDescriptor, set, x, y,
                                   k.pictureZ, k.pictureColour);
            } else {
                CallRegistered<&render::ReleaseTextureSet>(set);
                CallRegistered<&platform::OperatorDelete>(set.Address());
            }
        }
        p.popupState = 2;
        return;
    }
    p.popupState = state + 1;
}
GUEST_ROUTINE(MessagePopupUpdate);

void PicturePopupUpdate(GuestPtr<TaskNode> node) {
    const UnlockNoticeImageData& k = g_unlockNoticeImageData;
    PictureElement& e = *GuestPtr<PictureElement>(node.Address());
    const GuestPtr<TaskNode> parent = node->parent;
    if (!parent) return;
    UnlockPopup& p = *PopupOf(parent);
    const int32_t mode = p.popupMode;
    float x = e.entry.base[0], y = e.entry.base[1];
    switch (mode) {
        case kPopupAtRest:
            x = k.restX, y = k.restY;
            break;
        case kPopupFollowsBanner:
            x = UnlockNotices()->popupAnchor[0];
            y = UnlockNotices()->popupAnchor[1];
            break;
        case kPopupSlideInLeft:
        case kPopupSlideInRight: {
            x += (k.galleryX - x) * k.approachFraction;
            y += (k.galleryY - y) * k.approachFraction;
            if (std::fabs(k.galleryX - x) < k.arriveDistance && std::fabs(k.galleryY - y) < k.arriveDistance)
                p.popupMode = kPopupInGallery;
            break;
        }
        case kPopupSlideOutLeft:
        case kPopupSlideOutRight:
            x += mode == kPopupSlideOutLeft ? -k.pictureOutStep : k.pictureOutStep;
            if (std::fabs(x - k.galleryX) > k.pictureOutLimit) parent->command = framework::kTaskCommandEnd;
            break;
        default:
            break;
    }
    e.entry.base[0] = x;
    e.entry.base[1] = y;
    if (mode >= kPopupInGallery) {
        const int32_t slot = p.popupSlot;
        const GuestAddress caption = FormatUnlockMessage(slot, GetUnlockEntry(slot), 3);
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), x + k.captionX, y + k.captionY, k.captionFormat,
                         kWhite, caption);
    }
}
GUEST_ROUTINE(PicturePopupUpdate);

void PicturePopupEnd(GuestPtr<TaskNode> node) {
    PictureElement& e = *GuestPtr<PictureElement>(node.Address());
    const GuestPtr<render::TextureSetHolder> set = e.picture;
    if (!set) return;
    CallRegistered<&render::ReleaseTextureSet>(set);
    CallRegistered<&platform::OperatorDelete>(set.Address());
    e.picture = GuestPtr<render::TextureSetHolder>(nullptr);
}
GUEST_ROUTINE(PicturePopupEnd);

void ItemPopupUpdate(GuestPtr<TaskNode> node) {
    UnlockPopup& p = *PopupOf(node);
    const UnlockNoticeImageData& k = g_unlockNoticeImageData;
    switch (int32_t{p.frameState}) {
        case 0: {
            GuestStackFrame frame(16);
            const GuestPtr<be<int32_t>> code = frame.Alloc<be<int32_t>>();
            const GuestPtr<be<int32_t>> item = frame.Alloc<be<int32_t>>();
            DecodeItemIdToCharacter(p.popupSlot, code, item);
            p.modelTask =
                CallRegistered<&fight::UpdateBufferSlotOwners>(node.Address(), int32_t{*code}, 0, int32_t{*item});
            p.scale = k.itemScale;
            p.frameState = 1;
            break;
        }
        case 1: {
            // No model task (no usable buffer slot): nothing shows.
            // Departure: unlike the console, whose banner then never moved on, the pop-up counts as
            // started.
            const GuestAddress model = p.modelTask;
            if (model == 0) {
                p.popupState = 1;
                p.frameState = 2;
                break;
            }
            p.popupState = CallRegistered<&fight::GetEntryWord100>(model);
            if (p.popupState == 0) break;
            const GuestPtr<UnlockAnnouncement> banner = AnnouncementParent(node);
            if (banner && float{banner->bannerX} > k.itemBannerLimit) CallRegistered<&fight::ReleaseBufferSlot>(model);
            else p.scale = float{p.scale} * k.itemScaleFactor;
            p.popupState = 1;
            p.frameState = 2;
            break;
        }
        default:
            break;
    }
}
GUEST_ROUTINE(ItemPopupUpdate);

}  // namespace game::progress
