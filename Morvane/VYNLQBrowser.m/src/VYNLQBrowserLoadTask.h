#ifndef VYNLQBrowserLoadTask_H
#define VYNLQBrowserLoadTask_H

// The description's loaders call each other as deep as the knowledge base is: a type builds
// its base type, which may load another dictionary, which builds its types, and so on. Each
// loader is a coroutine of this kind, so that a nested call keeps its frame on the heap
// instead of the thread's stack:
//
//   VYNLQBrowserLoadTask<int> countTypes(...) { int n = co_await countBase(...); co_return n + 1; }
//   int count = countTypes(...).Run();
//
// `co_await` on a task does not resume it from the caller's frame: it hands it to the loop of
// `Run`, which resumes one frame at a time, so the stack stays as deep as one loader whatever
// the depth of the calls. An exception leaves each frame in turn, as it would a call.

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace vynlq {

/// The frames waiting to run, innermost last; one list per thread, shared by nested `Run`s.
inline std::vector<std::coroutine_handle<>>& LoadTaskFrames() {
  thread_local std::vector<std::coroutine_handle<>> frames;
  return frames;
}

template <class T>
struct LoadTaskResult {
  std::optional<T> value;
  void return_value(T iValue) { value = std::move(iValue); }
  T take() { return std::move(*value); }
};

template <>
struct LoadTaskResult<void> {
  void return_void() {}
  void take() {}
};

}  // namespace vynlq

/// A loader started lazily, run by `Run` or by `co_await` from another loader.
template <class T>
class [[nodiscard]] VYNLQBrowserLoadTask {
 public:
  struct promise_type : vynlq::LoadTaskResult<T> {
    std::exception_ptr error;
    VYNLQBrowserLoadTask get_return_object() {
      return VYNLQBrowserLoadTask(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
  };

  VYNLQBrowserLoadTask(VYNLQBrowserLoadTask&& other) noexcept : _frame(std::exchange(other._frame, {})) {}
  VYNLQBrowserLoadTask(const VYNLQBrowserLoadTask&) = delete;
  VYNLQBrowserLoadTask& operator=(const VYNLQBrowserLoadTask&) = delete;
  VYNLQBrowserLoadTask& operator=(VYNLQBrowserLoadTask&&) = delete;
  ~VYNLQBrowserLoadTask() {
    if (_frame) _frame.destroy();
  }

  bool await_ready() const noexcept { return false; }
  // The caller waits; the loop resumes this task next, and the caller once it is done.
  void await_suspend(std::coroutine_handle<>) { vynlq::LoadTaskFrames().push_back(_frame); }
  T await_resume() {
    if (_frame.promise().error) std::rethrow_exception(_frame.promise().error);
    return _frame.promise().take();
  }

  /// Runs the task and every task it waits for to the end, and answers its result.
  T Run() && {
    std::vector<std::coroutine_handle<>>& frames = vynlq::LoadTaskFrames();
    const std::size_t bottom = frames.size();
    frames.push_back(_frame);
    while (frames.size() > bottom) {
      const std::coroutine_handle<> frame = frames.back();
      frame.resume();
      if (frame.done()) frames.pop_back();
    }
    // The list grows as deep as the knowledge base; the outermost loop gives its room back.
    if (bottom == 0) std::vector<std::coroutine_handle<>>().swap(frames);
    return await_resume();
  }

 private:
  explicit VYNLQBrowserLoadTask(std::coroutine_handle<promise_type> frame) : _frame(frame) {}
  std::coroutine_handle<promise_type> _frame;
};

#endif
