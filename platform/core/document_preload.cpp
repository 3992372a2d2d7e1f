#include "platform/core/document_preload.h"

#include <QFile>
#include <QThread>

#include <utility>

#include "platform/core/document.h"
#include "platform/core/qt_text.h"
#include "platform/core/save_leftovers.h"
#include "platform/core/services.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Touched on the main thread only: by the guard, and by the open that takes it.
ScopedDocumentPreload* current = nullptr;

}  // namespace

ScopedDocumentPreload::ScopedDocumentPreload(std::unique_ptr<CDocument> read, std::string name)
    : document(std::move(read)), path(std::move(name)) {
    if (!document || current != nullptr) {
        taken = true;
        return;
    }
    current = this;
    // Qt takes the first thread that touches its objects for the program's main thread, and the
    // read makes a file object: before it starts, this thread has touched Qt.
    QThread::currentThread();
    thread = std::thread([this] { Read(); });
}

ScopedDocumentPreload::~ScopedDocumentPreload() {
    WaitForRead();
    if (current == this) {
        current = nullptr;
    }
}

void ScopedDocumentPreload::Read() {
    // Whatever the read would say goes here, never to the user: a read that says anything is
    // not used, and the open reads again and says it itself.
    RecordingServices heard;
    const ScopedServices scoped(heard);
    try {
#ifndef _WIN32
        // Never waits: a named pipe in the file's place opens at once and is no regular file.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return;
        }
#else
        if (!FactsOfPath(ToQt(path)).regular) {
            return;
        }
        QFile file(ToQt(path));
        if (!file.open(QIODevice::ReadOnly)) {
            return;
        }
#endif
        before = FactsOfHandle(file.handle());
        // The open reads neither an empty file nor one an interrupted save marked.
        if (!before.regular || before.size == 0 ||
            IsUnfinishedSave(file.peek(UnfinishedSaveMark().size()))) {
            return;
        }
        std::string reason;
        if (!document->ReadFrom(file, reason)) {
            return;
        }
        // Written to while it was read: the bytes may be of two versions.
        if (!SameVersion(before, FactsOfHandle(file.handle()))) {
            return;
        }
        usable = heard.messages.empty() && heard.fileDialogs.empty();
    } catch (...) {
        // Whatever it was, the open meets it again and handles it there.
        usable = false;
    }
}

bool ScopedDocumentPreload::AdoptInto(const std::string& path, const FileFacts& facts,
                                      CDocument& target) {
    ScopedDocumentPreload* preload = current;
    if (preload == nullptr || preload->taken) {
        return false;
    }
    preload->taken = true;
    if (path != preload->path) {
        return false;
    }
    preload->WaitForRead();
    std::unique_ptr<CDocument> read = std::move(preload->document);
    preload->adopted =
        preload->usable && SameVersion(preload->before, facts) && target.AdoptRead(*read);
    return preload->adopted;
}

}  // namespace platform
