/*
 * Defines the visitor's destructor, which adds no work of its own.
 */
#include "VYNLQBrowserRepositoryVisitor.h"

VYNLQBrowserFunctionRepositoryVisitor::~VYNLQBrowserFunctionRepositoryVisitor() = default;
