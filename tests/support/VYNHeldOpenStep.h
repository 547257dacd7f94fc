#ifndef VYNHeldOpenStep_H
#define VYNHeldOpenStep_H

#include <QApplication>
#include <QElapsedTimer>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "VYNAppWindow.h"

namespace vyntest {

// Holds the worker of a window's open before one step until let go; lets go of it when it goes, so
// that a failed expectation never leaves a window waiting for its worker. The hook shares its
// state: a worker may still be inside it as the holder goes.
class HeldStep {
 public:
  explicit HeldStep(VYNAppWindow::OpenStep step) : _state(std::make_shared<State>()) {
    _state->held = step;
    VYNAppWindow::SetOpenHook([state = _state](VYNAppWindow::OpenStep reached) {
      std::unique_lock<std::mutex> lock(state->lock);
      state->reached.insert(reached);
      if (reached == state->held) state->changed.wait(lock, [&state] { return state->released; });
    });
  }
  ~HeldStep() {
    Release();
    VYNAppWindow::SetOpenHook(nullptr);
  }
  HeldStep(const HeldStep&) = delete;
  HeldStep& operator=(const HeldStep&) = delete;
  void Release() {
    std::lock_guard<std::mutex> lock(_state->lock);
    _state->released = true;
    _state->changed.notify_all();
  }
  // Turns the window's event loop until the worker stands at the held step.
  bool WaitUntilHeld() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
      {
        std::lock_guard<std::mutex> lock(_state->lock);
        if (_state->reached.count(_state->held) != 0) return true;
      }
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
  }

 private:
  struct State {
    VYNAppWindow::OpenStep held = VYNAppWindow::OpenStep::Check;
    std::mutex lock;
    std::condition_variable changed;
    std::set<VYNAppWindow::OpenStep> reached;
    bool released = false;
  };
  std::shared_ptr<State> _state;
};

}  // namespace vyntest

#endif
