/*
 * Defines the description interface's identifier and binds it to the interface class.
 */
#include "VYNILQBrowserDescription.h"

const IID IID_VYNILQBrowserDescription = {0x852B5C8A, 0xEEC9, 0x11D3, {0x96, 0x6D, 0x00, 0x04, 0xAC, 0x96, 0x31, 0xC9}};

VYN_IMPLEMENT_INTERFACE(VYNILQBrowserDescription, IID_VYNILQBrowserDescription)
