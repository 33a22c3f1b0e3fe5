// The selection screen's first two states: the set-up that builds every
// object of the screen from its resident file in one frame, and the state
// that waits for the grid and shows the players' panels.
#include "game/frontend/selection/selection_setup.h"

#include "game/frontend/selection/selection_cursors.h"
#include "game/frontend/selection/selection_grid.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/framework/math/math_vector.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/render/view_records.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/text/screens/button_assignments.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

constexpr uint32_t kPreviewAlign = 2048;
constexpr int32_t kTextureEntry = 0, kSoundEntry = 1, kIconEntry = 9;
constexpr int32_t kFrontEndArena = 5;
constexpr int32_t kSelectionSceneKind = 2;
constexpr int32_t kLeaveOutcome = -1;
constexpr uint32_t kSceneNodeFlags = 13, kSpriteFlags = 6;

GuestPtr<fight::FighterRecord> Fighter(int32_t side) { return fight::GetFighterRecord(side & 1); }

GuestPtr<TaskNode> Spawn(GuestPtr<SelectionScreenTask> task, uint32_t flags, int32_t priority,
                         GuestAddress descriptor) {
    GuestPtr<TaskNode> node = CallRegistered<&framework::SpawnTask>(GuestPtr<TaskNode>(task.Address()), flags, priority,
                                                                    g_selectionImageData.setUpTaskName, 0u, 0u, 0u);
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(descriptor);
    return node;
}

// The entry's place and size inside a block of `bytes`; a block too short
// for it gives (0, 0), logged.
framework::OffsetTableEntry Entry(GuestAddress block, uint32_t bytes, int32_t index, const char* what) {
    framework::OffsetTableEntry entry;
    if (block == 0 ||
        framework::LocateOffsetTableEntry(block, bytes, index, entry) != framework::OffsetTableStatus::kOk) {
        ZUK_LOG_WARN("io", "Selection screen: {} (entry {}) does not lie inside its block", what, index);
        return {};
    }
    return entry;
}

// The view's depth of the plane at z: the fourth component of (0, 0, z, 1)
// through the view's screen projection.
float ViewDepth(uint32_t view, float z) {
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> point = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> out = frame.Alloc<framework::Float4>();
    point->x = 0.0f;
    point->y = 0.0f;
    point->z = z;
    point->w = 1.0f;
    GuestPtr<framework::Matrix44> matrix = render::ViewRecordAt(view)->screenProjection;
    if (!matrix) return 0.0f;
    CallRegistered<&framework::TransformPoint>(out, matrix, point);
    return out->w;
}

struct BackdropLayout {
    int32_t priority;
    uint8_t image, b105, b106, b107;
    uint16_t runMask;
    uint32_t view;
};

void SpawnBackdrop(int32_t n, const BackdropLayout& layout, GuestAddress data, bool writes107) {
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<TaskNode> node = CallRegistered<&framework::SpawnTaskUnderCurrent>(kSceneNodeFlags, layout.priority,
                                                                                d.backdropNames[n], 0u, 0u, 0u);
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(d.backdropDescriptors[n]);
    GuestPtr<BackdropNode> b(node.Address());
    b->data = data;
    b->image = layout.image;
    b->byte69 = layout.b105;
    b->byte6A = layout.b106;
    if (writes107) b->byte6B = layout.b107;
    b->byte6C = 0;
    b->header.runMask = layout.runMask;
    b->depth = ViewDepth(layout.view, d.backdropDepthZ[n]);
    b->byte5A = 1;
    b->byte5B = 1;
}

void SpawnDriftSprites(GuestPtr<SelectResidentBlock> block, GuestAddress textures) {
    struct DriftLayout {
        int32_t sprite, priority;
        uint16_t runMask;
        int32_t word;
        bool mirrored;
    };
    static constexpr DriftLayout kDrifts[6] = {{2, 5, 8, 0, false},  {1, 4, 8, 1, false}, {1, 4, 8, 1, true},
                                               {3, 10, 1, 2, false}, {3, 10, 1, 2, true}, {17, 11, 8, 3, false}};
    const SelectionImageData& d = g_selectionImageData;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> position = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> velocity = frame.Alloc<framework::Float4>();
    for (int32_t i = 0; i < 6; ++i) {
        const DriftLayout& s = kDrifts[i];
        *position = framework::Float4{d.driftPositions[i][0], d.driftPositions[i][1], d.driftPositions[i][2],
                                      d.driftPositions[i][3]};
        *velocity = framework::Float4{d.driftVelocities[i][0], d.driftVelocities[i][1], d.driftVelocities[i][2],
                                      d.driftVelocities[i][3]};
        const GuestAddress node =
            CallRegistered<&fight::SpawnDriftTask>(textures, s.sprite, position.Address(), velocity.Address(),
                                                   d.driftNames[i], s.priority, GuestAddress{0}, int32_t{0});
        block->driftNodes[i] = node;
        if (node == 0) continue;
        GuestPtr<fight::DriftElement> e(node);
        GuestPtr<TaskNode>(node)->runMask = s.runMask;
        e->motionHook = d.animationWords[s.word];
        if (s.mirrored) e->mirrored = 1;
        if (i == 5) {
            e->byte6A = 2;
            e->secondNumber = 1;
        }
    }
}

