#pragma once

#include <QFileDialog>

#include "platform/core/services.h"

namespace platform {

// The window inside a handle; null for a null handle.
QWidget* WidgetOf(WindowHandle handle);

// Sets up an open or save dialog for the request: filters, suffix, the proposed name, and on
// Windows, for a name without a folder, the folder to start in (DialogStartFolder).
void PrepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request,
                       QFileDialog::AcceptMode mode);

// Message boxes and file dialogs on Qt Widgets, with German buttons. A box without an owner
// of its own belongs to the main window, so it is modal over it.
class QtServices : public IServices {
  public:
    int MessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) override;
};

}  // namespace platform
