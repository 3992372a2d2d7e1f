#pragma once

#include <QString>

#include <string>
#include <vector>

namespace platform {

// The folder a file dialog starts in when the name it proposes brings no folder of its own:
// the folder of the newest recent file whose folder still exists (the last folder a document
// was opened from or saved to, kept per user with the recent files), else the user's
// documents folder, else the home folder. Never the working folder, which for a program
// started from the Windows Start menu is the folder it is installed in.
QString DialogStartFolder(const std::vector<std::string>& recentFiles);

}  // namespace platform
