/*
 * Tests enter_debugger on Linux only. Without a tracer the call returns and SIGTRAP still has its
 * default handling. With a forked child traced by the test, the child stops on SIGTRAP. The test
 * then continues it with that signal handed on, and the child must exit normally with SIGTRAP back
 * at its default handling.
 */
#include "browser/enter_debugger.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace tarvic {
namespace {

// Reads the current SIGTRAP action without changing it, passing a null new action.
bool trap_handled_by_default() {
    struct sigaction now {};
    sigaction(SIGTRAP, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

TEST(EnterDebugger, WithoutADebuggerGoesOnUnchanged) {
    enter_debugger();
    EXPECT_TRUE(trap_handled_by_default());
}

TEST(EnterDebugger, StopsInTheTracerAndSurvivesTheTrapHandedOn) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Exit code 2 means tracing was refused, which the parent turns into a skip. Exit code 3
        // means the default SIGTRAP handling was not in place after the call.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(2);
        enter_debugger();
        _exit(trap_handled_by_default() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "this machine does not let a process be traced";
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_EQ(WSTOPSIG(status), SIGTRAP);
    // Continue as a tracer that is no debugger would: with the signal handed on.
    ASSERT_EQ(ptrace(PTRACE_CONT, child, nullptr, SIGTRAP), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tarvic
#endif
