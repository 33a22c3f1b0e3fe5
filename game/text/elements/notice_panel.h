// The notice panel: a band across the screen, a sweep through it and one line
// of text sliding in to the centre.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::text {

void SpawnNoticePanel();
void NoticePanelStart(GuestPtr<framework::TaskNode> node);
void NoticePanelUpdate(GuestPtr<framework::TaskNode> node);
void DrawNoticePanel(GuestPtr<framework::TaskNode> node);

}  // namespace game::text
