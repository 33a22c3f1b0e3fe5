// Wait panels: a framed screen element that opens, shows a caption (one line
// ending in a suffix that cycles every 60 frames) or a prompt (two fixed
// lines), and ends itself once its owner had the frame closed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

struct WaitPanel {
    framework::TaskHeader header;   // +0x000  the TaskNode header
    be<float> x;                    // +0x050
    be<float> y;                    // +0x054
    be<float> depth;                // +0x058
    be<uint32_t> placeWord;         // +0x05C  the frame's fourth placement word
    be<uint32_t> frame;             // +0x060  the frame element's work area; 0 when none was had
    be<uint32_t> frameState;        // +0x064  copied by the element: 2 opening, 3 open, 4 closing, 5 closed
    be<uint32_t> caption;           // +0x068  TextId (captions only)
    be<uint32_t> counter;           // +0x06C  drawn frames (captions only)
    uint8_t pad_070[0x1A0 - 0x70];  // +0x070
};
static_assert(offsetof(WaitPanel, x) == 80);
static_assert(offsetof(WaitPanel, depth) == 88);
static_assert(offsetof(WaitPanel, placeWord) == 92);
static_assert(offsetof(WaitPanel, frame) == 96);
static_assert(offsetof(WaitPanel, frameState) == 100);
static_assert(offsetof(WaitPanel, caption) == 104);
static_assert(offsetof(WaitPanel, counter) == 108);
static_assert(sizeof(WaitPanel) == sizeof(framework::TaskNode));

// Each constructor takes the spawned node and answers it.
GuestAddress CreateWaitPanel(GuestAddress node);     // guest 0x82199598
void SyncWaitPanelFrame(GuestPtr<WaitPanel> panel);  // guest 0x82199648
// The caption's text id is the caller's, written to +104.
GuestAddress CreateWaitCaption(GuestAddress node);   // guest 0x82199678
void UpdateWaitCaption(GuestPtr<WaitPanel> panel);   // guest 0x821996C0
GuestAddress CreateWaitCaptionA(GuestAddress node);  // guest 0x82199820
GuestAddress CreateWaitCaptionB(GuestAddress node);  // guest 0x82199868
// Also called OpenWaitDialog.
GuestAddress CreateWaitCaptionC(GuestAddress node);  // guest 0x821998B0
GuestAddress CreatePromptPanel(GuestAddress node);   // guest 0x821998F8
void UpdatePromptPanel(GuestPtr<WaitPanel> panel);   // guest 0x82199938

}  // namespace game::frontend
