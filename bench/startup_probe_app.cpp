// The program's own start-up, ended at the first paint of its main window: the same
// application object as the program, with an empty document.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "app/zelmora_app.h"
#include "bench/first_paint.h"

namespace {

class CProbeApp : public CZelmoraApp {
  public:
    bool InitInstance() override {
        if (!CZelmoraApp::InitInstance()) {
            return false;
        }
        bench::ExitAtFirstPaint(m_pMainWnd);
        return true;
    }
};

}  // namespace

CProbeApp theApp;

int main(int argc, char** argv) {
    return platform::AfxWinMain(argc, argv);
}
