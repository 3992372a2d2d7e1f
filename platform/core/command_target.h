#pragma once

#include <array>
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

namespace detail {
template <class T>
bool Dispatch(T& target, const CommandMapEntry<T>* first, const CommandMapEntry<T>* last,
              unsigned id) {
    for (; first != last; ++first) {
        if (first->id == id) {
            (target.*first->handler)();
            return true;
        }
    }
    return false;
}
}  // namespace detail

template <class T, std::size_t N>
bool DispatchCommand(T& target, const CommandMapEntry<T> (&map)[N], unsigned id) {
    return detail::Dispatch(target, map, map + N, id);
}

// The same for a map built as a std::array (from a table, at compile time).
template <class T, std::size_t N>
bool DispatchCommand(T& target, const std::array<CommandMapEntry<T>, N>& map, unsigned id) {
    return detail::Dispatch(target, map.data(), map.data() + N, id);
}

}  // namespace platform
