/*
 * Reports a fatal error to the installed handler, if there is one, then to stderr, and aborts the
 * process even when the handler returns.
 */
#include "VYNFatalError.h"

#include <cstdio>
#include <cstdlib>

namespace {
VYNFatalErrorHandler currentHandler = nullptr;
}

void VYNFatalError(const char* message, const char* sourceFile, int line) {
  if (currentHandler != nullptr) currentHandler(message, sourceFile, line);
  std::fprintf(stderr, "%s (%s, line %d)\n", message ? message : "", sourceFile ? sourceFile : "?", line);
  std::fflush(stderr);
  std::abort();
}

VYNFatalErrorHandler VYNSetFatalErrorHandler(VYNFatalErrorHandler handler) {
  VYNFatalErrorHandler previous = currentHandler;
  currentHandler = handler;
  return previous;
}
