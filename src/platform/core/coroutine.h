#pragma once
// The coroutine library types under one name. g++ and newer libc++ have <coroutine>; libc++ 13 (the
// WebAssembly toolchain's) still keeps them in <experimental/coroutine>, which its clang also accepts for
// C++20 coroutines.

#if __has_include(<coroutine>)
#include <coroutine>
namespace br::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace br::coro
#else
#include <experimental/coroutine>
namespace br::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace br::coro
#endif
