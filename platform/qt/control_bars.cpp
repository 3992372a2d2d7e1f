/*
 * Builds a frame window's toolbar and status bar as Qt widgets and keeps the lock-key panes in
 * step with the keyboard. A bar has to be created first: loading buttons, docking at the top and
 * setting indicators need both the widget and the frame. The toolbar takes its images from the
 * frame's resources and its actions from the frame's commands. The status bar's widget filters the
 * application's events and calls back into its owner, which reads the lock keys again and rewrites
 * the panes. Both widgets are children of the frame, so each wrapper holds its own through a
 * QPointer.
 */
#include "platform/qt/control_bars.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolBar>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/command_ids.h"
#include "platform/core/qt_text.h"
#include "platform/qt/frame_wnd.h"
#include "platform/qt/lock_keys.h"

namespace platform {

namespace {

// Scales at which the toolbar images are drawn, so that a 200 % screen gets its own pixels
// instead of a blurred enlargement.
constexpr int kBitmapScales[] = {1, 2};

// One button image of a strip drawn at `scale`, with its background colour made transparent.
QPixmap ButtonPixmap(const QImage& strip, int index, QSize size, int scale, QRgb background) {
    // Cells lie side by side in the strip, and every measure grows with the scale: for 16 x 15
    // buttons at scale 2, index 3 starts at x = 96 and the cell is 32 x 30 pixels. The conversion
    // gives each pixel the 32-bit layout that the QRgb cast below relies on.
    QImage image =
        strip.copy(index * size.width() * scale, 0, size.width() * scale, size.height() * scale)
            .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is masked off on both sides, so a pixel matches the background by its
            // colour alone.
            if ((line[x] & 0x00ffffffu) == (background & 0x00ffffffu)) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    // Keeps the logical size the same at every scale: 32 pixels at ratio 2 still count as a button
    // 16 wide, so QIcon can choose the sharper image for a dense screen.
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(image);
}

// What a screen reader calls a lock-key pane: the key, where the pane shows only its letters.
QString LockKeyName(unsigned id) {
    // UpdateIndicators also puts these names after "Die" in its sentences, so a new name has to be
    // a feminine noun. An ID that is no lock key gives an empty string.
    switch (id) {
        case ID_INDICATOR_CAPS:
            return QStringLiteral("Feststelltaste");
        case ID_INDICATOR_NUM:
            return QStringLiteral("Num-Taste");
        case ID_INDICATOR_SCRL:
            return QStringLiteral("Rollen-Taste");
        default:
            return QString();
    }
}

// Tests each side's bit on its own, so sides combine freely; an alignment with none of the four
// bits gives no area at all.
Qt::ToolBarAreas AreasOf(unsigned alignment) {
    Qt::ToolBarAreas areas;
    if ((alignment & CBRS_ALIGN_LEFT) != 0)
        areas |= Qt::LeftToolBarArea;
    if ((alignment & CBRS_ALIGN_TOP) != 0)
        areas |= Qt::TopToolBarArea;
    if ((alignment & CBRS_ALIGN_RIGHT) != 0)
        areas |= Qt::RightToolBarArea;
    if ((alignment & CBRS_ALIGN_BOTTOM) != 0)
        areas |= Qt::BottomToolBarArea;
    return areas;
}

// The status bar widget; it watches the keyboard so the lock indicators follow the keys.
class StatusBarWidget : public QStatusBar {
  public:
    // The filter sits on the application and not on the bar, so key events are seen whichever
    // widget has the focus. The owner is held by reference and has to outlive this widget.
    StatusBarWidget(CStatusBar& owner, QWidget* parent) : QStatusBar(parent), statusBar(owner) {
        qApp->installEventFilter(this);
    }
    ~StatusBarWidget() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // The event is handed to the lock-key code before the panes are refreshed, so the
                // refresh comes after anything learned from it. The event itself is not consumed:
                // the base filter returns false and it goes on to its receiver.
                NoteKeyEvent(*static_cast<QKeyEvent*>(event));
                statusBar.UpdateIndicators();
                break;
            // A lock key may be switched while another application has the keyboard, and no key
            // event arrives here for that. Coming back is therefore a reason to read the keys
            // again.
            case QEvent::ApplicationStateChange:
            case QEvent::WindowActivate:
                statusBar.UpdateIndicators();
                break;
            default:
                break;
        }
        return QStatusBar::eventFilter(watched, event);
    }

  private:
    CStatusBar& statusBar;
};

}  // namespace

