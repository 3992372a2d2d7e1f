#include "app/zelmora_app.h"

// The one application object, constructed before the framework starts.
CZelmoraApp theApp;

int main(int argc, char** argv) {
    return platform::AfxWinMain(argc, argv);
}
