// Runs a routine in a child process of its own (each run of the headless
// fight builds its guest memory afresh, as the runner's checks do) and hands
// its result back through a pipe. The result must be trivially copyable; a
// child that fails or writes nothing gives the default value and a failed
// expectation.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include <gtest/gtest.h>

namespace guest::testing {

template <class Result, class Routine>
Result RunInChildProcess(Routine routine) {
    static_assert(std::is_trivially_copyable_v<Result>);
    Result result{};
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe for the child's result";
        return result;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Result r = routine();
        const bool written = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        close(fds[1]);
        std::_Exit(written ? 0 : 2);
    }
    close(fds[1]);
    if (pid > 0 && read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result = Result{};
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run's process";
    return result;
}

}  // namespace guest::testing
