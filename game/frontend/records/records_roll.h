// The records screen's roll: its task, the layer groups, the header with its slide,
// the caption windows the row panels draw through and the row set-ups.
#pragma once

#include "game/frontend/records/records_screens.h"
#include "guest/kit.h"

namespace game::frontend {

// Spawns the records screen (roll) of `kind` under `parent`; the node, or 0.
// Also called ShowPanelPicture.
GuestAddress SpawnRecordsScreen(GuestPtr<RecordsBlock> block, GuestAddress textureSet, GuestAddress secondWord,
                                GuestPtr<framework::TaskNode> parent, int32_t kind);  // guest 0x82174668
// Draws the caption and the label. Also called DrawRecordPanelBase.
void DrawCaptionWindow(GuestPtr<CaptionWindow> window);  // guest 0x82174F40
// Task routine: the window and its time line. Also called DrawTimeRowText.
void DrawCaptionWindowWithCounts(GuestPtr<CaptionWindow> window);  // guest 0x82175380
// Task routine: the window and a value line (kind 14's row panel class draws it).
void DrawCaptionWindowWithValues(GuestPtr<CaptionWindow> window);  // guest 0x82175710
void UpdateScreenHeaderSlide(GuestPtr<ScreenHeader> header);       // guest 0x82175AD8
void DrawScreenHeader(GuestPtr<ScreenHeader> header);              // guest 0x82175D38
GuestAddress SpawnLayerGroupTask(GuestPtr<framework::TaskNode> parent, int32_t priority, uint32_t word, int32_t depth,
                                 GuestAddress tag);  // guest 0x82176250
// The row panels' shared set-up. Also called SetUpRecordRow.
GuestAddress InitRecordRowPanel(GuestAddress node, int32_t rank, int32_t character, int32_t variant, GuestAddress name,
                                GuestAddress position, GuestAddress fade,
                                GuestAddress slotFlag);  // guest 0x82176320
// Also called InitTimeRecordRowPanel.
GuestAddress SetUpRecordTimeRow(GuestAddress node, int32_t rank, int32_t character, int32_t variant, GuestAddress name,
                                int32_t minutes, int32_t seconds, int32_t hundredths, GuestAddress position,
                                GuestAddress fade, GuestAddress slotFlag);  // guest 0x82176778
// Also called InitScoreRecordRowPanel.
GuestAddress SetUpRecordTimeRowWithNumber(GuestAddress node, int32_t number, int32_t rank, int32_t character,
                                          int32_t variant, GuestAddress name, int32_t minutes, int32_t seconds,
                                          int32_t hundredths, int32_t word, GuestAddress position, GuestAddress fade,
                                          GuestAddress slotFlag);                                    // guest 0x82176800
GuestAddress SetUpScreenHeader(GuestPtr<ScreenHeader> header, int32_t title, GuestAddress request);  // guest 0x82176938
GuestAddress SetUpRecordsScreen(GuestPtr<RecordsRoll> node, GuestAddress textureSet, GuestAddress secondWord,
                                int32_t kind, GuestAddress status);  // guest 0x82176D08

GuestAddress InitTeamRecordRowPanel(GuestAddress node, int32_t rank, GuestAddress members, GuestAddress bytes,
                                    GuestAddress name, int32_t minutes, int32_t seconds, int32_t hundredths,
                                    GuestAddress position, GuestAddress fade, GuestAddress slotFlag);
// Draw routines of the row panel classes.
void DrawScoreRowText(GuestPtr<CaptionWindow> panel);
void DrawStatRowText(GuestPtr<CaptionWindow> panel);

// The roll's per-frame routine.
void UpdateRecordsRoll(GuestPtr<RecordsRoll> roll);
// Spawns the panel of row `index` of the owner's kind into a slot.
void SpawnRecordRowPanel(GuestPtr<RecordsRoll> owner, int32_t index, GuestAddress position, GuestAddress slotFlag);

}  // namespace game::frontend
