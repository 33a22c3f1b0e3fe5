// The menu flow's state names the map roads' notes print.
#pragma once

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "game/frontend/menu_flow/frontend_flow.h"

namespace matchrun {

// The name of the flow's state word `state` (its hex value when it has none).
inline std::string FlowStateName(uint32_t state) {
    switch (state) {
        case game::frontend::kFlowBoot:
            return "boot";
        case game::frontend::kFlowIntro:
            return "intro";
        case game::frontend::kFlowLoading:
            return "loading";
        case game::frontend::kFlowCategoryMenu:
            return "category menu";
        case game::frontend::kFlowEntryMenu:
            return "entry menu";
        case game::frontend::kFlowGridPage:
            return "grid page";
        case game::frontend::kFlowReturn:
            return "return";
        case game::frontend::kFlowMatchStarting:
            return "match starting";
        case game::frontend::kFlowCategorySwitch:
            return "category switch";
        case game::frontend::kFlowClosing:
            return "closing";
        case game::frontend::kFlowRestartToBoot:
            return "restart to boot";
        case game::frontend::kFlowRestartToReturn:
            return "restart to return";
        default:
            return fmt::format("{:#x}", state);
    }
}

}  // namespace matchrun
