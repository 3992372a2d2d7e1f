#pragma once

#include <cstddef>

// Commands are numbers. Each class that handles some keeps a static map from command number
// to member function; a command that no map on the route handles does nothing.
namespace platform {

class CCmdTarget {
  public:
    virtual ~CCmdTarget() = default;
    // True when this target (or one it routes to) handled the command.
    virtual bool OnCmdMsg(unsigned id) { return (void)id, false; }
};

template <class T>
struct CommandMapEntry {
    unsigned id;
    void (T::*handler)();
};

template <class T, std::size_t N>
bool DispatchCommand(T& target, const CommandMapEntry<T> (&map)[N], unsigned id) {
    for (const auto& entry : map) {
        if (entry.id == id) {
            (target.*entry.handler)();
            return true;
        }
    }
    return false;
}

}  // namespace platform
