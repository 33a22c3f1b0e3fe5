// Helpers the menu flow's sources share (not an interface of the area).
#pragma once

#include <cstdint>

#include "game/records/image_constants.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/platform/memory.h"
#include "guest/kit.h"

namespace game::frontend::flow_detail {

// The group text and the number within the group of a menu category: the
// first ten, the next four, the rest.
inline void CategoryGroup(int32_t index, uint32_t& group, int32_t& number) {
    if (index < 10) {
        group = 0x08000002;
        number = index + 1;
    } else if (index < 14) {
        group = 0x08000003;
        number = index - 9;
    } else {
        group = 0x08000004;
        number = index - 13;
    }
}

// The line breaks of a text, within the 8 KB the multi-line drawing formats into.
inline int32_t LineBreaks(GuestAddress text) {
    int32_t breaks = 0;
    for (uint32_t i = 0; i < 8192; ++i) {
        const uint8_t c = Load8(text + i);
        if (c == 0) break;
        if (c == '\n') ++breaks;
    }
    return breaks;
}

// Releases and frees the texture set a word holds, and clears the word.
inline void FreeTextureSetWord(be<uint32_t>& word) {
    GuestPtr<render::TextureSetHolder> set(word);
    if (set) {
        CallRegistered<&render::ReleaseTextureSet>(set);
        platform::OperatorDelete(set.Address());
    }
    word = 0;
}

// A texture set from the file loaded at `data`, read within its buffer's room.
inline GuestAddress LoadSetInRoom(GuestAddress data) {
    const uint64_t room = FrontEndFileRoomAt(data);
    return CallRegistered<&render::LoadTextureSet>(data, room > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(room)).Address();
}

// A panel's background rectangle under the running task: the screen element
// at the panels' depth, opening and closing over the panels' frames, default
// colours, drawn with their alpha.
inline GuestAddress PanelRectangle(float x, float y, float width, float height) {
    const float frames = LoadFloat(image::kAt8200091C);
    return CallRegistered<&SpawnScreenElementTask>(framework::Scheduler()->current, x, y, LoadFloat(image::kAt820068E8),
                                                   width, height, frames, frames, 0, 0, 0, 1);
}

}  // namespace game::frontend::flow_detail
