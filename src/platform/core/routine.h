#pragma once
// Delayed routines as C++20 coroutines:
//
//   Routine DelyCall() {
//       co_await wait(1.5f);          // 1.5 s of game time (halts while the time scale is 0)
//       co_await nextFrame();
//       co_await waitUntil([&] { return ready; });
//       co_await otherRoutine();       // runs a nested routine to its end
//   }
//   startRoutine(DelyCall());
//
// A routine is resumed by the runtime once per frame, after update, when its wait is over.
//
// Careful: g++ 12 destroys lambda captures of non-trivial types (a shared_ptr, a string) twice when the
// lambda is written inside the co_await expression. Make such awaiters in a function of their own:
//   WaitAwaiter untilDone(std::shared_ptr<Request> r) { return waitUntil([r] { return r->done(); }); }
//   co_await untilDone(req);

#include <cstdint>
#include <functional>
#include <utility>
#include "platform/core/coroutine.h"

namespace br {

using RoutineId = uint64_t;

struct RoutineWait {
    enum class Kind { None, Frame, Seconds, Realtime, Until };
    Kind kind = Kind::None;
    uint64_t frame = 0;  // frame on which the wait began; nothing resumes on that same frame
    double since = 0.0;  // game (or real) time at which the wait began
    double seconds = 0.0;
    std::function<bool()> until;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        coro::coroutine_handle<promise_type> child;   // nested routine being awaited
        coro::coroutine_handle<promise_type> parent;  // routine awaiting this one

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
                if (h.promise().parent) return h.promise().parent;
                return coro::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it as a child until it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    coro::coroutine_handle<> await_suspend(Handle parent) noexcept {
        h_.promise().parent = parent;
        parent.promise().child = h_;
        return h_;
    }
    void await_resume() noexcept {
        if (h_ && h_.promise().parent) h_.promise().parent.promise().child = {};
        reset();
    }

  private:
    void reset() {
        if (h_) {
            if (h_.promise().parent) h_.promise().parent.promise().child = {};
            h_.destroy();
            h_ = {};
        }
    }
    Handle h_;
};

/// Sets the wait of the suspending routine; the runtime fills in the clock values.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

/// Waits `seconds` of game time (scaled; halts while the time scale is 0).
WaitAwaiter wait(double seconds);
/// Waits `seconds` of real (unscaled) time.
WaitAwaiter waitRealtime(double seconds);
/// Waits until the next frame.
WaitAwaiter nextFrame();
/// Waits until `condition` holds; it is tested once per frame.
WaitAwaiter waitUntil(std::function<bool()> condition);

}  // namespace br
