/*
 * Gives the type repository visitor its destructor, which adds no cleanup.
 */
#include "VYNLQBrowserRepositoryVisitor.h"

VYNLQBrowserTypeRepositoryVisitor::~VYNLQBrowserTypeRepositoryVisitor() = default;
