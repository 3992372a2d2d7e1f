/*
 * Owns the single document and its frame, and builds them on the first OpenDocumentFile from the
 * factories given at construction. Attach has to come first, because frames cannot load without
 * the resource tables. Later opens reuse both objects and only change the document's content. As
 * the document's host, the template passes title changes to the frame and recent files to the
 * application.
 */
#include "platform/qt/doc_template.h"

#include "platform/qt/main_window.h"
#include "platform/qt/win_app.h"

namespace platform {

CSingleDocTemplate::CSingleDocTemplate(unsigned id, DocumentFactory documentFactory,
                                       FrameFactory frameFactory, ViewFactory viewFactory)
    : resourceId(id),
      newDocument(std::move(documentFactory)),
      newFrame(std::move(frameFactory)),
      newView(std::move(viewFactory)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    // Member destruction alone would free the frame too, but would leave the main window pointer
    // aimed at it.
    CloseAllDocuments();
}

void CSingleDocTemplate::Attach(CWinApp* application, const ResourceTables* tables) {
    app = application;
    resources = tables;
}

std::string CSingleDocTemplate::GetDocString(DocStringIndex index) const {
    if (resources == nullptr) {
        return std::string();
    }
    return DocStringField(resources->LoadString(resourceId), index);
}

std::string CSingleDocTemplate::DefaultExtension() const {
    std::string extension = GetDocString(filterExt);
    if (!extension.empty() && extension.front() == '.') {
        extension.erase(0, 1);
    }
    return extension;
}

bool CSingleDocTemplate::CreateDocument() {
    document = newDocument();
    if (!document) {
        return false;
    }
    document->SetHost(this);
    document->SetFileType(GetDocString(filterName), DefaultExtension());
    return true;
}

bool CSingleDocTemplate::CreateFrame() {
    frame = newFrame();
    // LoadFrame takes the tables by reference, so an unattached template has to stop here.
    // Resetting the frame on failure lets the next open try again.
    if (!frame || resources == nullptr) {
        frame.reset();
        return false;
    }
    CCreateContext context{newView, document.get()};
    if (!frame->LoadFrame(resourceId, *resources, &context)) {
        frame.reset();
        return false;
    }
    AfxSetMainWnd(frame.get());
    if (app != nullptr) {
        app->UpdateRecentFileMenu();
    }
    return true;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const std::string* path, bool makeVisible) {
    // Set when this call builds the document or the frame. A later failure then tears both down,
    // while a pair that existed before the call survives it.
    bool created = false;
    if (document) {
        // A refused save ends the call before anything has changed, so the current document stays
        // open.
        if (!document->SaveModified()) {
            return nullptr;
        }
    } else {
        if (!CreateDocument()) {
            return nullptr;
        }
        created = true;
    }
    if (!frame) {
        if (!CreateFrame()) {
            if (created) {
                // Only a document built in this call is dropped; an earlier one keeps its content.
                document.reset();
            }
            return nullptr;
        }
        created = true;
    }
    if (path == nullptr) {
        if (!document->OnNewDocument()) {
            if (created) {
                CloseAllDocuments();
            }
            return nullptr;
        }
    } else {
        if (!document->OnOpenDocument(*path)) {
            // The document has said why. A file that does not open has no place in the list.
            if (app != nullptr) {
                app->RemoveFromRecentFileList(*path);
            }
            if (created) {
                CloseAllDocuments();
                return nullptr;
            }
            // Whatever was read stays out of sight: a fresh, untitled document instead, so a
            // partly read file can never be saved over the original.
            document->OnNewDocument();
            frame->InitialUpdateFrame(document.get(), makeVisible);
            return nullptr;
        }
        document->SetPathName(*path);
    }
    frame->InitialUpdateFrame(document.get(), makeVisible);
    return document.get();
}

void CSingleDocTemplate::CloseAllDocuments() {
    if (frame) {
        // The global pointer is cleared while the frame still exists, and only if it means this
        // frame. The frame goes before the document, since its creation context was given a plain
        // pointer to that document.
        if (AfxGetMainWnd() == frame.get()) {
            AfxSetMainWnd(nullptr);
        }
        frame.reset();
    }
    document.reset();
}

void CSingleDocTemplate::OnDocumentTitleChanged() {
    // The document can report a title before CreateFrame has run or after the frame is gone.
    if (frame) {
        frame->OnUpdateFrameTitle();
    }
}

void CSingleDocTemplate::AddToRecentFileList(const std::string& path) {
    if (app != nullptr) {
        app->AddToRecentFileList(path);
    }
}

WindowHandle CSingleDocTemplate::DialogOwner() {
    return frame.get();
}

}  // namespace platform
