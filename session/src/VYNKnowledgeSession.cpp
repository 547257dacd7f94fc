/*
 * Ties one opened knowledge base to the model snapshots read from it. Opening goes in two steps:
 * the folder is checked first, and only data that loaded replaces the base now open. The session
 * remembers the generation it opened, with 0 meaning closed, and compares it before each use, so
 * it neither reads nor closes a base that something else has opened since. Snapshots are kept per
 * mode until the session closes.
 */
#include "VYNKnowledgeSession.h"

#include "VYNApplicationFrame.h"
#include "VYNKnowledgeBase.h"
#include "VYNLQBrowserTypeFactory.h"
#include "VYNModelWalk.h"

VYNKnowledgeSession::~VYNKnowledgeSession() { Close(); }

std::unique_ptr<VYNCheckedKnowledgeBase> VYNKnowledgeSession::Check(const std::filesystem::path& folder,
                                                                    std::vector<std::string>& errors) {
  vynkb::KnowledgeBaseData data;
  if (!vynkb::LoadKnowledgeBaseData(folder, data, errors)) return nullptr;
  return std::unique_ptr<VYNCheckedKnowledgeBase>(new VYNCheckedKnowledgeBase(folder, std::move(data)));
}

bool VYNKnowledgeSession::Open(std::unique_ptr<VYNCheckedKnowledgeBase> checked, std::vector<std::string>& errors,
                               std::initializer_list<int> snapshotModes) {
  errors.clear();
  // Tested before Close, so a null argument leaves the current session open. A failure further
  // down leaves the session closed.
  if (checked == nullptr) return false;
  Close();
  if (!VYNKnowledgeBase::Open(checked->_folder, std::move(checked->_data), errors)) return false;
  _folder = checked->_folder;
  _generation = VYNKnowledgeBase::Generation();
  // The results are ignored: a snapshot refused here doesn't make Open fail.
  for (int mode : snapshotModes) Snapshot(mode);
  return true;
}

bool VYNKnowledgeSession::Open(const std::filesystem::path& folder, std::vector<std::string>& errors,
                               std::initializer_list<int> snapshotModes) {
  std::unique_ptr<VYNCheckedKnowledgeBase> checked = Check(folder, errors);
  // When the check fails, the session already open is untouched.
  return checked != nullptr && Open(std::move(checked), errors, snapshotModes);
}

void VYNKnowledgeSession::Close() {
  // Comes before the early return, so the frame and the factory go even when no base is open.
  EndFrames();
  _snapshots.clear();
  if (_generation == 0) return;
  // If this session recorded generation 4 and the current one is 5, the base belongs to a later
  // opening and stays open.
  if (VYNKnowledgeBase::Generation() == _generation) VYNKnowledgeBase::Close();
  _generation = 0;
  _folder.clear();
}

std::shared_ptr<const VYNModelSnapshot> VYNKnowledgeSession::Snapshot(int mode) {
  if (_generation == 0 || VYNKnowledgeBase::Generation() != _generation) return nullptr;
  auto found = _snapshots.find(mode);
  if (found != _snapshots.end()) return found->second;
  // A fresh walk ends by deleting the type factory, which would pull the dictionaries from under
  // any browser using them. A kept snapshot needs no walk, so it is looked up first.
  if (!VYNModelSnapshotLeavesBrowsersAlone()) return nullptr;
  auto snapshot = std::make_shared<const VYNModelSnapshot>(VYNTakeModelSnapshot(mode));
  _snapshots.emplace(mode, snapshot);
  return snapshot;
}

bool VYNKnowledgeSession::Walk(int mode, VYNModelVisitor& visitor) {
  if (_generation == 0 || VYNKnowledgeBase::Generation() != _generation) return false;
  if (auto found = _snapshots.find(mode); found != _snapshots.end()) {
    // The visitor is given copies of the sections, so it may move from them without harming the
    // kept snapshot.
    VYNWalkSnapshot(*found->second, visitor);
    return true;
  }
  if (!VYNModelSnapshotLeavesBrowsersAlone()) return false;
  // A live walk hands sections out as they are read and keeps nothing, so the next call for this
  // mode walks again.
  VYNWalkModel(mode, visitor);
  return true;
}

VYNDlgWindow* VYNKnowledgeSession::MainWindow() { return VYNApplicationFrame::GetFrame()->GetMainWindow(); }

void VYNKnowledgeSession::EndFrames() {
  // The browsers under the frame let the factory go as they close; a factory that something
  // else left is dropped after them.
  VYNApplicationFrame::DestroyFrame();
  VYNLQBrowserTypeFactory::deleteFactory();
}
