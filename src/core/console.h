#pragma once
// The process's one thread-safe log sink. Everything the system prints or logs comes through
// here: each line is copied to standard error at once (so nothing is lost before the console
// window exists or between passes) and handed to the console window once it listens.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvic::console {

enum class level { debug = 10, info = 20, warning = 30, error = 40 };

// What the program prints for the user (the texts that would go to standard output).
void print(std::string_view text);

// A line of a named logger ("evb7315_connect", "board_io.portable_tramlet_api", ...). Lines below
// the root level (info) and records without text are dropped; the text is written bare, without
// name or level.
void log(std::string_view logger, level lvl, std::string_view text);

// What the sink keeps for a listener that comes late (the console window of each pass): the
// newest lines, at most history_limit of them and at most history_text_limit characters in all
// (line ends counted), so that long lines cannot make it costly; the newest line stays whatever
// its length. Older ones are still on standard error.
inline constexpr std::size_t history_limit = 10000;
inline constexpr std::size_t history_text_limit = 1200000;

// The console window listens while it exists; the listener may be called on any thread, and an
// emission already under way may still reach it shortly after remove_listener (capture shared
// state, not a window). Returns an id for remove_listener.
using listener = std::function<void(const std::string& line)>;
int add_listener(listener fn);
// Like add_listener, and hands back, oldest first, the newest lines printed before it (within the
// limits above), so that a window built late starts with them. Every line is either in `earlier`
// or given to the listener, never both.
int add_listener_with_history(listener fn, std::vector<std::string>& earlier);
void remove_listener(int id);

// Tests and the console's own copy can switch the standard-error copy off.
void set_copy_to_stderr(bool on);

// Writes bytes as they are to the real standard error, where the copies of the lines go.
void write_to_stderr(std::string_view bytes);

// A line that the process wrote to its standard error itself (stderr_capture): handed to the
// listeners and kept for late ones, but not copied, since it stands on standard error already.
void show_captured(std::string_view text);

// While one lives, this thread is handing console lines on: to the console window, or from the
// captured standard error to the listeners. A Qt message raised meanwhile goes to the real
// standard error only (log_capture), so that a console that fails cannot feed itself.
class output_scope {
  public:
    output_scope();
    ~output_scope();
    output_scope(const output_scope&) = delete;
    output_scope& operator=(const output_scope&) = delete;
};

// Whether this thread is inside an output_scope.
bool output_in_progress();

// The real standard error: the process's `stderr` unless stderr_capture, whose pipe stands in
// descriptor 2, gives the stream that it kept of the real one (null: `stderr` again).
void set_real_stderr(std::FILE* stream);

}  // namespace tarvic::console
