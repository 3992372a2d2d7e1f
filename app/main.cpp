#include "app/zelmora_app.h"
#include "platform/core/large_blocks.h"

// The one application object, constructed before the framework starts.
CZelmoraApp theApp;

int main(int argc, char** argv) {
    // The window never forks, so New and closing need not wait for the kernel's unmapping.
    platform::GiveBackLargeBlocksLater();
    return platform::AfxWinMain(argc, argv);
}
