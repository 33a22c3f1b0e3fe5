// The fake online service's shared store: the sessions that consoles on this
// machine host, kept as one file each in a folder that every instance of a
// user shares, and each instance's presence. Files are written whole to a
// temporary name and renamed (readers never see half a file), with mode
// 0600, and every change is made under the folder's lock. Nothing in the
// folder is followed or waited on: a temporary or lock file is made fresh
// (never through a link left at its name), whatever else stands at a name
// the service writes is replaced (an empty folder too; a folder with
// something in it is refused, and said to block the service), and a file read
// must be a regular file of this user's within its size bound; a pipe, a
// link, a device, a folder or an oversized file there is refused and logged
// once. A session whose host has not shown itself for the presence lapse
// (5 s) counts as gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zuk::online {

inline constexpr size_t kSessionIdBytes = 8;
inline constexpr size_t kSessionKeyBytes = 32;
inline constexpr size_t kExchangeKeyBytes = 16;
inline constexpr size_t kHostNameBytes = 16;
inline constexpr size_t kMaxSessionMembers = 16;
inline constexpr size_t kMaxSessionValues = 16;  // contexts, and properties
inline constexpr uint64_t kPresenceLapseMs = 5000;

struct SessionValue {
    uint32_t id = 0;
    uint32_t value = 0;
};

struct SessionMember {
    uint64_t xuid = 0;
    uint64_t machine = 0;
};

// One hosted session as the service keeps it.
struct ServiceSession {
    uint8_t id[kSessionIdBytes] = {};
    uint8_t exchangeKey[kExchangeKeyBytes] = {};
    uint8_t key[kSessionKeyBytes] = {};  // what both ends seal their datagrams with
    uint64_t nonce = 0;
    uint32_t hostAddress = 0;  // host order, in 127/8
    uint64_t hostXuid = 0;
    uint64_t hostMachine = 0;
    char hostName[kHostNameBytes] = {};  // zero-terminated within its bytes
    uint32_t flags = 0;
    uint32_t publicSlots = 0;
    uint32_t privateSlots = 0;
    uint8_t started = 0;
    uint8_t listening = 0;  // the host's quality-of-service listener is on
    std::vector<SessionValue> contexts;
    std::vector<SessionValue> properties;
    std::vector<SessionMember> members;
    std::vector<uint64_t> registrants;  // machine ids
};

// The file form of a session. DecodeSession refuses (false) whatever is not
// exactly a file EncodeSession writes: another magic, counts past their
// bounds, a name without its terminator, missing or extra bytes.
std::vector<uint8_t> EncodeSession(const ServiceSession& session);
bool DecodeSession(const uint8_t* data, size_t size, ServiceSession* out);

// The session id as 16 hexadecimal digits (the file's name).
std::string SessionIdText(const uint8_t id[kSessionIdBytes]);

// The milliseconds the store's presence stamps count in: the machine's
// monotonic clock, the same in every process.
uint64_t ServiceClockMs();

// Claims the first loopback address of 127.0.0.2 .. 127.0.0.254 that no
// other process of this machine holds, through a lock file per address in
// `folder` that stays locked while `*heldFd` is open (the process's life).
// 0 when none is free or the folder cannot be used.
uint32_t ClaimLoopbackAddress(const std::string& folder, int* heldFd);
// Gives a claimed address back at a clean exit: its lock file goes, and `*heldFd` is closed.
void ReleaseLoopbackAddress(const std::string& folder, uint32_t address, int* heldFd);

