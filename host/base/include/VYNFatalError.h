#ifndef VYNFatalError_H
#define VYNFatalError_H

/// Reports a broken internal invariant and stops the process: the message, the source file
/// and the line go to stderr, then the process aborts. It never returns.
[[noreturn]] void VYNFatalError(const char* message, const char* sourceFile, int line);

/// Takes the place of the default report. A handler must not return (tests throw from it);
/// if it does, the process aborts all the same.
using VYNFatalErrorHandler = void (*)(const char* message, const char* sourceFile, int line);

/// Installs `handler` (null restores the default) and answers the one it replaces.
VYNFatalErrorHandler VYNSetFatalErrorHandler(VYNFatalErrorHandler handler);

#endif
