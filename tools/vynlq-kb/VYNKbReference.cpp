#include "VYNKbReference.h"

#include <iostream>

#include "VYNLQReferenceIndex.h"
#include "VYNToolReference.h"

std::unique_ptr<VYNLQReferenceIndex> OpenReference(const std::string& folder) { return VYNToolOpenReference(folder, std::cerr); }
