// A minimal Qt main window started the same way as the program and ended at its first paint:
// what any Qt Widgets program pays to get a window of the program's size on the screen. With
// --widgets it also carries the kinds of widgets the program's window has (a menu bar, a
// toolbar, a status bar with panes, a table with column headings, all with their texts), so
// that what Qt charges for those can be told from what the program adds.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <cstring>

#include "bench/first_paint.h"
#include "bench/quiet_warnings.h"

namespace {

void AddWidgets(QMainWindow& window) {
    for (const char* title : {"&Datei", "&Bearbeiten", "&Ansicht", "&?"}) {
        window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Eintrag"));
    }
    QToolBar* tools = window.addToolBar(QStringLiteral("Standard"));
    QPixmap image(16, 16);
    image.fill(Qt::darkBlue);
    for (int i = 0; i < 8; ++i) {
        tools->addAction(QIcon(image), QStringLiteral("Knopf %1").arg(i));
    }
    window.statusBar()->showMessage(QStringLiteral("Bereit"));
    for (const char* pane : {"UF", "NUM", "RF"}) {
        window.statusBar()->addPermanentWidget(new QLabel(QString::fromUtf8(pane)));
    }
    auto* table = new QTableWidget(0, 5);
    table->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Titel"),
                                      QStringLiteral("Kostenstelle"), QStringLiteral("Aufwand"),
                                      QStringLiteral("Status")});
    window.setCentralWidget(table);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QuietSizeHintWarnings();
    QApplication application(argc, argv);
    QMainWindow window;
    if (argc > 1 && std::strcmp(argv[1], "--widgets") == 0) {
        AddWidgets(window);
    }
    // The program's first size, so that both paint the same area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.resize(area.width() * 3 / 4, area.height() * 3 / 4);
    }
    window.show();
    bench::ExitAtFirstPaint(&window);
    return QApplication::exec();
}
