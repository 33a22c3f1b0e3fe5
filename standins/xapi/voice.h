// The console's voice services as the session layer sees them: the
// communication privileges of its users, their friends and mute lists, the
// headsets plugged into its controllers, and a voice engine that records its
// talkers, serves scripted local chat bytes (what a local user says into a
// headset) and keeps the chat bytes submitted for each remote user. It plays
// no audio.
#pragma once

#include <cstdint>
#include <vector>

#include "guest/memory.h"

namespace xapi {

using guest::GuestAddress;

inline constexpr uint32_t kPrivilegeCommunications = 252;
inline constexpr uint32_t kPrivilegeCommunicationsFriends = 251;
// A user index that stands for any signed-in user in a privilege check.
inline constexpr uint32_t kAnyUser = 255;
// Submitted chat bytes kept per remote user; what comes past it is counted, not kept.
inline constexpr uint32_t kVoiceCaptureBytes = 16384;
// Scripted local chat bytes the engine can hold for each local user.
inline constexpr uint32_t kVoiceScriptBytes = 16384;
inline constexpr uint32_t kVoiceLocalUsers = 4;
// How long a remote talker stays talking after the last of its chat data came.
inline constexpr uint32_t kVoiceRemoteTalkingMs = 200;

// The engine's creation parameters (big-endian words).
struct VoiceEngineParams {
    static constexpr uint32_t kMaxLocalTalkers = 0;   // +0
    static constexpr uint32_t kMaxRemoteTalkers = 4;  // +4
    static constexpr uint32_t kLocalMode = 8;         // +8  processing mode of local talkers
    static constexpr uint32_t kRemoteMode = 12;       // +12 processing mode of remote talkers
    static constexpr uint32_t kPlatformWord = 16;     // +16 the audio platform's object word
    static constexpr uint32_t kBytes = 20;
};

// ---- what tests set ----
// Forgets privileges, friends, mutes, the engine's talkers, scripts and captures.
void ResetVoiceServices();
// The privilege answers; `failing` makes every privilege call fail.
void SetVoicePrivileges(bool communications, bool friendsOnly, bool failing = false);
void SetVoiceFriends(std::vector<uint64_t> xuids);
// The friends set above (the statistics service's friends enumerator lists them).
std::vector<uint64_t> VoiceFriends();
void SetVoiceMuteList(std::vector<uint64_t> xuids);
// Makes engine creation fail (a negative answer).
void SetVoiceEngineFailing(bool failing);
// The headsets plugged in, bit = local user index (none after a reset). A
// local talker without a headset has nothing to say: it is never talking and
// the engine has no chat data of it ready.
void SetVoiceHeadsets(uint32_t mask);
// Bytes the engine hands out as local chat data of `user` (kept up to
// kVoiceScriptBytes), while that user is a registered talker with a headset.
void ScriptLocalChat(uint32_t user, const std::vector<uint8_t>& bytes);
// Scripted local chat bytes of `user` not taken yet.
uint32_t ScriptedLocalChatLeft(uint32_t user);

// ---- what tests read ----
struct VoiceEngineRecord {
    uint32_t created = 0;           // engine creations
    uint32_t localMask = 0;         // registered local talkers, bit = user index
    std::vector<uint64_t> remotes;  // registered remote talkers, in order
    uint32_t modeCalls = 0;         // processing-mode settings
    uint32_t lastMode = 0;
    uint32_t platformWord = 0;  // from the creation parameters
    uint32_t droppedBytes = 0;  // submitted bytes past a capture or for an unknown talker
    uint32_t takenBytes = 0;    // local chat bytes handed out
    uint32_t submitted = 0;     // submissions of incoming chat data
};
VoiceEngineRecord GetVoiceEngineRecord();
std::vector<uint8_t> SubmittedVoice(uint64_t xuid);

// ---- guest-shaped ----
// (user, privilege, out 32-bit granted) -> 0, or an error when failing.
uint32_t XamUserCheckPrivilege(uint32_t user, uint32_t privilege, GuestAddress grantedOut);
// (user, user ids, count, out 32-bit all friends, overlapped) -> 0.
uint32_t XamUserAreUsersFriends(uint32_t user, GuestAddress xuids, uint32_t count, GuestAddress resultOut,
                                GuestAddress overlapped);
// (user, user id, out 32-bit muted) -> 0: whether `user` muted `xuid`.
uint32_t IsUserMuted(uint32_t user, uint64_t xuid, GuestAddress mutedOut);  // guest 0x82234EE0
// (parameters, out engine, out second handle) -> 0, negative on failure. The
// engine is a guest object whose first word is its class table; its slots:
// 3 local mode, 5 remote mode, 8/9 local talker in/out, 10/11 remote in/out,
// 13 headset plugged in, 14 local talking, 15 remote talking (chat data of it
// came within kVoiceRemoteTalkingMs), 18 data-ready mask,
// 19 take local chat data, 22 submit incoming chat data.
int32_t CreateVoiceEngine(GuestAddress params, GuestAddress engineOut, GuestAddress handleOut);  // guest 0x82236E70

}  // namespace xapi
