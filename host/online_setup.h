// Sets the fake online service up from the program's flags: the shared
// folder, this console's loopback address and port base, the signed-in
// profile; then, at the game's frames, the connection notification the game
// waits for.
#pragma once

#include <filesystem>

namespace zuk {

// Does nothing without --online; false when the service could not be set up
// (logged in "online").
bool SetUpOnlineService(const std::filesystem::path& userDataRoot);
// At each of the game's frames: once the service is set up and the game's
// online manager exists (it listens for the connection from then on), posts
// the notification that the connection to the service is up; once.
void TellOnlineConnectionOnceHeard();
// At a clean exit: leaves the shared folder as it was (this console's presence, its address's
// lock and, with the last console, the folder's lock go). Does nothing without --online.
void TearDownOnlineService();

}  // namespace zuk
