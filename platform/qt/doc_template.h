#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/document.h"
#include "platform/qt/frame_wnd.h"
#include "platform/qt/resources.h"

namespace platform {

class CWinApp;

// Ties one document class, one frame class and one view class together under a resource
// number, and creates and reuses the one document with its frame and view.
class CSingleDocTemplate : private IDocumentHost {
  public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    // Fields of the document string (the resource string under the template's number).
    enum DocStringIndex {
        windowTitle = 0,
        docName = 1,
        fileNewName = 2,
        filterName = 3,
        filterExt = 4,
        regFileTypeId = 5,
        regFileTypeName = 6,
    };

    CSingleDocTemplate(unsigned resourceId, DocumentFactory newDocument, FrameFactory newFrame,
                       ViewFactory newView);
    ~CSingleDocTemplate() override;
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    template <class Document, class Frame, class View>
    static std::unique_ptr<CSingleDocTemplate> Make(unsigned resourceId) {
        return std::make_unique<CSingleDocTemplate>(
            resourceId, [] { return std::make_unique<Document>(); },
            [] { return std::make_unique<Frame>(); }, [] { return std::make_unique<View>(); });
    }

    // Called by CWinApp::AddDocTemplate.
    void Attach(CWinApp* application, const ResourceTables* tables);

    // Null path: a new document. Asks to save a modified document first; creates document,
    // frame and view on first use. On a failed open the document has reported why; the frame
    // (if it already existed) then shows a fresh, untitled document and null is returned.
    CDocument* OpenDocumentFile(const std::string* path, bool makeVisible = true);

    CDocument* GetDocument() const { return document.get(); }
    std::string GetDocString(DocStringIndex index) const;
    // The filter extension without its leading dot, as file dialogs and documents take it.
    std::string DefaultExtension() const;

    // Destroys frame, view and document (at exit, before the Qt application goes).
    void CloseAllDocuments();

  private:
    void OnDocumentTitleChanged() override;
    void AddToRecentFileList(const std::string& path) override;
    WindowHandle DialogOwner() override;

    bool CreateDocument();
    bool CreateFrame();

    unsigned resourceId;
    DocumentFactory newDocument;
    FrameFactory newFrame;
    ViewFactory newView;
    CWinApp* app = nullptr;
    const ResourceTables* resources = nullptr;
    std::unique_ptr<CDocument> document;
    std::unique_ptr<CFrameWnd> frame;
};

}  // namespace platform
