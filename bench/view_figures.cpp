#include "bench/view_figures.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "document/zelmora_doc.h"
#include "platform/core/services.h"
#include "platform/qt/qt_services.h"
#include "ui/zelmora_view.h"

namespace bench {

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A key as the keyboard sends it: first asked whether a shortcut may take it, then pressed
// and released, each to the focused widget and on to its parents.
void PressKey(QWidget* widget, Qt::Key key, const char* text) {
    for (const QEvent::Type type :
         {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(widget, &event);
    }
}

// The view on a window of its own, as the frame would hold it.
struct ShownView {
    explicit ShownView(CZelmoraDoc& document) {
        view.SetDocument(&document);
        platform::CREATESTRUCT cs;
        view.PreCreateWindow(cs);
        view.Create(cs, nullptr);
        view.GetWindow()->resize(800, 600);
        view.GetWindow()->show();
        view.GetListCtrl().viewport()->installEventFilter(&counter);
        view.OnInitialUpdate();
        Paint();
    }
    ~ShownView() {
        view.GetListCtrl().viewport()->removeEventFilter(&counter);
        view.GetWindow()->hide();
    }

    // What is pending (layouts, the update a change asked for), then the rows painted once:
    // by the pending update, or else asked for here.
    void Paint() {
        const int before = counter.paints;
        QApplication::processEvents();
        if (counter.paints == before) {
            view.GetListCtrl().viewport()->repaint();
        }
    }

    PaintCounter counter;
    CZelmoraView view;
};

}  // namespace

struct WindowSystem::Application {
    int argc = 1;
    char name[14] = "zelmora_bench";
    char* argv[2] = {name, nullptr};
    QApplication application{argc, argv};
};

WindowSystem::WindowSystem() {
    // The figures need no screen; the process may have none.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    application = std::make_unique<Application>();
}

WindowSystem::~WindowSystem() = default;

bool ViewAvailable() {
    return true;
}

bool MeasureView(const std::string& zmr, int reps, ViewFigures& f) {
    platform::RecordingServices quiet;
    platform::ScopedServices scoped(quiet);
    CZelmoraDoc document;
    // Shown empty first, so that the first fill finds an empty list.
    ShownView shown(document);
    if (!document.OnOpenDocument(zmr)) {
        return false;
    }
    platform::CListCtrl& list = shown.view.GetListCtrl();
    const std::int32_t orders = document.m_orderTable.OrderCount();

    // The first fill finds an empty list, as after the start with a file.
    {
        const auto start = Clock::now();
        shown.view.FillList();
        shown.Paint();
        const double once = SecondsSince(start);
        f.firstFill = {once, once, once};
    }
    // Each fill replaces the rows of the one before, as the delete-completed command's does;
    // the paint that follows belongs to it, since the list must lay out its new rows once.
    f.fill = Runs(reps, [&] {
        shown.view.FillList();
        shown.Paint();
    });
    if (list.GetItemCount() != orders) {
        return false;
    }

    int lastRow = -1;
    f.scrollPaint = Runs(reps, [&] {
        list.scrollToTop();
        shown.Paint();
        list.scrollToBottom();
        shown.Paint();
    });
    std::int32_t found = -1;
    f.lastRowLookup = Runs(reps, [&] {
        lastRow = list.GetItemCount() - 1;
        list.setCurrentIndex(list.Model().index(lastRow, 0));
        list.selectionModel()->select(
            list.Model().index(lastRow, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        shown.Paint();
        if (const auto id = shown.view.SelectedOrderId()) {
            OrderData data;
            document.m_orderTable.GetData(*id, data);
            found = data.id;
        }
    });
    if (found != document.m_orderTable.LastIndex()) {
        return false;
    }

    // As the new-order command adds one: to the table, then its row at the top as typed. The
    // first one after the fill stands apart: the list may have to make room for it.
    const auto addRow = [&] {
        COrderTable& table = document.m_orderTable;
        const std::int32_t id = table.LowestFreeId();
        table.AddInternal(id, "Neuer Auftrag", "Technik", 5, 1);
        list.InsertItem(0, std::to_string(id));
        list.SetItemText(0, 1, "Neuer Auftrag");
        list.SetItemText(0, 2, "Technik");
        list.SetItemText(0, 3, "5");
        list.SetItemText(0, 4, "vergeben");
        shown.Paint();
    };
    {
        const auto start = Clock::now();
        addRow();
        const double once = SecondsSince(start);
        f.firstAddRow = {once, once, once};
    }
    f.addRow = Runs(reps, addRow);

    // A question as the delete-completed command asks it, over the full list, answered by its
    // access key N: from the key to the answer.
    {
        platform::QtServices boxes;
        std::vector<double> answers;
        for (int i = 0; i < std::max(reps, 5); ++i) {
            Clock::time_point pressed;
            QTimer::singleShot(0, [&] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    pressed = Clock::now();
                    PressKey(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_N,
                             "n");
                }
            });
            const int answer = boxes.MessageBox({"Sollen alle erledigten Aufträge gelöscht werden?",
                                                 "Zelmora", platform::MessageIcon::Warning,
                                                 platform::MessageButtons::YesNo, nullptr});
            if (answer != platform::IDNO) {
                return false;
            }
            answers.push_back(SecondsSince(pressed));
        }
        f.accessKey = RangeOf(answers);
    }

    // As the delete-completed command does it, on the document as opened (a quarter of the
    // generated orders are done): the purge leaves gaps, and the refill must map around them.
    f.deleteDone = Runs(
        reps,
        [&] {
            document.OnOpenDocument(zmr);
            shown.view.OnInitialUpdate();
            shown.Paint();
        },
        [&] {
            document.m_orderTable.PurgeDone();
            shown.view.FillList();
            shown.Paint();
        },
        [] {});

    f.refillAfterNew = Runs(
        reps,
        [&] {
            document.OnOpenDocument(zmr);
            shown.view.OnInitialUpdate();
            shown.Paint();
            document.OnNewDocument();
        },
        [&] {
            shown.view.OnInitialUpdate();
            shown.Paint();
        },
        [] {});
    return list.GetItemCount() == 0;
}

int ViewRssChild(const std::string& zmr) {
    platform::RecordingServices quiet;
    platform::ScopedServices scoped(quiet);
    CZelmoraDoc document;
    ShownView shown(document);
    const std::int64_t empty = ResidentBytes();
    if (!document.OnOpenDocument(zmr)) {
        return 1;
    }
    const std::int64_t opened = ResidentBytes();
    shown.view.OnInitialUpdate();
    shown.Paint();
    const std::int64_t listed = ResidentBytes();
    const int rows = shown.view.GetListCtrl().GetItemCount();
    if (rows <= 0) {
        return 1;
    }
    std::printf("%.1f %.1f\n", static_cast<double>(opened - empty) / rows,
                static_cast<double>(listed - empty) / rows);
    return 0;
}

}  // namespace bench
