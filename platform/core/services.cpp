/*
 * Routes message boxes and file dialogs to the services installed on the calling thread, or to a
 * shared fallback that writes messages to a stream and picks default answers. ScopedServices swaps
 * the installed pointer and puts the earlier one back when it ends, so nested scopes on a thread
 * must end in reverse order. RecordingServices logs requests and replays queued answers instead of
 * asking anyone.
 */
#include "platform/core/services.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

// Per thread: a thread that reads a file on its own installs what hears its messages without
// touching what the window uses.
thread_local IServices* installed = nullptr;

// Built on first use and shared by every thread that has nothing installed.
IServices& Fallback() {
    static StderrServices services;
    return services;
}

}  // namespace

// The answer when no user is there to choose: YesNo is declined, but YesNoCancel is accepted.
int DefaultAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
            return IDNO;
        case MessageButtons::YesNoCancel:
            return IDYES;
        case MessageButtons::Ok:
            break;
    }
    return IDOK;
}

FileDialogRequest DocumentFileRequest(std::string title, const std::string& filter,
                                      std::string defaultSuffix, WindowHandle owner) {
    FileDialogRequest request;
    request.title = std::move(title);
    // A given filter goes first, ahead of the entry for all files; an empty one is left out.
    if (!filter.empty()) {
        request.filters.push_back(filter);
    }
    request.filters.push_back("Alle Dateien (*)");
    request.defaultSuffix = std::move(defaultSuffix);
    request.owner = owner;
    return request;
}

IServices& Services() {
    return installed != nullptr ? *installed : Fallback();
}

ScopedServices::ScopedServices(IServices& services) : previous(installed) {
    // Only the address is kept, so services must outlive this scope.
    installed = &services;
}

// Has to run on the constructor's thread, because installed is per thread. A null previous brings
// the fallback back.
ScopedServices::~ScopedServices() {
    installed = previous;
}

int StderrServices::MessageBox(const MessageBoxRequest& request) {
    const int answer = DefaultAnswer(request.buttons);
    std::string line = Line(request, answer);
    line.push_back('\n');
    Write(errors, line);
    // Pushes the line out at once, so that it is not lost in a buffer if the program ends
    // abnormally.
    std::fflush(errors);
    return answer;
}

void StderrServices::Write(std::FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
}

std::string StderrServices::Line(const MessageBoxRequest& request, int answer) {
    (void)answer;
    std::string line =
        request.caption.empty() ? request.text : request.caption + ": " + request.text;
    // Keeps a message on one output line: caption "A" with text "b\nc" becomes "A: b c".
    for (char& c : line) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return line;
}

std::optional<std::string> StderrServices::GetOpenFileName(const FileDialogRequest&) {
    return std::nullopt;
}

std::optional<std::string> StderrServices::GetSaveFileName(const FileDialogRequest&) {
    return std::nullopt;
}

int RecordingServices::MessageBox(const MessageBoxRequest& request) {
    messages.push_back(request);
    // Queued answers are used up in order; after the last one the defaults apply.
    if (answers.empty()) {
        return DefaultAnswer(request.buttons);
    }
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::string> RecordingServices::GetOpenFileName(const FileDialogRequest& request) {
    fileDialogs.push_back(request);
    if (fileNames.empty()) {
        return std::nullopt;
    }
    auto name = std::move(fileNames.front());
    fileNames.pop_front();
    return name;
}

// Open and save requests share one log and one queue of names, so names must be queued in the
// order of the calls, whichever kind they are.
std::optional<std::string> RecordingServices::GetSaveFileName(const FileDialogRequest& request) {
    return GetOpenFileName(request);
}

}  // namespace platform
