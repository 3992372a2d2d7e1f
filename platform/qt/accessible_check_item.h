#pragma once

namespace platform {

// Menu items that switch something on and off (the bar toggles) reach screen readers as check
// boxes, which say "not checked" as clearly as "checked". Qt 6.4's bridge to AT-SPI passes on
// a menu item's checked state but not that it can be checked, so an item that is off sounded
// like a plain command. Installs the accessibility factory for them once; later calls do
// nothing. Other menu items keep Qt's own accessible items.
void InstallAccessibleCheckItems();

}  // namespace platform
