/*
 * Returns a comma without asking the system, so the result never varies.
 */
#include "platform/core/system_locale.h"

namespace platform {

char ListSeparator() {
    return ',';
}

}  // namespace platform
