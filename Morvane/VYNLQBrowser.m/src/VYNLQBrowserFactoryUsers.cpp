/*
 * Keeps one file-local count; an unmatched Leave stays at zero and answers true.
 */
#include "VYNLQBrowserFactoryUsers.h"

namespace {
int users = 0;
}

void VYNLQBrowserFactoryUsers::Enter() { ++users; }

bool VYNLQBrowserFactoryUsers::Leave() {
  if (users > 0) --users;
  return users == 0;
}

int VYNLQBrowserFactoryUsers::Count() { return users; }