void SpawnGridCells(GuestPtr<SelectionScreenTask> task, GuestPtr<SelectResidentBlock> block) {
    const SelectionImageData& d = g_selectionImageData;
    for (int32_t i = 0; i < kGridCells; ++i) {
        GuestPtr<TaskNode> node = Spawn(task, 0u, 18, d.gridCellDescriptor);
        block->gridCells[i] = node.Address();
        if (!node) continue;
        GuestPtr<GridCell> cell(node.Address());
        cell->speed = 0.0f;
        cell->fadePhase = 0.0f;
        cell->alpha = 0.0f;
        cell->header.float48 = 0.0f;
        cell->index = i;
        cell->row = GuestPtr<IdListRow>(d.idListTable + uint32_t(sizeof(IdListRow)) * uint32_t(i));
        cell->unavailable = 0;
        cell->markBits = 0;
        cell->previousMarks = 0;
        cell->lockBits = 0;
        cell->locked = 0;
        cell->newBits = 0;
        cell->takenVariant[0] = 255;
        cell->takenVariant[1] = 255;
        cell->shownVariant[0] = 0;
        cell->shownVariant[1] = 0;
    }
    Selection()->gridCellTable = block.Address() + offsetof(SelectResidentBlock, gridCells);
}

void SpawnCursorSprites(GuestPtr<SelectionScreenTask> task) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    int32_t first = 9, second = 6;
    switch (game->textLanguage) {
        case 3:
            first = 19, second = 20;
            break;
        case 5:
            first = 7, second = 21;
            break;
        case 6:
            first = 18, second = 15;
            break;
        default:
            break;
    }
    if (game->gameMode == flow::kGameModePractice) {
        if (Fighter(0)->controlKind == 0) second = 25;
        else first = 10;
    } else if (game->gameMode == flow::kGameModeWatch) {
        first = 10;
        second = 25;
    }
    CallRegistered<&SpawnPanelCursorSprite>(task->sidePanel[0], GuestAddress(task->screenTextures), first);
    CallRegistered<&SpawnPanelCursorSprite>(task->sidePanel[1], GuestAddress(task->screenTextures), second);
}

void SpawnSideObjects(GuestPtr<SelectionScreenTask> task) {
    const SelectionImageData& d = g_selectionImageData;
    const GuestAddress textures = task->screenTextures;
    for (int32_t s = 0; s < 2; ++s) {
        GuestPtr<TaskNode> label = Spawn(task, 0u, 0, d.nameLabelDescriptor);
        if (label) GuestPtr<ValueLabel>(label.Address())->side = s;
        task->sideNameLabel[s] = label.Address();
    }
    for (int32_t s = 0; s < 2; ++s) {
        if (task->teamSelect != 0) {
            task->sideItem[s] = 0;
            continue;
        }
        GuestPtr<TaskNode> node = Spawn(task, 0u, 0, d.sideItemDescriptor);
        if (node) {
            GuestPtr<SideItem> item(node.Address());
            item->side = s;
            item->spriteSet = textures;
            item->valueSet = 1;
            GuestPtr<GridSidePanel> panel = task->sidePanel[s];
            item->value = SideItemImage(panel->current, panel->currentVariant);
        }
        task->sideItem[s] = node.Address();
    }
}

