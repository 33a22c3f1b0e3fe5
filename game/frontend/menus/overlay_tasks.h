// The front end's overlay tasks: the text notice (a framed text that goes
// away after its life or on a button) and the price choice panel (two
// options, the second at double the price). Their spawners are declared in
// screens.h.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/frontend/menus/screens.h"

namespace game::frontend {

// The text notice task's node.
struct TextNoticeTask {
    uint8_t pad_00[40];      // +0x00  the task header
    be<uint16_t> command;    // +0x28  1 ends the task
    uint8_t pad_2A[26];      // +0x2A
    be<int32_t> frameCount;  // +0x44
    uint8_t pad_48[8];       // +0x48
    be<int32_t> category;    // +0x50
    be<int32_t> entry;       // +0x54
    be<int32_t> book;        // +0x58
    be<int32_t> delay;       // +0x5C  frames before the text is drawn
    be<int32_t> life;        // +0x60  frames it lasts in timed mode
    uint8_t pad_64[20];      // +0x64
    be<int32_t> word78;      // +0x78
    be<int32_t> word7C;      // +0x7C
    uint8_t pad_80[20];      // +0x80
    be<uint32_t> element;    // +0x94  the background screen element, 0 none
};
static_assert(offsetof(TextNoticeTask, command) == 40 && offsetof(TextNoticeTask, frameCount) == 68);
static_assert(offsetof(TextNoticeTask, category) == 80 && offsetof(TextNoticeTask, life) == 96);
static_assert(offsetof(TextNoticeTask, word78) == 120 && offsetof(TextNoticeTask, element) == 148);
static_assert(sizeof(TextNoticeTask) == 152);

// The price choice panel task's node.
struct PriceChoiceTask {
    uint8_t pad_00[40];        // +0x00  the task header
    be<uint16_t> command;      // +0x28  1 ends the task
    uint8_t pad_2A[26];        // +0x2A
    be<int32_t> frameCount;    // +0x44
    uint8_t pad_48[8];         // +0x48
    be<int32_t> category;      // +0x50
    be<int32_t> entry;         // +0x54
    be<int32_t> book;          // +0x58
    be<int32_t> delay;         // +0x5C
    uint8_t pad_60[8];         // +0x60
    be<int32_t> choice;        // +0x68  2 the first option, 1 the second
    uint8_t pad_6C[36];        // +0x6C
    be<uint32_t> resultWord;   // +0x90  the caller's result word, 0 none
    be<uint32_t> elements[2];  // +0x94  the two screen elements, 0 none
};
static_assert(offsetof(PriceChoiceTask, delay) == 92 && offsetof(PriceChoiceTask, choice) == 104);
static_assert(offsetof(PriceChoiceTask, resultWord) == 144 && offsetof(PriceChoiceTask, elements) == 148);
static_assert(sizeof(PriceChoiceTask) == 156);

// The two tasks' frames, on the running task.
void UpdateTextNoticeTask();    // guest 0x8213FB40
void UpdatePriceChoicePanel();  // guest 0x82140540
// The price of the panel: the current entry's grid value by the count of its
// book, rounded up to a hundred and doubled once per progress step past the
// first; counted in 64 bits and kept at most 99,999,900.
int32_t PriceChoiceAmount();

// The price choice panel under `parent`; the word at `choice` (cleared
// first; 0 none) receives 2 or 1 when the player confirms. Answers the task,
// or 0 when the pool is exhausted (nothing spawned). Also called
// StartResultChoice.
GuestAddress SpawnFrontEndPanelTask(GuestPtr<framework::TaskNode> parent, GuestAddress choice);  // guest 0x82140B98
// The text notice of the current entry under `parent`, framed by a
// background as tall as its lines; answers the task node (0 when none was
// spawned, nothing else done). Also called SpawnFrontEndFlowTask.
GuestAddress SpawnTextNoticeTask(GuestPtr<framework::TaskNode> parent);  // guest 0x82140A28

}  // namespace game::frontend
