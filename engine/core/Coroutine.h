// Hides whether the standard library ships <coroutine> or only <experimental/coroutine>
// (Emscripten's libc++ has the latter). Everything else includes this header.
#pragma once
#if __has_include(<coroutine>) && (!defined(__clang__) || __clang_major__ >= 14 || !__has_include(<experimental/coroutine>))
#include <coroutine>
namespace grooble::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace grooble::coro
#else
#include <experimental/coroutine>
namespace grooble::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace grooble::coro
#endif
