// Debug text runs: projecting the pen, laying a run out into a kind-16 draw
// command, and measuring a run without drawing it.
#pragma once

#include "game/render/debugtext/debug_text.h"
#include "guest/kit.h"

namespace game::render {

// The kind-16 handler: the command's glyphs as one quad list.
void ExecuteDebugTextCommand(GuestAddress payload);
void EmitDebugTextRun(GuestAddress text, GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings);
void MeasureDebugTextRun(GuestAddress text, GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings);
void UpdateDebugTextPosition(GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings);
void ProjectDebugTextPosition(GuestPtr<framework::Float4> out, GuestPtr<framework::Float4> in);
void UpdateDebugTextColour(GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings);

}  // namespace game::render
