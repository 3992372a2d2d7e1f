/*
 * Compares identity, size and both times; two failed look-ups match, since error is ignored.
 */
#include "platform/core/file_facts.h"

namespace platform {

bool SameVersion(const FileFacts& a, const FileFacts& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.mtimeNs == b.mtimeNs && a.ctimeNs == b.ctimeNs;
}

}  // namespace platform