CToolBar::CToolBar() = default;

// The frame may have deleted its child already; the QPointer is null then, and the delete does
// nothing.
CToolBar::~CToolBar() {
    delete bar.data();
}

// Makes an empty bar at the top of the parent and registers it under `id`; the buttons come later
// from LoadToolBar. A null parent is refused before anything is changed, and the borders are
// ignored.
bool CToolBar::CreateEx(CFrameWnd* parent, unsigned ctrlStyle, unsigned style, QRect borders,
                        unsigned id) {
    (void)borders;
    if (parent == nullptr) {
        return false;
    }
    frame = parent;
    bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("toolbar_%1").arg(id));
    bar->setWindowTitle(QString());
    // Screen readers call the bar what the menu item that shows and hides it calls it.
    bar->setAccessibleName(ToQt(parent->CommandName(ID_VIEW_TOOLBAR)));
    bar->setMovable((style & CBRS_GRIPPER) != 0);
    bar->setFloatable((style & CBRS_SIZE_DYNAMIC) != 0);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Even a movable bar may only lie at the top until EnableDocking or DockAtTop sets other
    // areas.
    bar->setAllowedAreas(Qt::TopToolBarArea);
    if ((ctrlStyle & TBSTYLE_FLAT) == 0) {
        bar->setStyleSheet(QStringLiteral("QToolButton { border: 1px outset palette(mid); }"));
    }
    parent->addToolBar(Qt::TopToolBarArea, bar);
    bar->setVisible((style & WS_CHILD_VISIBLE) != 0);
    parent->RegisterControlBar(id, bar);
    return true;
}

bool CToolBar::LoadToolBar(unsigned resourceId) {
    if (!bar || frame == nullptr) {
        return false;
    }
    const auto& toolbars = frame->Resources().toolbars;
    const auto found = toolbars.find(resourceId);
    if (found == toolbars.end()) {
        return false;
    }
    const ToolbarResource& resource = found->second;
    const QSize buttonSize(resource.buttonWidth, resource.buttonHeight);
    // Each strip is drawn once per scale here and then cut up for all the buttons. A resource
    // without a bitmap leaves the list empty, and the actions keep whatever icon they have.
    std::vector<std::pair<int, QImage>> strips;
    if (resource.bitmap != nullptr) {
        for (const int scale : kBitmapScales) {
            strips.emplace_back(scale, resource.bitmap(scale));
        }
    }
    bar->setIconSize(buttonSize);
    // Counts images, not entries, because a separator has no cell in the strip: in the order
    // button, separator, button, the second button takes image 1.
    int image = 0;
    for (const unsigned command : resource.buttons) {
        if (command == ID_SEPARATOR) {
            bar->addSeparator();
            continue;
        }
        // The action belongs to the frame's command and is not made for this bar, so an icon set
        // on it shows wherever else the action is used.
        QAction* action = frame->CommandAction(command);
        QIcon icon;
        for (const auto& [scale, strip] : strips) {
            if (!strip.isNull()) {
                icon.addPixmap(ButtonPixmap(strip, image, buttonSize, scale, resource.background));
            }
        }
        if (!icon.isNull()) {
            action->setIcon(icon);
        }
        ++image;
        bar->addAction(action);
        // Screen readers name the button by its tooltip; the action's own text is the menu's,
        // with its access key and shortcut.
        if (QWidget* button = bar->widgetForAction(action)) {
            button->setAccessibleName(action->toolTip());
        }
    }
    return true;
}

// Remembers the sides for DockAtTop, which combines them with the frame's, and applies them at
// once if the bar exists.
void CToolBar::EnableDocking(unsigned alignment) {
    dockAlignment = alignment;
    if (bar) {
        bar->setAllowedAreas(AreasOf(alignment));
    }
}

void CToolBar::DockAtTop(unsigned frameAlignment) {
    if (!bar || frame == nullptr) {
        return;
    }
    // Only sides that both allow remain, and the top is added because the bar is placed there
    // next. A bar for left and top in a frame for right and top gets the top alone; with no side
    // in common it still gets the top.
    bar->setAllowedAreas(AreasOf(dockAlignment & frameAlignment) | Qt::TopToolBarArea);
    frame->addToolBar(Qt::TopToolBarArea, bar);
}

CStatusBar::CStatusBar() = default;

// The widget goes while the panes still exist, and its destructor takes the event filter off the
// application, so no later event calls into a destroyed owner.
CStatusBar::~CStatusBar() {
    delete bar.data();
}

