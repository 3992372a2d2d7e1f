#pragma once

#include "platform/core/dialog_template.h"
#include "platform/qt/resources.h"

namespace app {

// The ID of the desktop entry (its file name without ".desktop") and of the AppStream file.
inline constexpr char kDesktopFileId[] = "de.zelmora.Zelmora";

// Menu 128, accelerator table 128, toolbar 128, the string table and the icon.
const platform::ResourceTables& Resources();

// Dialog template 100: the About box.
const platform::DialogTemplate& AboutBoxTemplate();

}  // namespace app
