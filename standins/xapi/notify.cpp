#include "standins/xapi/notify.h"

#include <deque>
#include <mutex>
#include <vector>

#include "guest/kit.h"
#include "standins/xapi/objects.h"

namespace xapi {

namespace {

class Listener final : public detail::Object {
public:
    explicit Listener(uint64_t areas) : areas_(areas) {}
    bool Wants(uint32_t id) const { return (areas_ >> (id >> 25)) & 1; }
    void Post(uint32_t id, uint32_t parameter) {
        std::lock_guard lock(mutex_);
        pending_.push_back({id, parameter});
    }
    bool Next(uint32_t only, uint32_t* id, uint32_t* parameter) {
        std::lock_guard lock(mutex_);
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (only != 0 && it->first != only) continue;
            *id = it->first;
            *parameter = it->second;
            pending_.erase(it);
            return true;
        }
        return false;
    }

private:
    uint64_t areas_;
    std::mutex mutex_;
    std::deque<std::pair<uint32_t, uint32_t>> pending_;
};

struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<Listener>> listeners;
    MusicPlayerRequests requests;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

Handle CreateNotificationListener(uint64_t areas) {
    if (areas == 0) return 0;
    auto listener = std::make_shared<Listener>(areas);
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        std::erase_if(registry.listeners, [](const auto& w) { return w.expired(); });
        registry.listeners.push_back(listener);
    }
    return detail::InsertObject(listener);
}
GUEST_ROUTINE_AT(0x822094C0, CreateNotificationListener);

uint32_t XNotifyGetNext(Handle handle, uint32_t only, GuestAddress idOut, GuestAddress parameterOut) {
    auto listener = detail::LookupAs<Listener>(handle);
    uint32_t id = 0, parameter = 0;
    if (!listener || !listener->Next(only, &id, &parameter)) return 0;
    if (idOut != 0) guest::Store32(idOut, id);
    if (parameterOut != 0) guest::Store32(parameterOut, parameter);
    return 1;
}
GUEST_ROUTINE(XNotifyGetNext);

void PostNotification(uint32_t id, uint32_t parameter) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (auto& weak : registry.listeners)
        if (auto listener = weak.lock(); listener && listener->Wants(id)) listener->Post(id, parameter);
}

uint32_t XMPTitleHasPlaybackControl(GuestAddress answerOut) {
    if (answerOut != 0) guest::Store32(answerOut, 1);
    return 0;
}
GUEST_ROUTINE(XMPTitleHasPlaybackControl);

uint32_t SendGatedSystemRequestB() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    ++registry.requests.takes;
    return 0;
}
GUEST_ROUTINE(SendGatedSystemRequestB);

uint32_t SendGatedSystemRequest() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    ++registry.requests.returns;
    return 0;
}
GUEST_ROUTINE(SendGatedSystemRequest);

MusicPlayerRequests GetMusicPlayerRequests() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.requests;
}

void ResetMusicPlayerRequests() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.requests = {};
}

uint32_t CloseHandleAlias(Handle handle) { return CloseHandle(handle) ? 1 : 0; }
GUEST_ROUTINE(CloseHandleAlias);

}  // namespace xapi
