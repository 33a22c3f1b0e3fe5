// The character viewer's text pages (the character and the stage text) and
// its voice list, with the line printers they draw through.
#pragma once

#include "game/flow/viewer/character_viewer.h"
#include "guest/kit.h"

namespace game::flow {

// Draws n lines, each after the style prefix, one line height apart; empty
// lines print nothing but take their height.
void PrintTextLines(GuestAddress lines, int32_t n, float x, float y);
// The style format once, then each line at its place.
void PrintTextLinesAt(GuestAddress lines, int32_t n, float x, float y);

// Copies `text` into the work record's text buffer (at most 16,383 bytes,
// terminated) and splits it into at most 256 lines; answers the line count.
int32_t LoadViewerText(GuestPtr<ViewerWork> work, GuestAddress text);

// States 1 and 2.
void RunViewerTextPage(const ViewerContext& context);
// State 3.
void RunViewerVoiceList(const ViewerContext& context);

}  // namespace game::flow
