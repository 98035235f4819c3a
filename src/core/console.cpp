#include "core/console.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core/line_history.h"

namespace tarvic::console {
namespace {

// One listener. A call holds its lock, so that remove_listener can wait for calls under way on
// other threads; the lock is recursive because a listener that prints reaches itself again.
struct listener_entry {
    explicit listener_entry(listener f) : fn(std::move(f)) {}
    listener fn;
    std::recursive_mutex calling;
    bool removed = false;  // under `calling`
};
using listener_ptr = std::shared_ptr<listener_entry>;

struct sink {
    std::mutex mutex;
    std::map<int, listener_ptr> listeners;
    int next_id = 1;
    bool copy_to_stderr = true;
    std::FILE* real_stderr = nullptr;  // null: the process's stderr
    line_history history{history_limit, history_text_limit};

    // Caller holds the lock.
    void write_out(std::string_view bytes) {
        std::FILE* out = real_stderr ? real_stderr : stderr;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
    }
};

// Never destroyed: threads that outlive main() (a capture's reader, a worker that prints while a
// library calls exit()) may still use it while the process's static objects are destroyed.
sink& the_sink() {
    static sink& s = *new sink;
    return s;
}

void emit(std::string_view text, bool copy) {
    auto& s = the_sink();
    std::string line(text);
    std::map<int, listener_ptr> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (copy && s.copy_to_stderr) {
            s.write_out(line + '\n');
        }
        s.history.add(line);
        listeners = s.listeners;
    }
    // Called outside the sink's lock, so that a listener may print without deadlocking.
    for (auto& [id, entry] : listeners) {
        std::lock_guard calling(entry->calling);
        if (!entry->removed)
            entry->fn(line);
    }
}

}  // namespace

void print(std::string_view text) {
    emit(text, true);
}

void log(std::string_view, level lvl, std::string_view text) {
    if (lvl < level::info || text.empty())
        return;
    emit(text, true);
}

void show_captured(std::string_view text) {
    emit(text, false);
}

int add_listener(listener fn) {
    auto& s = the_sink();
    std::lock_guard lock(s.mutex);
    int id = s.next_id++;
    s.listeners.emplace(id, std::make_shared<listener_entry>(std::move(fn)));
    return id;
}

int add_listener_with_history(listener fn, std::vector<std::string>& earlier) {
    auto& s = the_sink();
    std::lock_guard lock(s.mutex);
    earlier = s.history.lines();
    int id = s.next_id++;
    s.listeners.emplace(id, std::make_shared<listener_entry>(std::move(fn)));
    return id;
}

void remove_listener(int id) {
    auto& s = the_sink();
    listener_ptr entry;
    {
        std::lock_guard lock(s.mutex);
        auto found = s.listeners.find(id);
        if (found == s.listeners.end())
            return;
        entry = found->second;
        s.listeners.erase(found);
    }
    // Waits for a call under way on another thread; no call starts after this.
    std::lock_guard calling(entry->calling);
    entry->removed = true;
}

void set_copy_to_stderr(bool on) {
    auto& s = the_sink();
    std::lock_guard lock(s.mutex);
    s.copy_to_stderr = on;
}

void write_to_stderr(std::string_view bytes) {
    auto& s = the_sink();
    std::lock_guard lock(s.mutex);
    s.write_out(bytes);
}

void set_real_stderr(std::FILE* stream) {
    auto& s = the_sink();
    std::lock_guard lock(s.mutex);
    s.real_stderr = stream;
}

namespace {

thread_local int output_scopes = 0;

}  // namespace

output_scope::output_scope() {
    ++output_scopes;
}

output_scope::~output_scope() {
    --output_scopes;
}

bool output_in_progress() {
    return output_scopes > 0;
}

}  // namespace tarvic::console
