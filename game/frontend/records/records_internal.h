// What the records screens' sources share: prints of image formats with
// their values and measuring, through the debug text layer's counted forms.
#pragma once

#include <cstdint>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/progress/storage_job.h"
#include "guest/kit.h"
#include "standins/crt/format.h"

namespace game::frontend::records_detail {

inline int32_t Language() { return static_cast<int32_t>(Load32(flow::kLanguageWordAddress)); }

// The values in 8-byte slots (floats as doubles) on the guest stack.
template <class... A>
GuestAddress PutSlots(guest::GuestStackFrame& frame, A... values) {
    const GuestAddress args = frame.Take(8 * sizeof...(A) + 8, 8);
    uint32_t i = 0;
    ((Store64(args + 8 * i++, crt::detail::ToSlot(values))), ...);
    return args;
}

// A print of an image format with its values: the format is data by design,
// the texts it gets are values. A format not known (0) prints nothing.
template <class... A>
void Print(GuestAddress format, A... values) {
    if (format == 0) return;
    guest::GuestStackFrame frame(8 * sizeof...(A) + 16);
    const GuestAddress args = PutSlots(frame, values...);
    CallRegistered<&render::DebugPrintCounted>(format, args, static_cast<uint32_t>(sizeof...(A)));
}

template <class... A>
void PrintAt(float x, float y, GuestAddress format, A... values) {
    if (format == 0) return;
    guest::GuestStackFrame frame(8 * sizeof...(A) + 16);
    const GuestAddress args = PutSlots(frame, values...);
    CallRegistered<&render::DebugPrintAtCounted>(x, y, format, args, static_cast<uint32_t>(sizeof...(A)));
}

struct Extent {
    float w = 0.0f, h = 0.0f;
};

// The extent of what a format prints with its values.
template <class... A>
Extent Measure(GuestAddress format, A... values) {
    if (format == 0) return {};
    guest::GuestStackFrame frame(8 * sizeof...(A) + 32);
    const GuestAddress out = frame.Take(16, 8);
    const GuestAddress args = PutSlots(frame, values...);
    CallRegistered<&render::DebugTextExtentCounted>(out, out + 4, format, args, static_cast<uint32_t>(sizeof...(A)));
    return {LoadFloat(out), LoadFloat(out + 4)};
}

// The extent of a text printed as it stands.
inline Extent MeasureText(GuestAddress text) {
    guest::GuestStackFrame frame(16);
    const GuestAddress out = frame.Take(16, 8);
    CallRegistered<&render::DebugTextExtentText>(out, out + 4, text);
    return {LoadFloat(out), LoadFloat(out + 4)};
}

}  // namespace game::frontend::records_detail
