// The program's own start-up, ended at the first paint of its main window: the same
// application object as the program, with an empty document. Given a file, it ends at the
// first paint of the list's rows instead. With ZELMORA_PROBE_ON_SCREEN set it ends once the
// screen shows them (or the empty window), as the server's picture has it; with
// ZELMORA_PROBE_CLOSE set it closes the
// window as its close button does and prints the seconds from there to the end of the program.
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/zelmora_app.h"
#include "bench/first_paint.h"
#include "bench/quiet_warnings.h"
#include "platform/core/large_blocks.h"

namespace {

std::optional<std::chrono::steady_clock::time_point> closeStart;

class ProbeApp : public CZelmoraApp {
  public:
    bool InitInstance() override {
        if (!CZelmoraApp::InitInstance()) {
            return false;
        }
        QWidget* painted = GetMainWnd();
        bool rows = false;
        if (QCoreApplication::arguments().size() > 1) {
            if (auto* list = GetMainWnd()->findChild<QAbstractItemView*>()) {
                painted = list->viewport();
                rows = true;
            }
        }
        if (std::getenv("ZELMORA_PROBE_CLOSE") == nullptr) {
            // On the screen: text in the band of the first three rows.
            bench::ExitAtFirstPaint(painted, rows ? 3 * painted->fontMetrics().height() + 12 : 64,
                                    rows);
            return true;
        }
        QWidget* window = GetMainWnd();
        bench::AtFirstPaint(painted, [window] {
            // Once the paint is done.
            QTimer::singleShot(0, window, [window] {
                closeStart = std::chrono::steady_clock::now();
                window->close();
            });
        });
        return true;
    }
};

}  // namespace

ProbeApp theApp;

int main(int argc, char** argv) {
    bench::QuietSizeHintWarnings();
    // As the program's own start: freed blocks go back on a thread of their own.
    platform::GiveBackLargeBlocksLater();
    const int code = platform::AfxWinMain(argc, argv);
    if (closeStart) {
        const std::chrono::duration<double> closing =
            std::chrono::steady_clock::now() - *closeStart;
        std::printf("%.6f\n", closing.count());
    }
    return code;
}
