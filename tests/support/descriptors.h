#pragma once
// The descriptors that a process holds beyond its standard input, output and error, each as
// "N -> what it leads to" ("4 -> pipe:[81723]", "9 -> /tmp/run.csv"), in the order of their
// numbers: what a program was given, and what a test gives the programs it starts.

#include <string>
#include <vector>

namespace tarvic::testing {

// Every descriptor above 2 that this process holds.
std::vector<std::string> descriptors_held();
// Those of them that a program started by this process holds too: the ones not close-on-exec.
std::vector<std::string> descriptors_passed_on();

}  // namespace tarvic::testing
