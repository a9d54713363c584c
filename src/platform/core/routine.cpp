#include "platform/core/routine.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {

void Routine::promise_type::unhandled_exception() {
    Log::error("a routine threw an exception; routines must not throw");
    std::abort();
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    TimeState& t = Runtime::current().time();
    wait.frame = t.frameCount;
    wait.since = wait.kind == RoutineWait::Kind::Realtime ? t.unscaledTime : t.time;
    h.promise().wait = std::move(wait);
}

// A NaN length (bad data) would never compare as reached and hold the routine for good: treat it as 0,
// as invoke does.
WaitAwaiter wait(double seconds) {
    return {RoutineWait{RoutineWait::Kind::Seconds, 0, 0.0, std::isnan(seconds) ? 0.0 : seconds, {}}};
}
WaitAwaiter waitRealtime(double seconds) {
    return {RoutineWait{RoutineWait::Kind::Realtime, 0, 0.0, std::isnan(seconds) ? 0.0 : seconds, {}}};
}
WaitAwaiter nextFrame() { return {RoutineWait{RoutineWait::Kind::Frame, 0, 0.0, 0.0, {}}}; }
WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {RoutineWait{RoutineWait::Kind::Until, 0, 0.0, 0.0, std::move(condition)}};
}

}  // namespace br
