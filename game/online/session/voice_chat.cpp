// The voice chat object.
#include "game/online/session/voice_chat.h"

namespace game::online {

GUEST_PENDING_AT(0x82189A18, ConstructVoiceChat, (GuestAddress voice, GuestAddress context), voice, context);
GUEST_PENDING_AT(0x82189A88, InitVoiceChat, (GuestAddress voice), voice);
GUEST_PENDING_AT(0x82189B38, UnregisterRemoteTalker, (GuestAddress voice, uint64_t xuid), voice, xuid);
GUEST_PENDING_AT(0x82189B60, RunVoiceState, (GuestAddress voice), voice);
GUEST_PENDING_AT(0x82189BA8, TakeVoiceData, (GuestAddress voice, GuestAddress out, uint32_t room), voice, out, room);
GUEST_PENDING_AT(0x82189C38, SubmitVoiceData, (GuestAddress voice, GuestAddress data, uint32_t length, GuestAddress from),
                 voice, data, length, from);
GUEST_PENDING_AT(0x82189CD0, IsVoiceActive, (GuestAddress voice), voice);
GUEST_PENDING_AT(0x82189D20, QueryLocalTalker, (GuestAddress voice, uint32_t user), voice, user);
GUEST_PENDING_AT(0x82189D78, QueryRemoteTalker, (GuestAddress voice, uint64_t xuid), voice, xuid);
GUEST_PENDING_AT(0x82189E88, UnregisterSessionTalkers, (GuestAddress voice), voice);
GUEST_PENDING_AT(0x8218A198, RegisterSessionTalkers, (GuestAddress voice, GuestAddress record), voice, record);

}  // namespace game::online
