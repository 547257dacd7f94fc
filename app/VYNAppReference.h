#ifndef VYNAppReference_H
#define VYNAppReference_H

/// Adds the reference to every main window made afterwards: Tools > Find... (Ctrl+Shift+F),
/// a "Used by" dock for the type that the dictionary browser shows, and completion in the
/// formula editor (Ctrl+Space, and after "." or "->") by the type of the path before the caret,
/// with the language's hints, hover, go to definition (F12), member warnings and quick fix
/// (VYNAppLanguage.h). The index is built once per opened knowledge base, the first time one
/// of them needs it.
void VYNRegisterReferenceExtension();

#endif
