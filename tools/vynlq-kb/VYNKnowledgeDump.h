#ifndef VYNKnowledgeDump_H
#define VYNKnowledgeDump_H

#include <ostream>

#include "VYNILQBrowserDescription.h"

/// Reads the whole browser model that a default description of `mode` offers for the open
/// knowledge base, then writes it to `out`, one item a line:
///
///   D <display name> <internal name>
///   \tS <key> <class> <type name> <pastable text> <description>
///   \t\tB <base type name>
///   \t\tA <key> <class> <type name> <pastable text> <description> <writeable>
///
/// fields separated by one tab, with tab, line feed and backslash inside a field written
/// \t, \n and \\. The model is read in rounds until a round finds nothing new, since reading
/// can register dictionaries and build feature types in dictionaries already read. The type
/// factory is deleted at the end.
void DumpBrowserModel(int mode, std::ostream& out);

/// The same, from the dictionaries that `description` registers; the caller's handle is the
/// last reference that the dump leaves on it.
void DumpBrowserModel(VYNILQBrowserDescription_var description, std::ostream& out);

#endif
