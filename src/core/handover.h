#pragma once
// Hand-overs between threads through Qt's event queue, told to the thread checker.
//
// Qt is not built with the checker, so the lock by which Qt's event queue orders a queued emit or
// post on one thread before its delivery on another is out of its sight: it would take the
// receiving thread's use of what the sending thread built for a data race. The sending thread
// holds a `posting` scope around the emit or post, and the slot or posted function that receives
// it calls `received()` first. Without the checker both compile to nothing.

#if defined(__SANITIZE_THREAD__)
#define TARVIC_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TARVIC_THREAD_CHECKER 1
#endif
#endif

#ifdef TARVIC_THREAD_CHECKER
extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}
#endif

namespace tarvic::handover {

#ifdef TARVIC_THREAD_CHECKER

// Stands for the lock of the receiving thread's event queue.
inline char event_queue;

// What this thread did before the scope is ordered before the receiver's received(). Inside the
// scope Qt copies the arguments into fresh memory that only its queue hands on, so the checker
// does not watch this thread there: emit only what this thread alone holds (a local copy), whose
// reads by Qt need no watching either.
class posting {
  public:
    posting() {
        __tsan_release(&event_queue);
        __tsan_ignore_thread_begin();
    }
    ~posting() { __tsan_ignore_thread_end(); }
    posting(const posting&) = delete;
    posting& operator=(const posting&) = delete;
};

inline void received() {
    __tsan_acquire(&event_queue);
}

#else

class posting {
  public:
    posting() {}
    posting(const posting&) = delete;
    posting& operator=(const posting&) = delete;
};

inline void received() {}

#endif

}  // namespace tarvic::handover
