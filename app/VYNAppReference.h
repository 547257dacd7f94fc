#ifndef VYNAppReference_H
#define VYNAppReference_H

#include <cstdint>
#include <functional>

class VYNAppWindow;

/// Adds the reference to every main window made afterwards: Tools > Find... (Ctrl+Shift+F),
/// a "Used by" dock for the type that the dictionary browser shows, and completion in the
/// formula editor (Ctrl+Space, and after "." or "->") by the type of the path before the caret,
/// with the language's hints, hover, go to definition (F12), member warnings and quick fix
/// (VYNAppLanguage.h). The index and the language over it are built once per opened knowledge
/// base, by a worker thread, from the model read when the knowledge base opens; until they are
/// there, Find, completion and "Used by" say that the index is being built.
void VYNRegisterReferenceExtension();

/// Where the index of a window stands.
struct VYNReferenceState {
  std::uint64_t generation = 0;       ///< of the knowledge base opened last (0: none yet)
  std::uint64_t readyGeneration = 0;  ///< of the knowledge base whose index answers (0: none)
  int droppedIndexes = 0;             ///< indexes that arrived for a knowledge base no longer open
};
VYNReferenceState VYNReferenceStateOf(const VYNAppWindow& window);

/// Runs on the worker thread before each build, with the build's generation (null: nothing):
/// a test holds builds back with it.
void VYNSetReferenceBuildHook(std::function<void(std::uint64_t generation)> hook);

#endif
