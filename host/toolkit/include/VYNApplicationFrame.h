#ifndef VYNApplicationFrame_H
#define VYNApplicationFrame_H

class VYNDlgWindow;
class VYNDlgMainWindow;

/// The session's application frame and its main window.
///
/// Programs and tests that made the frame call `DestroyFrame` at their end, so that the main
/// window and every control under it are deleted.
class VYNApplicationFrame {
 public:
  /// The process-wide frame, made on first use.
  static VYNApplicationFrame* GetFrame();
  /// Deletes the main window with everything under it, then the frame. Harmless when there
  /// is no frame; the next GetFrame makes a fresh one.
  static void DestroyFrame();

  /// The main window (class VYNDlgMainWindow, name "MainWindow"), made on first use; a fresh
  /// one after the previous one was deleted.
  VYNDlgWindow* GetMainWindow();

  VYNApplicationFrame(const VYNApplicationFrame&) = delete;
  VYNApplicationFrame& operator=(const VYNApplicationFrame&) = delete;

 private:
  VYNApplicationFrame() = default;
  ~VYNApplicationFrame();
  friend class VYNDlgMainWindow;
  static void MainWindowDestroyed(VYNDlgMainWindow* window);

  VYNDlgMainWindow* _mainWindow = nullptr;
};

#endif
