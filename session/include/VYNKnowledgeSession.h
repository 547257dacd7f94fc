#ifndef VYNKnowledgeSession_H
#define VYNKnowledgeSession_H

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VYNKnowledgeBaseData.h"
#include "VYNModelSnapshot.h"

class VYNDlgWindow;
class VYNModelVisitor;

/// A knowledge-base folder read and checked, not opened yet: what VYNKnowledgeSession::Check
/// answers and VYNKnowledgeSession::Open takes, so that the folder is read once.
class VYNCheckedKnowledgeBase {
 public:
  const std::filesystem::path& Folder() const { return _folder; }

 private:
  friend class VYNKnowledgeSession;
  VYNCheckedKnowledgeBase(std::filesystem::path folder, vynkb::KnowledgeBaseData data)
      : _folder(std::move(folder)), _data(std::move(data)) {}
  std::filesystem::path _folder;
  vynkb::KnowledgeBaseData _data;
};

/// The opened knowledge base of a program and everything whose life hangs on it: the
/// application frame with the windows under it, the module's process-wide type factory, the
/// knowledge base itself, and the model snapshots taken of it. Closing takes them down in
/// the one order that works: the frames (the browsers under them let the factory go), then
/// the factory, then the knowledge base.
///
///   VYNKnowledgeSession session;
///   std::vector<std::string> errors;
///   if (!session.Open(folder, errors, {0})) ...   // with the browser's snapshot
///   VYNFormulaDialog* formula = new VYNFormulaDialog(session.MainWindow());
///   const VYNModelSnapshot& model = *session.Snapshot(0);
///
/// A process has one knowledge base open at a time: a session opens one only while no other
/// is open.
class VYNKnowledgeSession {
 public:
  VYNKnowledgeSession() = default;
  /// Closes what the session opened.
  ~VYNKnowledgeSession();
  VYNKnowledgeSession(const VYNKnowledgeSession&) = delete;
  VYNKnowledgeSession& operator=(const VYNKnowledgeSession&) = delete;

  /// Reads and checks `folder` without touching what is open; null, with one line per
  /// problem in `errors`, when it does not check.
  static std::unique_ptr<VYNCheckedKnowledgeBase> Check(const std::filesystem::path& folder,
                                                        std::vector<std::string>& errors);

  /// Closes what the session has open, then opens `checked` and takes the snapshots of
  /// `snapshotModes` at once, before any window exists. False, with `errors`, when another
  /// knowledge base is open in the process.
  bool Open(std::unique_ptr<VYNCheckedKnowledgeBase> checked, std::vector<std::string>& errors,
            std::initializer_list<int> snapshotModes = {});
  /// Check, then Open; on failure what was open stays open.
  bool Open(const std::filesystem::path& folder, std::vector<std::string>& errors,
            std::initializer_list<int> snapshotModes = {});
  /// Ends the frames (EndFrames), then closes the knowledge base that the session opened (one
  /// opened elsewhere stays open).
  void Close();

  bool IsOpen() const { return _generation != 0; }
  /// The folder of the open knowledge base, as given to Open; empty when none is open.
  const std::filesystem::path& Folder() const { return _folder; }
  /// The host's number of the open knowledge base (VYNKnowledgeBase::Generation): every open
  /// gives a new one, so what was read of a knowledge base is still good while it is the
  /// same. 0 when none is open.
  std::uint64_t Generation() const { return _generation; }

  /// The snapshot of `mode` of the open knowledge base: the one taken at Open, else one taken
  /// now when that leaves every browser as it is (no browser has loaded anything); null when
  /// no knowledge base is open or it cannot be taken without changing what a browser shows.
  std::shared_ptr<const VYNModelSnapshot> Snapshot(int mode = 0);
  /// What Snapshot(mode) holds, handed to `visitor` as it is read (VYNWalkModel) instead of
  /// kept: the snapshot taken at Open when there is one, else the model read now on the same
  /// condition as Snapshot, and not kept. False, with nothing handed out, where Snapshot
  /// answers null.
  bool Walk(int mode, VYNModelVisitor& visitor);

  /// The main window of the application frame, under which the program's dialogs hang; made
  /// on first use.
  VYNDlgWindow* MainWindow();
  /// Deletes the application frame with every window and dialog under it, then the type
  /// factory with what the browsers loaded: the next browser starts afresh. The knowledge
  /// base and its snapshots stay.
  void EndFrames();

 private:
  std::filesystem::path _folder;
  std::uint64_t _generation = 0;
  std::map<int, std::shared_ptr<const VYNModelSnapshot>> _snapshots;
};

#endif
