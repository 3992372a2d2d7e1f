#pragma once

namespace platform {

// The separator of list items in the user's regional settings (Windows' list separator: ";"
// where the comma is the decimal sign, as in Germany), which spreadsheets there expect between
// the fields of a CSV file. "," where the system has no such setting or it is not one plain
// ASCII character that CSV can use.
char ListSeparator();

}  // namespace platform
