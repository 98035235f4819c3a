#pragma once
// How the programs with a window meet the signals that would end them (POSIX; nothing elsewhere):
// SIGINT and SIGTERM become an orderly stop on the GUI thread, and a reader of their output that
// goes away does not end them.

#include <chrono>
#include <functional>

namespace tarvic {

// A write to a pipe whose reader has gone (`tarvic-gui 2>&1 | head -2`) fails and is dropped,
// instead of ending the program; the console keeps every line. First thing in main().
void ignore_closed_output();

// `stop` runs on the GUI thread at the first SIGINT or SIGTERM. Once it is asked for, a further
// one ends the process at once, with that signal's status, as it would without this (the orderly
// stop may be stuck behind a busy GUI thread) - unless it comes within `one_stop_request` of the
// first: that is the same request reaching the program twice (a terminal's Ctrl-C reaches both
// the script that started the program and the program, and the script passes it on; a signal to
// the whole process group likewise).
void on_stop_signals(std::function<void()> stop);
inline constexpr std::chrono::milliseconds one_stop_request{1000};

}  // namespace tarvic
