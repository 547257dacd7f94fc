#ifndef VYNLQBrowserFactoryUsers_H
#define VYNLQBrowserFactoryUsers_H

/// Counts the browser dialogs and type-browser frames alive. The type factory's cache is
/// dropped when the last of them goes: one that closed earlier must not empty the cache
/// under another that is still open.
class VYNLQBrowserFactoryUsers {
 public:
  static void Enter();
  /// Answers whether the one leaving was the last.
  static bool Leave();
  static int Count();
};

#endif
