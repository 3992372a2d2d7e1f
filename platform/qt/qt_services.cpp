#include "platform/qt/qt_services.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/core/document.h"
#include "platform/core/qt_text.h"
#include "platform/qt/main_window.h"

namespace platform {

namespace {

QWidget* OwnerOf(void* owner) {
    auto* widget = static_cast<QWidget*>(owner);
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

int QtServices::MessageBox(const MessageBoxRequest& request) {
    const std::string caption = request.caption.empty() ? AppName() : request.caption;
    QMessageBox box(IconOf(request.icon), ToQt(caption), ToQt(request.text), QMessageBox::NoButton,
                    OwnerOf(request.owner));
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (request.buttons) {
        case MessageButtons::Ok:
            // The only button: Enter, Esc and the close box all answer OK.
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.setDefaultButton(ok);
            box.setEscapeButton(ok);
            break;
        case MessageButtons::YesNo:
            // No cancel: Esc and the close box do nothing, the user has to choose.
            yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("Nein"), QMessageBox::ActionRole);
            box.setDefaultButton(no);
            break;
        case MessageButtons::YesNoCancel:
            yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
            cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
            box.setDefaultButton(yes);
            box.setEscapeButton(cancel);
            break;
    }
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
