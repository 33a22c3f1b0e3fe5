// The selector label task and the fade option.
#include "game/flow/modes/selector_label.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/text/text_tables.h"

namespace game::flow {

namespace {

GuestAddress LabelText(uint32_t id) {
    return CallRegistered<&text::LookupText>(id, static_cast<int32_t>(Load32(flow::kLanguageWordAddress)));
}

// The width DebugTextExtent measures for `text` (the text is the format).
float TextWidth(GuestAddress text) {
    GuestStackFrame frame(16);
    const GuestAddress width = frame.Alloc<be<float>>().Address();
    const GuestAddress height = frame.Alloc<be<float>>().Address();
    StoreFloat(width, 0.0f);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), width, height, text);
    return LoadFloat(width);
}

void PrintAt(float x, float y, GuestAddress format) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x, y, format);
}

void StylePrint() { CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), kLabelStyleFormatAddress, int32_t{-1}); }

}  // namespace

void UpdateSelectorLabelTask(GuestPtr<SelectorLabelWork> w) {
    const float v = LoadFloat(w->watched);
    if (v == LoadFloat(kLabelEndValueAddress)) {
        if (GuestPtr<framework::TaskNode> running = framework::Scheduler()->current)
            running->command = framework::kTaskCommandEnd;
        return;
    }
    w->frames = w->frames + 1;
    const GuestAddress e = w->element;
    StoreFloat(e + kLabelElementValue, v);
    const float c0 = LoadFloat(kLabelFactorAddress);
    const float gap = LoadFloat(kLabelGapAddress);
    const float y = framework::native::Fmadd(LoadFloat(e + kLabelElementHeight), c0, LoadFloat(e + kLabelElementTop));
    const float x0 = LoadFloat(e + kLabelElementLeft);
    const bool blinkOn = (static_cast<uint32_t>(w->frames) & 32u) != 0;
    const float markerY = y + LoadFloat(kLabelMarkerHeightAddress);

    CallRegistered<&render::ResetDebugText>(0);
    StylePrint();
    const float wc = TextWidth(LabelText(kLabelCaptionTextId));
    PrintAt(x0 - wc * c0 - gap, y, LabelText(kLabelCaptionTextId));
    if ((static_cast<uint32_t>(w->markers) & 1u) != 0 && blinkOn) {
        CallRegistered<&render::ResetDebugText>(0);
        PrintAt(x0 - LoadFloat(kLabelLeftMarkerOffsetAddress), markerY, image::kLabelLeftMarkerFormat);
    }
    StylePrint();
    const float right = LoadFloat(e + kLabelElementWidth) + x0;
    const float wv = TextWidth(LabelText(kLabelValueTextId));
    PrintAt(right + wv * c0 + gap, y, LabelText(kLabelValueTextId));
    if ((static_cast<uint32_t>(w->markers) & 2u) != 0 && blinkOn)
        PrintAt(right + LoadFloat(kLabelRightMarkerOffsetAddress), markerY, image::kLabelRightMarkerFormat);
}
GUEST_ROUTINE_AT(0x8216EAF8, UpdateSelectorLabelTask);

int32_t ApplyFadeOption() {
    const GuestAddress fade = Load32(framework::kScreenEffectPointerAddress);
    // Departure: no fade object: nothing to set (the console wrote through the null page).
    if (fade != 0)
        StoreFloat(fade + kFadeOptionField,
                   framework::ClampFloat(LoadFloat(kFadeOptionValueAddress), 0.0f, LoadFloat(kFadeOptionLimitAddress)));
    return 0;
}
GUEST_ROUTINE_AT(0x8216ED10, ApplyFadeOption);

}  // namespace game::flow
