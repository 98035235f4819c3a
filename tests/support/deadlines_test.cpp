// A wait in a forked child that misses its deadline ends the child so, where the test sees it,
// instead of letting the child go on as if what it waited for had come.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "forked_child.h"
#include "holding_console.h"
#include "wait_until.h"

namespace tarvic::testing {
namespace {

using namespace std::chrono_literals;

TEST(Deadlines, AWaitThatMissesItsDeadlineSaysSo) {
    EXPECT_FALSE(wait_until([] { return false; }, 20ms));
    EXPECT_TRUE(wait_until([] { return true; }, 20ms));
}

TEST(Deadlines, AChildThatMissesADeadlineEndsSo) {
    struct missed {
        const char* waiting_for;
        std::function<void()> wait;
    };
    for (const missed& row : {
             missed{"a state that never comes", [] { wait_in_child([] { return false; }, 20ms); }},
             missed{"a console line that no capture brings",
                    [] { holding_console().wait_until_holding(20ms); }},
         }) {
        SCOPED_TRACE(row.waiting_for);
        const child_end end = run_in_child([&] {
            row.wait();
            console::print("went on");
        });
        EXPECT_EQ(end.how(), "missed a deadline");
        EXPECT_FALSE(end.said("went on")) << end.output;
    }
}

}  // namespace
}  // namespace tarvic::testing
