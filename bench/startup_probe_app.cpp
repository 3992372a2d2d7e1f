// The program's own start-up, ended at the first paint of its main window: the same
// application object as the program, with an empty document. Given a file, it ends at the
// first paint of the list's rows instead.
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "app/zelmora_app.h"
#include "bench/first_paint.h"

namespace {

class ProbeApp : public CZelmoraApp {
  public:
    bool InitInstance() override {
        if (!CZelmoraApp::InitInstance()) {
            return false;
        }
        QWidget* painted = GetMainWnd();
        if (QCoreApplication::arguments().size() > 1) {
            if (auto* list = GetMainWnd()->findChild<QAbstractItemView*>()) {
                painted = list->viewport();
            }
        }
        bench::ExitAtFirstPaint(painted);
        return true;
    }
};

}  // namespace

ProbeApp theApp;

int main(int argc, char** argv) {
    return platform::AfxWinMain(argc, argv);
}
