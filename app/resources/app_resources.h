#pragma once

#include "platform/core/dialog_template.h"
#include "platform/qt/resources.h"

namespace app {

// Menu 128, accelerator table 128, toolbar 128, the string table and the icon.
const platform::ResourceTables& Resources();

// Dialog template 100: the About box.
const platform::DialogTemplate& AboutBoxTemplate();

}  // namespace app
