#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The services the program takes from its platform (message boxes, file dialogs), behind one
// interface so that the model and the document stay free of any window system. The window
// installs the Qt implementation, zmr one that prints to standard error, tests one that records.
// Standard library only: the model links this without Qt.
namespace platform {

// Button results, numbered as the program's callers expect them.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class MessageIcon { None, Information, Warning, Error };

enum class MessageButtons {
    Ok,           // a single OK button
    YesNo,        // No is the default
    YesNoCancel,  // Yes is the default; Esc answers Cancel
};

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // Opaque owner window (a QWidget* for the Qt services), null for "no window".
    void* owner = nullptr;
};

struct FileDialogRequest {
    std::string title;
    std::string initialName;           // suggested file name or folder
    std::vector<std::string> filters;  // e.g. "Aufträge (*.zmr)"
    std::string defaultSuffix;         // without the dot
    void* owner = nullptr;
};

class IServices {
  public:
    virtual ~IServices() = default;
    // Modal; returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int MessageBox(const MessageBoxRequest& request) = 0;
    // The chosen path (UTF-8), or nothing when the user cancelled.
    virtual std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) = 0;
};

// The answer a message box gives when nobody is there to press a button: its default button.
int DefaultAnswer(MessageButtons buttons);

// The services in use. Without an installed implementation, messages go to standard error
// and every question gets its default answer.
IServices& Services();

// Installs services for the lifetime of the guard and restores the previous ones afterwards.
class ScopedServices {
  public:
    explicit ScopedServices(IServices& services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

  private:
    IServices* previous;
};

// Writes each message box as one line "caption: text" to standard error; answers defaults;
// file dialogs are always cancelled.
class StderrServices : public IServices {
  public:
    int MessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) override;
};

// Records every request and answers from queues filled in advance ("next answer" hooks);
// when a queue is empty it answers like nobody pressed anything.
class RecordingServices : public IServices {
  public:
    int MessageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) override;

    void SetNextAnswer(int answer) { answers.push_back(answer); }
    // An empty optional answers the dialog with Cancel.
    void SetNextFileName(std::optional<std::string> name) { fileNames.push_back(std::move(name)); }

    std::vector<MessageBoxRequest> messages;
    std::vector<FileDialogRequest> fileDialogs;

  private:
    std::deque<int> answers;
    std::deque<std::optional<std::string>> fileNames;
};

}  // namespace platform
