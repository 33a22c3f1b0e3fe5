// The engine thread's per-step voice work: fades, feeding music streams,
// releasing finished voices and the periodic 3D recalculation; and the small
// record accessors it uses.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

struct SourceVoiceRecord;
struct SpatialAudio;
struct StreamSlot;
struct VoicePool;

void UpdateSourceVoices(GuestPtr<VoicePool> pool, uint32_t stop, GuestPtr<SpatialAudio> spatial);
void UpdateSourceVoice(GuestPtr<SourceVoiceRecord> record, uint32_t stop, float dt, float categoryVolume);
// 0 when the fade released the record, else 1.
uint32_t StepVoiceFade(GuestPtr<SourceVoiceRecord> record, float dt);
uint32_t IsVoice3DUpdateDue(GuestPtr<SourceVoiceRecord> record, float interval);
// Buffers queued on the source voice; -1 for a record not in use.
int32_t GetQueuedBufferCount(GuestPtr<SourceVoiceRecord> record);
void SetVoiceOutputVolume(GuestPtr<SourceVoiceRecord> record, float volume);
float GetVoiceOutputVolume(GuestPtr<SourceVoiceRecord> record);
void SetVoiceState(GuestPtr<SourceVoiceRecord> record, uint32_t state);
void SetVoiceStream(GuestPtr<SourceVoiceRecord> record, GuestPtr<StreamSlot> stream);

}  // namespace game::platform
