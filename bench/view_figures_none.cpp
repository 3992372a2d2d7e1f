// The figures of the list view when the window program is not built.
#include "bench/view_figures.h"

namespace bench {

struct WindowSystem::Application {};

WindowSystem::WindowSystem() = default;

WindowSystem::~WindowSystem() = default;

bool MeasureView(const std::string&, int, ViewFigures&) {
    return true;
}

int ViewRssChild(const std::string&) {
    return 1;
}

bool ViewAvailable() {
    return false;
}

}  // namespace bench
