#include "platform/core/services.h"

#include <cstdio>

namespace platform {

namespace {

IServices* installed = nullptr;

IServices& Fallback() {
    static StderrServices services;
    return services;
}

}  // namespace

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

IServices& Services() {
    return installed != nullptr ? *installed : Fallback();
}

ScopedServices::ScopedServices(IServices& services) : previous(installed) {
    installed = &services;
}

ScopedServices::~ScopedServices() {
    installed = previous;
}

int StderrServices::MessageBox(const MessageBoxRequest& request) {
    std::string line = request.text;
    for (char& c : line) {
        if (c == '\n') {
            c = ' ';
        }
    }
    if (request.caption.empty()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    } else {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), line.c_str());
    }
    return DefaultAnswer(request.buttons);
}

std::optional<std::string> StderrServices::GetOpenFileName(const FileDialogRequest&) {
    return std::nullopt;
}

std::optional<std::string> StderrServices::GetSaveFileName(const FileDialogRequest&) {
    return std::nullopt;
}

int RecordingServices::MessageBox(const MessageBoxRequest& request) {
    messages.push_back(request);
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

std::optional<std::string> RecordingServices::GetSaveFileName(const FileDialogRequest& request) {
    return GetOpenFileName(request);
}

}  // namespace platform
