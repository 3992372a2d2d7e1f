/*
 * Looks program strings up by number and splits newline-separated ones into their fields; what is
 * absent comes back as an empty string.
 */
#include "platform/qt/resources.h"

namespace platform {

std::string ResourceTables::LoadString(unsigned id) const {
    const auto found = strings.find(id);
    return found == strings.end() ? std::string() : found->second;
}

std::string PromptOf(const std::string& commandString) {
    // Without a newline find gives npos, and substr then takes the whole string as the prompt.
    return commandString.substr(0, commandString.find('\n'));
}

std::string TooltipOf(const std::string& commandString) {
    const auto newline = commandString.find('\n');
    return newline == std::string::npos ? std::string() : commandString.substr(newline + 1);
}

std::string DocStringField(const std::string& docString, int index) {
    std::size_t start = 0;
    for (int field = 0; field < index; ++field) {
        start = docString.find('\n', start);
        if (start == std::string::npos) {
            return std::string();
        }
        ++start;
    }
    // The last field has no newline after it; the huge count then makes substr run to the end.
    return docString.substr(start, docString.find('\n', start) - start);
}

}  // namespace platform
