// Runs a routine in a child process of its own (each run of the headless
// fight builds its guest memory afresh, as the runner's checks do) and hands
// its result back through a pipe. The result must be trivially copyable; a
// child that fails or writes nothing gives the default value and a failed
// expectation.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "zuk/process.h"

namespace guest::testing {

namespace child_run_detail {

// A result larger than the pipe's buffer goes through in several pieces: both
// ends carry on until every byte has passed (or the other end is gone).
inline bool WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool ReadAll(int fd, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace child_run_detail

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
        const bool written = child_run_detail::WriteAll(fds[1], &r, sizeof r);
        close(fds[1]);
        zuk::WriteCoverageProfile();
        std::_Exit(written ? 0 : 2);
    }
    close(fds[1]);
    if (pid > 0 && !child_run_detail::ReadAll(fds[0], &result, sizeof result)) result = Result{};
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run's process";
    return result;
}

// Runs each routine in a child process of its own, all at once (two
// consoles of one session, say), and gathers their results in order. A child
// that runs longer than `limitSeconds` is ended by its alarm (a hang guard
// only) and gives the default value and a failed expectation.
template <class Result>
std::vector<Result> RunInChildProcessesAtOnce(const std::vector<std::function<Result()>>& routines,
                                              unsigned limitSeconds = 60) {
    static_assert(std::is_trivially_copyable_v<Result>);
    std::vector<Result> results(routines.size());
    std::vector<pid_t> pids;
    std::vector<int> reads;
    std::fflush(nullptr);
    for (const std::function<Result()>& routine : routines) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe for a child's result";
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            alarm(limitSeconds);
            const Result r = routine();
            const bool written = child_run_detail::WriteAll(fds[1], &r, sizeof r);
            close(fds[1]);
            zuk::WriteCoverageProfile();
            std::_Exit(written ? 0 : 2);
        }
        close(fds[1]);
        pids.push_back(pid);
        reads.push_back(fds[0]);
    }
    for (size_t i = 0; i < pids.size(); ++i) {
        if (pids[i] <= 0 || !child_run_detail::ReadAll(reads[i], &results[i], sizeof(Result))) results[i] = Result{};
        close(reads[i]);
        int status = 0;
        if (pids[i] > 0) waitpid(pids[i], &status, 0);
        EXPECT_TRUE(pids[i] > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i << "'s process";
    }
    return results;
}

}  // namespace guest::testing
