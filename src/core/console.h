#pragma once
// The process's one thread-safe log sink. Everything the system prints or logs comes through
// here: each line is copied to standard error at once (so nothing is lost before the console
// window exists or between passes) and handed to the console window once it listens.

#include <functional>
#include <string>
#include <string_view>

namespace tarvic::console {

enum class level { debug = 10, info = 20, warning = 30, error = 40 };

// What the program prints for the user (the texts that would go to standard output).
void print(std::string_view text);

// A line of a named logger ("evb7315_connect", "board_io.portable_tramlet_api", ...). Lines below
// the root level (info) are dropped; the text is written bare, without name or level.
void log(std::string_view logger, level lvl, std::string_view text);

// The console window listens while it exists; the listener may be called on any thread.
// Returns an id for remove_listener.
using listener = std::function<void(const std::string& line)>;
int add_listener(listener fn);
void remove_listener(int id);

// Tests and the console's own copy can switch the standard-error copy off.
void set_copy_to_stderr(bool on);

}  // namespace tarvic::console
