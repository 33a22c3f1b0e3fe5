// Words the presentations and the unlock scene share whose image address is
// not known, in the progress data page (past the transition's globals).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::text {

// The date written when presentation two begins:
// {second, minute, hour, 0, day, month, year mod 100}.
struct DateStamp {
    uint8_t second;  // +0x00
    uint8_t minute;  // +0x01
    uint8_t hour;    // +0x02
    uint8_t zero;    // +0x03
    uint8_t day;     // +0x04
    uint8_t month;   // +0x05
    uint8_t year;    // +0x06  mod 100
};
static_assert(offsetof(DateStamp, month) == 5 && offsetof(DateStamp, year) == 6);
static_assert(sizeof(DateStamp) == 7);

inline constexpr GuestAddress kPresentationGlobalsAddress = 0x1BF30700;
struct PresentationGlobals {
    DateStamp dateStamp;                           // +0x00
    uint8_t pad_07[9];                             // +0x07
    framework::TaskDescriptor captionDescriptor;   // +0x10  the caption task's routines
    framework::TaskDescriptor spriteDescriptor;    // +0x20  the presentation sprite's routines
    framework::TaskDescriptor timelineDescriptor;  // +0x30  the presentation timeline's routines
    framework::TaskDescriptor textListDescriptor;  // +0x40  the scrolling text list's routines
};
static_assert(offsetof(PresentationGlobals, captionDescriptor) == 0x10);
static_assert(offsetof(PresentationGlobals, spriteDescriptor) == 0x20);
static_assert(offsetof(PresentationGlobals, timelineDescriptor) == 0x30);
static_assert(offsetof(PresentationGlobals, textListDescriptor) == 0x40);
static_assert(sizeof(PresentationGlobals) == 0x50);

inline GuestPtr<PresentationGlobals> Presentations() {
    return GuestPtr<PresentationGlobals>(kPresentationGlobalsAddress);
}
inline constexpr GuestAddress kCaptionDescriptorAddress =
    kPresentationGlobalsAddress + static_cast<GuestAddress>(offsetof(PresentationGlobals, captionDescriptor));

inline constexpr GuestAddress kSpriteDescriptorAddress =
    kPresentationGlobalsAddress + static_cast<GuestAddress>(offsetof(PresentationGlobals, spriteDescriptor));
inline constexpr GuestAddress kTimelineDescriptorAddress =
    kPresentationGlobalsAddress + static_cast<GuestAddress>(offsetof(PresentationGlobals, timelineDescriptor));
inline constexpr GuestAddress kTextListDescriptorAddress =
    kPresentationGlobalsAddress + static_cast<GuestAddress>(offsetof(PresentationGlobals, textListDescriptor));

}  // namespace game::text
