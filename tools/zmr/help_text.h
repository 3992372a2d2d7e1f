#pragma once

#include <string_view>

namespace zmr {

// The help of one command (zmr help CMD, zmr CMD --help): its call and what it does, in German;
// null for a name that is no command.
const char* HelpOf(std::string_view command);

}  // namespace zmr
