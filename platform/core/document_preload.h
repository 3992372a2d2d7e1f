#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/core/file_facts.h"

namespace platform {

class CDocument;

// Reads the file a program was started with into a document of its own, on a thread of its
// own, while the window is being built: the read does not need the window. The first open of
// that same path in the process takes the document read (CDocument::AdoptRead) instead of
// reading the file again, but only where nothing could tell the two apart: the same file in
// the same version as the open finds it, read whole, and without a single message or question
// on the way. Anything else (a damaged file, a budget refusal, a file changed meanwhile) is
// read again by the open itself, so what the user is told, and in which order and on which
// thread, stays as it was. One at a time in a process; the open that runs first ends it,
// whichever path it opens.
class ScopedDocumentPreload {
  public:
    ScopedDocumentPreload(std::unique_ptr<CDocument> document, std::string path);
    // Waits for the read where nothing took it.
    ~ScopedDocumentPreload();
    ScopedDocumentPreload(const ScopedDocumentPreload&) = delete;
    ScopedDocumentPreload& operator=(const ScopedDocumentPreload&) = delete;

    // Whether an open took the document read (for tests).
    bool Adopted() const { return adopted; }
    // Waits until the read is done (for tests).
    void WaitForRead() {
        if (thread.joinable()) {
            thread.join();
        }
    }

    // For CDocument::OnOpenDocument, with the facts of the open's own handle: waits for the read
    // and lets target adopt what it read when it read path as the open finds it. False where
    // the open must read the file itself. The preload is over either way.
    static bool AdoptInto(const std::string& path, const FileFacts& facts, CDocument& target);

  private:
    void Read();

    std::unique_ptr<CDocument> document;
    const std::string path;
    FileFacts before;
    bool usable = false;
    bool adopted = false;
    bool taken = false;
    std::thread thread;
};

}  // namespace platform