void SpawnStageItems(GuestPtr<SelectionScreenTask> task, GuestPtr<SelectResidentBlock> block) {
    const SelectionImageData& d = g_selectionImageData;
    const GuestAddress textures = task->screenTextures;
    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> position = frame.Alloc<framework::Float4>();
    for (int32_t i = 0; i < kStageItems; ++i) {
        GuestPtr<TaskNode> node = Spawn(task, kSpriteFlags, 9, d.stageItemDescriptor);
        block->stageItems[i] = node.Address();
        if (!node) continue;
        GuestPtr<StageItem> item(node.Address());
        const StageEntryRow& row = Selection()->stageEntryTablePointer[i];
        item->group.word50 = 0;
        item->group.groupWord = 1;
        item->group.entryCount = 1;
        item->group.byte5A = 1;
        item->group.entries = node.Address() + offsetof(StageItem, x);
        item->group.spriteTemplate = d.animationWords[4];
        if (textures != 0) {
            item->group.textures = textures;
            item->group.cellByte = row.sprite[0];
        }
        item->group.visibleByte = 1;
        item->group.byte6A = 0;
        item->group.byte6B = 0;
        item->group.byte6D = 1;
        *position =
            framework::Float4{d.stageItemPositions[i][0], d.stageItemPositions[i][1], d.stageItemPositions[i][2], 1.0f};
        CallRegistered<&render::SetSpriteEntry>(GuestPtr<render::SpriteList>(node.Address()), 0u, position.Address(),
                                                d.stageItemSize[0] * 0.5f, d.stageItemSize[1] * 0.5f, 0u, 1u, 0u, 1.0f,
                                                1.0f, 1.0f, 0u);
        item->imageFlags = uint8_t(item->imageFlags | 0x40);
        item->float80 = 0.0f;
        item->float84 = 0.0f;
        item->header.runMask = 8;
        item->newStage = CallRegistered<&progress::GetMenuItemStatus>(int32_t(row.stageId)) == 2 ? 1 : 0;
    }
}

void SpawnMemberSlots(GuestPtr<SelectionScreenTask> task) {
    const SelectionImageData& d = g_selectionImageData;
    const GuestAddress textures = task->screenTextures;
    const int16_t mode = flow::GetGameState()->gameMode;
    if (task->teamSelect == 0) {
        for (int32_t s = 0; s < 2; ++s) {
            for (int32_t k = 0; k < kMemberSlots; ++k) task->memberSlot[s][k] = 0;
            task->countPanel[s] = 0;
        }
        return;
    }
    for (int32_t s = 0; s < 2; ++s) {
        const int32_t n = mode == flow::kGameModeTeam ? 3 : kMemberSlots;
        task->maxMembers = int16_t(n);
        for (int32_t k = 0; k < kMemberSlots; ++k) task->memberSlot[s][k] = 0;
        if (task->sideJoined[s] == 0) continue;
        for (int32_t k = 0; k < n; ++k) {
            GuestPtr<TaskNode> node = Spawn(task, kSpriteFlags, 6, d.memberSlotDescriptor);
            if (node)
                task->memberSlot[s][k] =
                    CallRegistered<&ConstructGridCellSprite>(GuestPtr<MemberSlot>(node.Address()), s, k, textures);
        }
        // The count indexes the eight slots: only slots inside it are raised.
        const int32_t count = int32_t(task->memberCount[s]) < n ? int32_t(task->memberCount[s]) : n;
        for (int32_t k = 0; k < count; ++k) {
            if (task->memberSlot[s][k] == 0) continue;
            GuestPtr<MemberSlot> slot(task->memberSlot[s][k]);
            const int32_t st = slot->state;
            slot->state = (st == kMemberHidden || st == kMemberLeaving || st == kMemberAppearing) ? kMemberAppearing
                                                                                                  : kMemberEmpty;
        }
        if (task->memberCountSet[s] == 0) {
            GuestPtr<TaskNode> node = Spawn(task, kSpriteFlags, 7, d.countPanelDescriptor);
            if (node) {
                GuestPtr<CountPanel> panel(node.Address());
                panel->side = s;
                panel->maximum = n;
                panel->number = task->memberCount[s];
                panel->holder = textures;
            }
            task->countPanel[s] = node.Address();
        }
    }
}

void SpawnPanels(GuestPtr<SelectionScreenTask> task, GuestAddress textureData) {
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<flow::GameState> game = flow::GetGameState();
    for (int32_t s = 0; s < 2; ++s) {
        task->sideInfoPanel[s] = 0;
        if (game->modeSetB == 0) continue;
        GuestPtr<TaskNode> node = Spawn(task, kSpriteFlags, 23, d.infoPanelDescriptor);
        if (node) {
            GuestPtr<InfoPanelTask> panel(node.Address());
            panel->side = int16_t(s);
            panel->scrollElement = 0;
            panel->previewNode = 0;
            panel->textureData = textureData;
            panel->previewPage = -1;
            panel->textures = 0;
            panel->scrollShown = 0;
        }
        task->sideInfoPanel[s] = node.Address();
    }
    for (int32_t s = 0; s < 2; ++s) {
        task->sideLevelSelector[s] = 0;
        if (game->gameMode != flow::kGameModeVersus) continue;
        GuestPtr<TaskNode> node = Spawn(task, kSpriteFlags, 24, d.levelSelectorDescriptor);
        if (node) {
            GuestPtr<SideLevelObject> level(node.Address());
            level->side = s;
            level->holder = task->screenTextures;
        }
        task->sideLevelSelector[s] = node.Address();
    }
}

