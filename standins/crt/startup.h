// The console runtime library's start-up: what the image's entry point runs
// when the game's own start-up code is not registered there. It runs the
// game's static initialisers in list order, then calls the game's main
// routine and returns its result, which ends the main guest thread.
//
// Game code adds a static initialiser (a registered routine) with
//   CRT_STATIC_INITIALISER(game::fight::InitFighterRecordGlobals);
// at namespace scope; initialisers run in the order they were added (within
// one source file, in the order written).
#pragma once

#include <cstdint>
#include <vector>

#include "guest/kit.h"

namespace crt {

using guest::GuestAddress;

// Adds the routine at `routine` to the end of the initialiser list.
void AddStaticInitialiser(GuestAddress routine);
// The list as it stands (a copy).
std::vector<GuestAddress> StaticInitialisers();
// Empties the list (tests).
void ClearStaticInitialisersForTesting();

// The exit list (the runtime's atexit): routines added by the static
// initialisers, run last added first on an orderly exit, which the running
// game never reaches; tests run it with RunExitList. 0 when added.
int32_t AtExit(GuestAddress routine);
std::vector<GuestAddress> ExitList();
void RunExitList();
void ClearExitListForTesting();

// The program's main routine, which the start-up calls after the initialisers: the
// game names it once, with
//   CRT_MAIN_ROUTINE(game::main::GameMain);
// at namespace scope. Null until then.
using MainRoutine = int32_t (*)();
void SetMainRoutine(MainRoutine main);
MainRoutine GetMainRoutine();

// Runs the initialisers, then the main routine; its result (0 when no main routine was
// named, which is logged).
int32_t RunConsoleStartup();
// The start-up in the translated shape, for binding to the image's entry point.
guest::GuestRoutine ConsoleStartupRoutine();

struct StaticInitialiserRegistrar {
    explicit StaticInitialiserRegistrar(GuestAddress (*address)()) { AddStaticInitialiser(address()); }
};

struct MainRoutineRegistrar {
    explicit MainRoutineRegistrar(MainRoutine main) { SetMainRoutine(main); }
};

}  // namespace crt

#define CRT_STATIC_INITIALISER_CONCAT2(a, b) a##b
#define CRT_STATIC_INITIALISER_CONCAT(a, b) CRT_STATIC_INITIALISER_CONCAT2(a, b)
#define CRT_STATIC_INITIALISER(Name)                                        \
    static ::crt::StaticInitialiserRegistrar CRT_STATIC_INITIALISER_CONCAT( \
        crt_static_initialiser_, __LINE__)([]() -> ::guest::GuestAddress { return GUEST_ADDRESS_OF(Name); })
#define CRT_MAIN_ROUTINE(Name) static ::crt::MainRoutineRegistrar crt_main_routine_registrar(&Name)
