#include "platform/qt/qt_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>

#include "platform/core/document.h"
#include "platform/core/qt_text.h"
#include "platform/qt/main_window.h"
#include "platform/qt/message_box_keys.h"

namespace platform {

namespace {

// The window icon, minimise, maximise and close, as many title bars have them.
constexpr int kTitleBarButtons = 4;

QWidget* OwnerOf(WindowHandle owner) {
    QWidget* widget = WidgetOf(owner);
    return widget != nullptr ? widget : AfxGetMainWnd();
}

QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Room for the caption in the title bar that a window manager draws: the caption in a bold
// title font and the bar's buttons beside it. Qt sizes a box by its text and buttons and leaves
// only a little room for the caption, so a short text cut a longer caption down to a letter.
void KeepCaptionInView(QMessageBox& box, const QString& caption) {
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(caption);
    const int buttonWidth =
        std::max(box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box),
                 QFontMetrics(titleFont).height() * 2);
    auto* layout = qobject_cast<QGridLayout*>(box.layout());
    if (layout == nullptr) {
        return;
    }
    const int wanted = captionWidth + kTitleBarButtons * buttonWidth;
    layout->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    layout->rowCount(), 0, 1, layout->columnCount());
}

std::optional<std::string> RunFileDialog(const FileDialogRequest& request,
                                         QFileDialog::AcceptMode mode) {
    QFileDialog dialog(OwnerOf(request.owner), ToQt(request.title));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    QStringList filters;
    for (const std::string& filter : request.filters) {
        filters << ToQt(filter);
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    dialog.setDefaultSuffix(ToQt(request.defaultSuffix));
    if (!request.initialName.empty()) {
        dialog.selectFile(ToQt(request.initialName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace

QWidget* WidgetOf(WindowHandle handle) {
    return handle.window;
}

int QtServices::MessageBox(const MessageBoxRequest& request) {
    const std::string caption = request.caption.empty() ? AppName() : request.caption;
    QMessageBox box(IconOf(request.icon), ToQt(caption), ToQt(request.text), QMessageBox::NoButton,
                    OwnerOf(request.owner));
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    // The buttons are labelled as on the platform: Ja and Nein with their access keys (J, N,
    // with or without Alt); OK and Abbrechen have none, Enter and Esc answer them.
    switch (request.buttons) {
        case MessageButtons::Ok:
            // The only button: Enter, Esc and the close box all answer OK.
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.setDefaultButton(ok);
            box.setEscapeButton(ok);
            break;
        case MessageButtons::YesNo:
            // No cancel: Esc and the close box answer the default, Nein, the answer that
            // changes nothing.
            yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("&Nein"), QMessageBox::ActionRole);
            box.setDefaultButton(no);
            box.setEscapeButton(no);
            break;
        case MessageButtons::YesNoCancel:
            yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
            cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
            box.setDefaultButton(yes);
            box.setEscapeButton(cancel);
            break;
    }
    // Last: a change of icon or text lays the box out anew.
    KeepCaptionInView(box, ToQt(caption));
    AnswerAccessKeysAtOnce(box);
    box.exec();
    const auto* clicked = box.clickedButton();
    if (clicked == nullptr) {
        return DefaultAnswer(request.buttons);
    }
    if (clicked == yes) {
        return IDYES;
    }
    if (clicked == no) {
        return IDNO;
    }
    if (clicked == cancel) {
        return IDCANCEL;
    }
    return IDOK;
}

std::optional<std::string> QtServices::GetOpenFileName(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtServices::GetSaveFileName(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

}  // namespace platform