void LeaveSelection(GuestPtr<SelectionScreenTask> task, const char* why) {
    ZUK_LOG_WARN("io", "Selection screen: {}: the selection is left", why);
    if (task->parent != 0) GuestPtr<MatchSessionTask>(task->parent)->matchOutcome = kLeaveOutcome;
}

}  // namespace

uint32_t SideItemImage(int32_t cell, int32_t variant) {
    GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
    if (!table || cell < 0 || cell >= kGridCells) return 0;
    // Only the row's images: a variant past them shows the first.
    const uint32_t v = (variant >= 0 && variant < int32_t(sizeof(IdListRow::secondImages))) ? uint32_t(variant) : 0u;
    return table->rows[cell].secondImages[v];
}

void RunSelectionSetUpState(GuestPtr<SelectionScreenTask> task) {
    const SelectionImageData& d = g_selectionImageData;
    if (task->residentBlock == 0) return;
    GuestPtr<SelectResidentBlock> block(task->residentBlock);
    const int32_t loaded = int32_t(block->selectLoad[2]);
    if (block->selectLoadQueued == 0 || loaded < 0) {
        // Departure: a load that was never asked for, or one that failed, never brings
        // the data: the console waited here for ever.
        if (task->parent != 0 && GuestPtr<MatchSessionTask>(task->parent)->matchOutcome < 0) return;
        LeaveSelection(task, block->selectLoadQueued == 0 ? "its file was never requested" : "its file failed to load");
        return;
    }
    if (loaded == 0) return;
    GuestPtr<framework::NamedArena> arena(block->arena);
    if (block->arenaTaken == 0) {
        CallRegistered<&flow::ArenaConsumeForHeader>(
            arena, GuestAddress(block.Address() + offsetof(SelectResidentBlock, selectLoad)));
        block->arenaTaken = 1;
    }
    // The file's entries are located within the bytes read.
    const GuestAddress data = block->selectData;
    const uint32_t bytes = block->selectLoad[3];
    const framework::OffsetTableEntry textures = Entry(data, bytes, kTextureEntry, "the texture data");
    const framework::OffsetTableEntry sounds = Entry(data, bytes, kSoundEntry, "the sound data");
    block->textureData = textures.address;
    task->screenTextures =
        textures.address != 0 ? CallRegistered<&render::LoadTextureSet>(textures.address, textures.size).Address() : 0u;
    CallRegistered<&SetTextureRangeParams>(GuestAddress(task->screenTextures), 26u, 30u, 6u, 6u);
    // Departure: the sound data is held to its entry's bytes (the console handed over its address alone).
    if (sounds.address != 0) CallRegistered<&sound::RegisterSpecialSoundsA>(sounds.address, sounds.size);

    // The rest of the arena holds the previews' buffers.
    if (arena) {
        const GuestAddress current = arena->current;
        const int32_t remaining = arena->remaining;
        const GuestAddress base = (current + (kPreviewAlign - 1)) & ~(kPreviewAlign - 1);
        const int32_t room = remaining - int32_t(base - current);
        CallRegistered<&fight::LayoutBufferSlots>(base, room > 0 ? room : 0);
        CallRegistered<&framework::ArenaAlloc>(arena, remaining);
        block->previewBase = base;
    }

    GuestPtr<TaskNode> holder = Spawn(task, 0u, 0, d.texturesTaskDescriptor);
    if (holder) {
        GuestPtr<ScreenTexturesTask> t(holder.Address());
        t->word54 = 0;
        t->textures = task->screenTextures;
    }
    GuestPtr<framework::NamedArena> frontEnd = flow::GetNamedArena(kFrontEndArena);
    const uint32_t frontEndBytes = frontEnd->current > frontEnd->base ? frontEnd->current - frontEnd->base : 0u;
    const framework::OffsetTableEntry icons = Entry(frontEnd->base, frontEndBytes, kIconEntry, "the icon data");
    SpawnBackdrop(0, {3, 0, 1, 1, 0, 9, 2}, block->textureData, false);
    SpawnBackdrop(1, {21, 1, 1, 2, 1, 8, 2}, block->textureData, true);
    SpawnBackdrop(2, {19, 0, 1, 2, 0, 8, 2}, icons.address, true);
    SpawnDriftSprites(block, task->screenTextures);
    SpawnBackdrop(3, {12, 0, 1, 1, 0, 8, 0}, flow::GetGameState()->pictureData, false);
    SpawnGridCells(task, block);
    SpawnCursorSprites(task);
    task->state = 1;
    for (int32_t s = 0; s < 2; ++s)
        CallRegistered<&fight::SetFighterOptionWords>(Fighter(s).Address(), int32_t{0}, int32_t{-1}, int32_t{-1});
    for (int32_t s = 0; s < 2; ++s)
        CallRegistered<&fight::ApplyFighterRoundParams>(Fighter(s).Address(), 0.0f, 0.0f, 0.0f, 0.0f);
    task->setUpDone = 1;
    task->frameHook = GUEST_ADDRESS_OF(framework::TaskEmptyRoutine3);
    CallRegistered<&framework::FadeStart>(int32_t{2}, int32_t{60}, d.setUpFadeRed, 1.0f, 1.0f);
    SpawnSideObjects(task);
    SpawnStageItems(task, block);
    SpawnBackdrop(4, {8, 103, 1, 1, 0, 8, 3}, block->textureData, false);
    SpawnMemberSlots(task);
    SpawnPanels(task, block->textureData);
    CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, kSelectionSceneKind);
    CallRegistered<&sound::SetChannel1Level>();
    CallRegistered<&sound::PlayMusicTrack>(int32_t{1}, int32_t{0}, int32_t{0}, int32_t{0});
}
GUEST_ROUTINE(RunSelectionSetUpState);

