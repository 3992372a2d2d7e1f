/*
 * Turns one template entry into a placed Qt widget: its kind picks the widget class, and its style
 * bits set focus, state and visibility. The caller passes the entries in template order with one
 * shared group pointer, so neighbouring radio buttons join the same group. The widgets are
 * children of the dialog window, which deletes them, and button clicks go back through the
 * context's onCommand with the control's ID.
 */
#include "platform/qt/dialog_controls.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <limits>

#include "platform/core/services.h"
#include "platform/qt/access_keys.h"
#include "platform/qt/digits_only_filter.h"
#include "platform/qt/edit_validator.h"

namespace platform {

namespace {

QWidget* CreateWidget(const ControlTemplate& source, const QString& text,
                      const DialogControlContext& context, QButtonGroup*& radioGroup) {
    QWidget& window = context.window;
    // A copy for the click handlers, which run long after the caller's context has gone out of
    // scope.
    const auto onCommand = context.onCommand;
    switch (source.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(text, &window);
            // Lets Enter press the button that has the focus; the default button answers Enter
            // from the other controls.
            button->setAutoDefault(true);
            button->setDefault(source.kind == ControlKind::DefPushButton);
            QObject::connect(button, &QPushButton::clicked, &window,
                             [onCommand, id = source.id] { onCommand(id); });
            return button;
        }
        case ControlKind::AutoRadioButton: {
            auto* button = new QRadioButton(text, &window);
            // Radio buttons under one parent would otherwise form a single exclusive set in Qt, so
            // separate groups in a dialog need a QButtonGroup each.
            if (radioGroup == nullptr) {
                radioGroup = new QButtonGroup(&window);
                radioGroup->setExclusive(true);
            }
            radioGroup->addButton(button);
            // Qt emits clicked for the user's clicks but not for setChecked, so filling the dialog
            // sends no commands.
            QObject::connect(button, &QRadioButton::clicked, &window,
                             [onCommand, id = source.id] { onCommand(id); });
            return button;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(&window);
            edit->setFrame((source.style & WS_BORDER) != 0);
            // QLineEdit stops at 32767 characters unless told otherwise.
            edit->setMaxLength(std::numeric_limits<int>::max());
            auto* validator = new EditValidator(edit);
            edit->setValidator(validator);
            // Before the digits-only filter is installed, so that filter sees keys first.
            edit->installEventFilter(validator);
            if ((source.style & ES_NUMBER) != 0) {
                edit->installEventFilter(new DigitsOnlyFilter(edit));
            }
            if ((source.style & ES_READONLY) != 0) {
                edit->setReadOnly(true);
                // As on the platform: the dialog's face behind the text tells a field that
                // cannot be typed in from one that can, at the full contrast of the text.
                QPalette look = edit->palette();
                look.setColor(QPalette::Base, look.color(QPalette::Window));
                edit->setPalette(look);
            }
            return edit;
        }
        case ControlKind::LText: {
            auto* label = new QLabel(&window);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Keeps Qt from reading a template text that looks like markup as rich text.
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
            return label;
        }
    }
    return nullptr;
}

}  // namespace

QWidget* CreateDialogControl(const ControlTemplate& source, const DialogControlContext& context,
                             QButtonGroup*& radioGroup) {
    // WS_GROUP or any other kind of control closes the open group. In the order radio, radio,
    // text, radio, the first two belong together and the last starts a new group even without
    // WS_GROUP; DDX_Radio draws the same borders.
    if ((source.style & WS_GROUP) != 0 || source.kind != ControlKind::AutoRadioButton) {
        radioGroup = nullptr;
    }
    const QString text = QString::fromUtf8(source.text != nullptr ? source.text : "");
    QWidget* widget = CreateWidget(source, text, context, radioGroup);
    widget->setObjectName(QStringLiteral("control%1").arg(source.id));
    QRect geometry = MapDialogRect(source.x, source.y, source.cx, source.cy, context.units);
    if (source.kind == ControlKind::LText) {
        // Texts keep their place but never lose letters to a font wider than the template's.
        const QString shown = (source.style & SS_NOPREFIX) != 0 ? text : WithoutAccessKeys(text);
        // Measured without the access-key marks unless the style shows them literally. A place 60
        // wide stays 60 for a text of 40 but becomes 73 for a text of 72.
        geometry.setWidth(std::max(geometry.width(), context.metrics.horizontalAdvance(shown) + 1));
        geometry.setHeight(std::max(geometry.height(), context.metrics.height()));
    }
    widget->setGeometry(geometry);
    if (source.kind == ControlKind::LText) {
        widget->setFocusPolicy(Qt::NoFocus);
    } else if (source.id == IDOK || source.id == IDCANCEL) {
        // OK and Cancel are tab stops, also where a template leaves it out (the type dialog's
        // OK), so that the keyboard reaches them.
        widget->setFocusPolicy(Qt::StrongFocus);
    } else {
        // Without WS_TABSTOP the control still takes the focus by mouse. For radio buttons this is
        // only the starting state: checking one in a group that has a tab stop moves the stop to
        // it.
        widget->setFocusPolicy((source.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    }
    widget->setEnabled((source.style & WS_DISABLED) == 0);
    // The window is not shown yet, so this only settles whether the control appears together with
    // it.
    widget->setVisible((source.style & WS_HIDDEN) == 0);
    return widget;
}

}  // namespace platform
