// A side's prompt (a blinking instruction over a background element) and the
// side's option page information panel.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void StartSidePrompt(GuestPtr<SidePrompt> prompt);
void UpdateSidePrompt(GuestPtr<SidePrompt> prompt);
// The prompt's text, blinking, in one to three lines.
void DrawSidePrompt(GuestPtr<SidePrompt> prompt);
// Opens or closes the panel's description element; whether it is shown after.
int32_t ToggleSelectionInfoElement(GuestPtr<InfoPanelTask> panel);
// The panel's start routine: its textures, sprite group, page tabs, frame and icons.
void StartInfoPanel(GuestPtr<InfoPanelTask> panel);
// Makes a spawned node one of the panel's feature icons; the node.
GuestAddress SetUpInfoPanelIcon(GuestPtr<InfoPanelIcon> icon);
// The panel's slide, model preview, icons and description lines of the frame.
void UpdateInfoPanel(GuestPtr<InfoPanelTask> panel);
// The panel's tabs, page text, icons or description lines, and the hint.
void DrawInfoPanel(GuestPtr<InfoPanelTask> panel);
// Scrolls the panel's description by the step bits; 1 when it took them.
int32_t ScrollInfoPanelText(GuestPtr<InfoPanelTask> panel, uint32_t bits);

}  // namespace game::frontend
