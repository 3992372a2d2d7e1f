#include "platform/core/file_prefetch.h"

#include "platform/core/file_facts.h"

namespace platform {

// Not made for this system: the open reads the file as always.
void StartFilePrefetch(const std::string&) {}

QByteArray TakeFilePrefetch(const FileFacts&) {
    return {};
}

}  // namespace platform
