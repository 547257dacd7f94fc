#ifndef VYNDriveHelp_H
#define VYNDriveHelp_H

#include <string>

/// The script language of vynlq-drive as its --help shows it: the windows, the commands, the
/// queries and the exit statuses.
std::string VYNDriveScriptHelp();

#endif
