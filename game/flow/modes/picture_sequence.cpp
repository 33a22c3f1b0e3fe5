// The picture sequence task: load, wait, then three times show a picture
// with fades, and end.
#include "game/flow/modes/picture_sequence.h"

#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/front_modes.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/platform/files/par_data.h"
#include "game/progress/system_jobs.h"
#include "zuk/log.h"

namespace game::flow {

using framework::TaskNode;

namespace {

constexpr uint32_t kSectorSize = 2048;
constexpr int32_t kHoldFrames = 60;
constexpr int32_t kWaitFrames = 120;
constexpr int32_t kShowFrames = 60;
constexpr int32_t kFadeFrames = 60;
constexpr int32_t kEndState = 5;

GuestPtr<PictureSequenceWork> Work(GuestPtr<TaskNode> node) {
    return GuestPtr<PictureSequenceWork>(node.Address() + framework::kTaskWorkOffset);
}

void Enter(GuestPtr<PictureSequenceWork> w, int32_t state) {
    w->counter = 0;
    w->state = state;
}

// The bytes the picture file holds (its size in the archive).
uint32_t PictureFileBytes() {
    return CallRegistered<&framework::GetLoadEntrySize>(kPictureFileArchive, kPictureFileMember);
}

// Binds the loaded file to `table`: 1 when it passes the data-file check
// with every entry inside the bytes the file holds.
uint32_t BindPictures(GuestPtr<platform::ResourceTable> table, GuestAddress buffer) {
    const uint32_t bytes = PictureFileBytes();
    if (buffer == 0 || bytes == 0 || bytes > kPictureBufferSize) return 0;
    platform::InitResourceTable(table, buffer, bytes);
    return table->count != 0u ? 1u : 0u;
}

// The bytes of entry `index`: up to the next entry that starts after it, or
// to the end of the file.
uint32_t EntrySize(GuestPtr<platform::ResourceTable> table, uint32_t index, uint32_t fileBytes) {
    const uint32_t start = Load32(table->offsets + 4 * index);
    uint32_t end = fileBytes;
    for (uint32_t j = 0; j < table->count; ++j) {
        const uint32_t other = Load32(table->offsets + 4 * j);
        if (other > start && other < end) end = other;
    }
    return start < end ? end - start : 0;
}

}  // namespace

void StartPictureSequence(GuestPtr<TaskNode> node, GuestAddress completion) {
    // The descriptor of the image names this build's routines (their console
    // addresses are not known), as the generic descriptor does.
    GuestPtr<framework::TaskDescriptor> descriptor(image::kPictureSequenceDescriptor);
    descriptor->start = 0;
    descriptor->update = GUEST_ADDRESS_OF(RunPictureSequenceState);
    descriptor->end = GUEST_ADDRESS_OF(EndPictureSequence);
    descriptor->hook = 0;
    node->descriptor = descriptor;
    GuestPtr<PictureSequenceWork> w = Work(node);
    w->buffer = platform::OperatorNew(kPictureBufferSize);
    w->completion = completion;
    w->counter = 0;
    w->loadCount = 0;
    w->element = 0;
    w->next = 0;
    for (uint32_t k = 0; k < kPictureSequencePictures; ++k) w->holders[k] = 0;
    w->state = 0;
    node->wordC = 1;
    w->stateRoutines[0] = GUEST_ADDRESS_OF(PictureSequenceLoadFile);
    w->stateRoutines[1] = GUEST_ADDRESS_OF(PictureSequenceWaitLoad);
    w->stateRoutines[2] = GUEST_ADDRESS_OF(PictureSequenceHold);
    w->stateRoutines[3] = GUEST_ADDRESS_OF(PictureSequenceWaitAndFade);
    w->stateRoutines[4] = GUEST_ADDRESS_OF(PictureSequenceShowNext);
    w->stateRoutines[5] = GUEST_ADDRESS_OF(progress::EndCurrentTaskState);
    if (const GuestAddress fade = Load32(framework::kScreenEffectPointerAddress))
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(fade + kPictureFadeClearFirst + 4 * i, 0.0f);
}
GUEST_ROUTINE_AT(0x820E4FE0, StartPictureSequence);

void RunPictureSequenceState(GuestPtr<TaskNode> node) {
    GuestPtr<PictureSequenceWork> w = Work(node);
    const uint32_t state = static_cast<uint32_t>(static_cast<int32_t>(w->state));
    // Departure: a state outside the table ends the task (the console called whatever
    // word lay past it).
    const GuestAddress routine = state < kPictureSequenceStates ? static_cast<uint32_t>(w->stateRoutines[state])
                                                                : GUEST_ADDRESS_OF(progress::EndCurrentTaskState);
    CallGuest<void>(routine, node);
}
GUEST_ROUTINE(RunPictureSequenceState);

void PictureSequenceLoadFile(GuestPtr<TaskNode> node) {
    GuestPtr<PictureSequenceWork> w = Work(node);
    w->loadCount = 0;
    // Departure: unlike the console, which read the file into its 3 MB unbounded, a
    // file whose whole sectors pass the buffer is not read: the task ends.
    const uint64_t sectors = (uint64_t{PictureFileBytes()} + kSectorSize - 1) & ~uint64_t{kSectorSize - 1};
    if (w->buffer == 0u || sectors == 0 || sectors > kPictureBufferSize) {
        ZUK_LOG_ERROR("io", "The boot pictures (member {} of archive {}, {} bytes) are not read: the buffer holds {}",
                      kPictureFileMember, kPictureFileArchive, PictureFileBytes(), kPictureBufferSize);
        Enter(w, kEndState);
        return;
    }
    CallRegistered<&framework::SpawnCountedFileLoadTask>(
        static_cast<int32_t>(Load32(kFrontEndFileNameWordsAddress)), kPictureFileArchive, kPictureFileMember, w->buffer,
        node.Address() + framework::kTaskWorkOffset + offsetof(PictureSequenceWork, loadCount), 0, 2, 2, 0, 0,
        Load32(kFrontEndFileNameWordsAddress + 4));
    Enter(w, 1);
}
GUEST_ROUTINE(PictureSequenceLoadFile);

void PictureSequenceWaitLoad(GuestPtr<TaskNode> node) {
    GuestPtr<PictureSequenceWork> w = Work(node);
    if (w->loadCount <= 0) return;
    GuestStackFrame frame(sizeof(platform::ResourceTable));
    GuestPtr<platform::ResourceTable> table = frame.Alloc<platform::ResourceTable>();
    // Bound only when it is a data file whose entries lie inside it; a file
    // that is not ends the task (the completion byte is set all the same).
    if (!BindPictures(table, w->buffer)) {
        ZUK_LOG_ERROR("io", "The boot pictures are not a data file the game can read: not shown");
        Enter(w, kEndState);
        return;
    }
    framework::FadeStart(1, 1, 0.0f, 0.0f, 0.0f);
    Enter(w, 4);
}
GUEST_ROUTINE(PictureSequenceWaitLoad);

void PictureSequenceHold(GuestPtr<TaskNode> node) {
    GuestPtr<PictureSequenceWork> w = Work(node);
    w->counter = w->counter + 1;
    if (w->counter >= kHoldFrames) Enter(w, 3);
}
GUEST_ROUTINE(PictureSequenceHold);

void PictureSequenceWaitAndFade(GuestPtr<TaskNode> node) {
    GuestPtr<PictureSequenceWork> w = Work(node);
    const int32_t before = w->counter;
    w->counter = before + 1;
    if (before < kWaitFrames - 1) return;
    const float x =
        static_cast<uint32_t>(static_cast<int32_t>(w->next)) < 2 ? LoadFloat(image::kPictureFadeColour) : 0.0f;
    framework::FadeStart(1, kFadeFrames, x, x, x);
    Enter(w, 4);
}
GUEST_ROUTINE(PictureSequenceWaitAndFade);

void PictureSequenceShowNext(GuestPtr<TaskNode> node) {
    GuestPtr<PictureSequenceWork> w = Work(node);
    const int32_t before = w->counter;
    w->counter = before + 1;
    if (before < kShowFrames - 1) return;
    const int32_t k = w->next;
    if (k == 3) {
        Enter(w, kEndState);
        return;
    }
    GuestAddress holder = 0;
    GuestStackFrame frame(sizeof(platform::ResourceTable));
    GuestPtr<platform::ResourceTable> table = frame.Alloc<platform::ResourceTable>();
    if (k >= 0 && k < 3 && BindPictures(table, w->buffer)) {
        const uint32_t index = static_cast<uint32_t>(k);
        const GuestAddress entry = platform::GetResourceEntry(table, index);
        if (entry != 0)
            holder =
                CallRegistered<&render::LoadTextureSet>(entry, EntrySize(table, index, PictureFileBytes())).Address();
        w->holders[index] = holder;
        const float x = k < 2 ? LoadFloat(image::kPictureFadeColour) : 0.0f;
        framework::FadeStart(2, kFadeFrames, x, x, x);
    }
    if (const GuestAddress previous = w->element) GuestPtr<TaskNode>(previous)->command = framework::kTaskCommandEnd;
    w->element = SpawnSequencePictureElement(node, holder).Address();
    w->next = k + 1;
    Enter(w, 2);
}
GUEST_ROUTINE(PictureSequenceShowNext);

void ReleasePictureSequenceResources(GuestPtr<TaskNode> node) {
    GuestPtr<PictureSequenceWork> w = Work(node);
    for (uint32_t k = 0; k < kPictureSequencePictures; ++k) {
        const GuestAddress holder = w->holders[k];
        if (holder == 0) continue;
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
        platform::OperatorDelete(holder);
        w->holders[k] = 0;
    }
    if (const GuestAddress buffer = w->buffer) {
        platform::OperatorDelete(buffer);
        w->buffer = 0;
    }
}
GUEST_ROUTINE(ReleasePictureSequenceResources);

void EndPictureSequence(GuestPtr<TaskNode> node) {
    ReleasePictureSequenceResources(node);
    if (const GuestAddress completion = Work(node)->completion) Store8(completion, 1);
}
GUEST_ROUTINE(EndPictureSequence);

GuestPtr<TaskNode> SpawnSequencePictureElement(GuestPtr<TaskNode> node, GuestAddress holder) {
    (void)node;
    GuestPtr<TaskNode> e = framework::SpawnTask(framework::Scheduler()->current, 2, 0, 0, 0, 0, 0);
    if (!e) return e;
    const GuestAddress a = e.Address();
    e->descriptor = kPictureElementDescriptorAddress;
    Store64(a + 80, 0);
    Store16(a + 88, 1);
    for (uint32_t off : {90u, 91u, 104u, 189u}) Store8(a + off, 0);
    Store32(a + 92, a + 112);
    Store32(a + 96, kPictureElementRecordAddress);
    Store32(a + 100, holder);
    for (uint32_t off : {105u, 106u, 109u, 187u, 188u}) Store8(a + off, 1);
    StoreFloat(a + 112, LoadFloat(kPictureElementFloatCAddress));
    StoreFloat(a + 160, LoadFloat(kPictureElementFloatCAddress));
    StoreFloat(a + 116, LoadFloat(kPictureElementFloatBAddress));
    StoreFloat(a + 164, LoadFloat(kPictureElementFloatBAddress));
    StoreFloat(a + 120, LoadFloat(kPictureElementFloatAAddress));
    Store32(a + 144, 0xFFFFFFFFu);
    StoreFloat(a + 168, 1.0f);
    StoreFloat(a + 176, 1.0f);
    StoreFloat(a + 180, 1.0f);
    return e;
}
GUEST_ROUTINE(SpawnSequencePictureElement);

}  // namespace game::flow
