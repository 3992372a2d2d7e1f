#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The services the program takes from its platform (message boxes, file dialogs), behind one
// interface so that the model and the document stay free of any window system. The window
// installs the Qt implementation, zmr one that prints to standard error, tests one that records.
// Standard library only: the model links this without Qt.
namespace platform {

// The window that a message box or file dialog belongs to. The layers below the window system
// pass it along without knowing what it is; only the Qt services open it (WidgetOf). A null
// handle is "no window of its own".
class WindowHandle {
  public:
    WindowHandle() = default;
    WindowHandle(std::nullptr_t) {}
    WindowHandle(QWidget* window) : window(window) {}

    friend bool operator==(WindowHandle, WindowHandle) = default;

  private:
    friend QWidget* WidgetOf(WindowHandle handle);
    QWidget* window = nullptr;
};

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

// What a message stands for, where a service treats one kind apart from the rest (zmr counts
// the budget's refusals and names their records; a load shows only the first of them).
enum class MessageKind {
    Other,
    BudgetRefusal,  // the order table's one message: an external order the budget refuses
};

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    WindowHandle owner;
    MessageKind kind = MessageKind::Other;
};

struct FileDialogRequest {
    std::string title;
    std::string initialName;           // suggested file name or folder
    std::vector<std::string> filters;  // e.g. "Aufträge (*.zmr)"
    std::string defaultSuffix;         // without the dot
    WindowHandle owner;
};

// The request of a dialog that opens or saves documents: titled title, the documents' filter
// first (when there is one), then every file; a name without a suffix gets defaultSuffix.
FileDialogRequest DocumentFileRequest(std::string title, const std::string& filter,
                                      std::string defaultSuffix, WindowHandle owner);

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

// The services in use on this thread. Without an installed implementation, messages go to standard
// error and every question gets its default answer.
IServices& Services();

// Installs services for the lifetime of the guard and restores the previous ones afterwards,
// for the calling thread only (another thread keeps its own, or the fallback).
class ScopedServices {
  public:
    explicit ScopedServices(IServices& services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

  private:
    IServices* previous;
};

// Services for a program without a window: each message box becomes one line on a stream
// (standard error unless told otherwise), every question gets its default answer and file
// dialogs are cancelled. The line is "caption: text" with line breaks as spaces, unless a
// program's own services word it otherwise (zmr's do).
class StderrServices : public IServices {
  public:
    explicit StderrServices(std::FILE* errors = stderr) : errors(errors) {}

    int MessageBox(const MessageBoxRequest& request) final;
    std::optional<std::string> GetOpenFileName(const FileDialogRequest& request) final;
    std::optional<std::string> GetSaveFileName(const FileDialogRequest& request) final;

  protected:
    // The line for a message box (without its line break), given the answer it gets.
    virtual std::string Line(const MessageBoxRequest& request, int answer);
    // Writes the line, break included, to the stream; the exact bytes unless overridden.
    virtual void Write(std::FILE* stream, const std::string& line);

  private:
    std::FILE* errors;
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
