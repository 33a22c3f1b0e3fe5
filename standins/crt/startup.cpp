#include "standins/crt/startup.h"

#include <mutex>

#include "zuk/log.h"

namespace crt {

namespace {

std::mutex& ListLock() {
    static std::mutex lock;
    return lock;
}
std::vector<GuestAddress>& List() {
    static std::vector<GuestAddress> list;
    return list;
}

// Constant-initialised, so a registrar that runs before this file's own initialisers finds it.
constinit MainRoutine g_mainRoutine = nullptr;

std::vector<GuestAddress>& Exits() {
    static std::vector<GuestAddress> exits;
    return exits;
}

void StartupEntry(guest::GuestContext& context, uint8_t* base) { guest::Adapt<&RunConsoleStartup>(context, base); }

}  // namespace

void AddStaticInitialiser(GuestAddress routine) {
    std::lock_guard<std::mutex> hold(ListLock());
    List().push_back(routine);
}

std::vector<GuestAddress> StaticInitialisers() {
    std::lock_guard<std::mutex> hold(ListLock());
    return List();
}

void ClearStaticInitialisersForTesting() {
    std::lock_guard<std::mutex> hold(ListLock());
    List().clear();
}

int32_t AtExit(GuestAddress routine) {
    std::lock_guard<std::mutex> hold(ListLock());
    Exits().push_back(routine);
    return 0;
}
GUEST_ROUTINE(AtExit);

std::vector<GuestAddress> ExitList() {
    std::lock_guard<std::mutex> hold(ListLock());
    return Exits();
}

void RunExitList() {
    // Taken one at a time: an exit routine may add another, which runs next.
    for (;;) {
        GuestAddress routine;
        {
            std::lock_guard<std::mutex> hold(ListLock());
            if (Exits().empty()) return;
            routine = Exits().back();
            Exits().pop_back();
        }
        guest::CallGuest<void>(routine);
    }
}

void ClearExitListForTesting() {
    std::lock_guard<std::mutex> hold(ListLock());
    Exits().clear();
}

void SetMainRoutine(MainRoutine main) { g_mainRoutine = main; }

MainRoutine GetMainRoutine() { return g_mainRoutine; }

int32_t RunConsoleStartup() {
    std::vector<GuestAddress> initialisers = StaticInitialisers();
    ZUK_LOG_INFO("cpu", "Console start-up: {} static initialisers, then the game's main routine", initialisers.size());
    for (GuestAddress routine : initialisers) guest::CallGuest<void>(routine);
    if (!g_mainRoutine) {
        ZUK_LOG_ERROR("cpu", "Console start-up: the program names no main routine (CRT_MAIN_ROUTINE)");
        return 0;
    }
    return g_mainRoutine();
}
GUEST_ROUTINE(RunConsoleStartup);

guest::GuestRoutine ConsoleStartupRoutine() { return &StartupEntry; }

}  // namespace crt