bool CStatusBar::Create(CFrameWnd* parent, unsigned style, unsigned id) {
    if (parent == nullptr) {
        return false;
    }
    frame = parent;
    bar = new StatusBarWidget(*this, parent);
    bar->setObjectName(QStringLiteral("statusbar_%1").arg(id));
    bar->setAccessibleName(ToQt(parent->CommandName(ID_VIEW_STATUS_BAR)));
    // The bar's size grip, which a screen reader would meet without a name.
    for (QSizeGrip* grip : bar->findChildren<QSizeGrip*>()) {
        grip->setAccessibleName(QStringLiteral("Fenstergröße ändern"));
    }
    parent->setStatusBar(bar);
    bar->setVisible((style & WS_CHILD_VISIBLE) != 0);
    parent->RegisterControlBar(id, bar);
    return true;
}

// Replaces all panes by one per ID, in the given order. A separator becomes the stretching message
// pane; any other ID becomes a framed permanent pane, which Qt places at the right. The texts come
// from the frame, so Create has to run first.
bool CStatusBar::SetIndicators(const unsigned* ids, int count) {
    if (!bar || frame == nullptr) {
        return false;
    }
    for (Pane& pane : panes) {
        // The labels are deleted here, so the list that points to them must be cleared before
        // anything walks through it again.
        bar->removeWidget(pane.label);
        delete pane.label;
    }
    panes.clear();
    for (int i = 0; i < count; ++i) {
        const unsigned id = ids[i];
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("pane_%1").arg(id));
        if (id == ID_SEPARATOR) {
            // The message pane: the idle text under the prompts that the bar shows over it.
            panes.push_back({id, frame->LoadString(AFX_IDS_IDLEMESSAGE), label});
            label->setText(ToQt(panes.back().text));
            bar->addWidget(label, 1);
        } else {
            // The text is kept in the pane because the label's own text is emptied while the key
            // is off.
            panes.push_back({id, frame->LoadString(id), label});
            label->setAccessibleName(LockKeyName(id));
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignCenter);
            // Wide enough for the text, also while it is hidden.
            const QFontMetrics metrics(label->font());
            label->setMinimumWidth(metrics.horizontalAdvance(ToQt(panes.back().text)) +
                                   metrics.averageCharWidth() * 2);
            bar->addPermanentWidget(label);
        }
    }
    // The indicator labels have no text yet; this first reading fills those whose key is on.
    UpdateIndicators();
    return true;
}

// An index out of range gives ID_SEPARATOR, the same answer as the message pane, so callers that
// must tell the two apart compare with GetCount.
unsigned CStatusBar::GetItemID(int index) const {
    if (index < 0 || index >= GetCount()) {
        return ID_SEPARATOR;
    }
    return panes[static_cast<std::size_t>(index)].id;
}

std::string CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount()) {
        return std::string();
    }
    const Pane& pane = panes[static_cast<std::size_t>(index)];
    // QStatusBar shows a temporary message over its normal widgets without changing their texts,
    // so a prompt has to be read from the bar and not from the label.
    if (pane.id == ID_SEPARATOR && bar && !bar->currentMessage().isEmpty()) {
        return bar->currentMessage().toStdString();
    }
    return pane.label->text().toStdString();
}

void CStatusBar::UpdateIndicators() {
    // One reading serves all panes, so they agree with each other.
    const LockKeyState keys = ReadLockKeys();
    for (Pane& pane : panes) {
        // Has three states: on, off, and empty where the reading gives no answer. Empty hides the
        // text just as off does; only the accessible description tells the two apart.
        std::optional<bool> on;
        switch (pane.id) {
            case ID_INDICATOR_CAPS:
                on = keys.caps;
                break;
            case ID_INDICATOR_NUM:
                on = keys.num;
                break;
            case ID_INDICATOR_SCRL:
                on = keys.scroll;
                break;
            default:
                // Goes on to the next pane, past the code after the switch: a pane that follows no
                // lock key keeps its label as SetIndicators left it.
                continue;
        }
        pane.label->setText(on.value_or(false) ? ToQt(pane.text) : QString());
        const QString key = LockKeyName(pane.id);
        const QString description =
            !on   ? QStringLiteral("Ob die %1 eingerastet ist, ist unbekannt.")
            : *on ? QStringLiteral("Die %1 ist eingerastet.")
                  : QStringLiteral("Die %1 ist nicht eingerastet.");
        pane.label->setAccessibleDescription(description.arg(key));
    }
}

}  // namespace platform