class ServiceFolder {
public:
    ServiceFolder() = default;
    // Uses (and makes, mode 0700) `path`; false when it cannot be made, or
    // when it is not this user's alone: a folder of another owner, or one
    // that others may write to, is refused with the reason and the way out
    // in the log (one that others may only read is made private).
    bool Open(const std::string& path);
    bool IsOpen() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // Writes the session's file (under the lock); false when the host refuses.
    bool Publish(const ServiceSession& session);
    // Reads one session; false when it is not there or its file is refused.
    bool Load(const uint8_t id[kSessionIdBytes], ServiceSession* out) const;
    // Reads, changes and writes back one session under the lock; false when it is not there.
    template <class Change>
    bool Update(const uint8_t id[kSessionIdBytes], Change change) {
        Lock lock(*this);
        ServiceSession s;
        if (!lock.held() || !Load(id, &s)) return false;
        change(s);
        return Write(s);
    }
    bool Remove(const uint8_t id[kSessionIdBytes]);
    // Every session whose file reads, in the order of their ids.
    std::vector<ServiceSession> List() const;
    // A whole file of another service of the fake (the statistics boards),
    // written under the lock; false when the folder is closed or the write failed.
    bool WriteBlob(const std::string& name, const std::vector<uint8_t>& bytes);
    // Reads such a file whole (at most `most` bytes); false when it is not there or longer.
    bool ReadBlob(const std::string& name, std::vector<uint8_t>* bytes, size_t most) const;
    // Files of the folder that were refused when read (tests, logs).
    uint64_t refusedFiles() const { return refused_; }
    // What keeps the service from working in the folder: a name of its own (the lock, a
    // presence stamp, a temporary file) that it could neither use nor replace, and why
    // ("/f/lock is a folder with files in it, not a file: remove it, ..."); empty while nothing
    // does, and again once that name works.
    const std::string& blocked() const { return blocked_; }

    // Stamps this instance's presence (its loopback address) with the clock.
    // The file's names are kept from one stamp to the next, so stamping the
    // same address again allocates nothing.
    void ShowPresence(uint32_t address, uint64_t nowMs);
    // Whether the instance at `address` showed itself within the lapse.
    bool IsPresent(uint32_t address, uint64_t nowMs, uint64_t lapseMs = kPresenceLapseMs) const;
    enum class Presence {
        kShown,       // a stamp within the lapse
        kNone,        // no stamp, or an older one
        kUnreadable,  // something stands at the stamp's name that is no stamp: whether it is there cannot be told
    };
    // The same, telling apart a presence that cannot be read; `why` then says why, naming the file
    // ("/f/presence-7f000002 is a folder, not a file").
    Presence PresenceOf(uint32_t address, uint64_t nowMs, uint64_t lapseMs = kPresenceLapseMs,
                        std::string* why = nullptr) const;
    void ForgetPresence(uint32_t address);
    // Leaves the folder at a clean exit: this instance's presence goes, and the lock file as well
    // when no other instance shows itself and no session is left (the folder is then as it was
    // before anyone used it). The folder is closed after.
    void Close();

private:
    class Lock {
    public:
        explicit Lock(const ServiceFolder& folder);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        // False when the lock file is refused or cannot be made: nothing is
        // then read or written.
        bool held() const { return fd_ >= 0; }

    private:
        int fd_ = -1;
    };
    bool Write(const ServiceSession& session);
    bool WriteFile(const std::string& name, const uint8_t* data, size_t size);
    // Writes a file of the folder through `temporary`; a name that stops it is Blocked.
    bool WriteReplacing(const std::string& temporary, const std::string& target, const uint8_t* data, size_t size);
    // Reads a whole small file of the folder; false when it is missing,
    // refused (not a regular file of this user's, a link, larger than
    // `limit`: `*refusal` then says why) or cannot be read.
    bool ReadSmallFile(const std::string& name, std::vector<uint8_t>* out, size_t limit,
                       std::string* refusal = nullptr) const;
    // Counts a refused file and logs it, once per name.
    void Refuse(const std::string& name, const std::string& why) const;
    // A name the service writes that it could neither use nor replace: refused, and kept as
    // what blocks the service; Unblocked once the name works again.
    void Blocked(const std::string& name, const std::string& why) const;
    void Unblocked(const std::string& name) const;
    std::string path_;
    mutable uint64_t refused_ = 0;
    mutable std::vector<std::string> refusalsLogged_;
    uint32_t presenceAddress_ = 0;
    std::string presenceName_, presenceTemporary_;
    mutable std::string blockedName_, blocked_;
};

}  // namespace zuk::online