void RunGridReadyState(GuestPtr<SelectionScreenTask> task) {
    if (task->residentBlock == 0) return;
    GuestPtr<SelectResidentBlock> block(task->residentBlock);
    const GuestAddress first = block->gridCells[0];
    if (first == 0 || GuestPtr<GridCell>(first)->state == 0) return;
    task->state = 2;
    GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
    for (int32_t s = 0; s < 2; ++s) {
        GuestPtr<fight::FighterRecord> f = Fighter(s);
        if (f->controlKind != 0) continue;
        GuestPtr<GridSidePanel> panel = task->sidePanel[s];
        const int32_t character = f->gridRowShown;
        if (character < 0 || character > kMaxCharacterId) {
            // An id without a row: the panel keeps the row it shows.
            ZUK_LOG_WARN("game", "Selection side {} starts on character id {} without a row", s, character);
        } else {
            CallVirtual<void>(panel.Address(), frontend::kSidePanelPlaceCursor, s, int32_t(table->rowIndex[character]));
        }
        panel->keptVariant = f->variantShown;
        CallRegistered<&ClampVariantToUsable>(panel);
        const int32_t cell = panel->current;
        const int32_t id = (cell >= 0 && cell < kGridCells) ? int32_t(table->rows[cell].rowId) : 0;
        if (f->word4BDC >= 3 && task->sideTask[s] == 0) {
            CallRegistered<&fight::SetFighterLook>(f.Address(), id, int32_t(panel->currentVariant),
                                                   int32_t(task->sideLookExtra[s]));
            task->sideStep[s] = 6;
            CallRegistered<&StartSidePresentation>(task, s);
            if (const GuestAddress label = task->sideNameLabel[s]) {
                GuestPtr<ValueLabel> l(label);
                l->pulse = g_selectionImageData.nameLabelRestart;
                l->word78 = 1;
            }
            panel->pulseMode = 1;
        }
        if (task->teamSelect == 0) {
            if (const GuestAddress item = task->sideItem[s])
                CallRegistered<&SetSelectionItemValue>(GuestPtr<SideItem>(item),
                                                       SideItemImage(cell, panel->currentVariant));
        } else if (task->memberCountSet[s] == 0) {
            panel->active = 0;
            if (panel->element != 0) GuestPtr<fight::DriftElement>(panel->element)->placed = 0;
            continue;
        }
        const uint32_t name = id > 0 ? CallRegistered<&text::GetCharacterTableWord>(uint32_t(id)) : 0u;
        if (const GuestAddress label = task->sideNameLabel[s])
            CallRegistered<&SetValueLabel>(GuestPtr<ValueLabel>(label), name);
        panel->active = 1;
        if (panel->element != 0) GuestPtr<fight::DriftElement>(panel->element)->placed = 1;
    }
}
GUEST_ROUTINE(RunGridReadyState);

}  // namespace game::frontend
