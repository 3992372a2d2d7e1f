#include "platform/qt/session_end.h"

#include <QSessionManager>

#include "platform/core/document.h"
#include "platform/qt/frame_wnd.h"
#include "platform/qt/win_app.h"

namespace platform {

void OnSessionEnd(CWinApp& app, QSessionManager& manager) {
    CFrameWnd* frame = app.m_pMainWnd;
    const CDocument* document = frame != nullptr ? frame->GetActiveDocument() : nullptr;
    // Only a question to ask needs the user's attention, which the manager has to grant.
    if (document == nullptr || !document->IsModified() || !manager.allowsInteraction()) {
        return;
    }
    if (frame->OnQueryEndSession()) {
        manager.release();
    } else {
        manager.cancel();
    }
}

}  // namespace platform
