#pragma once

#include "platform/core/document.h"
#include "platform/qt/frame_wnd.h"
#include "platform/qt/win_app.h"

namespace platform {

// The desktop session is ending (logging out, shutting down): the main window asks to save a
// modified document, and cancelling that question cancels the end of the session. Only a
// question to ask needs the user's attention, which the session manager has to grant; without
// that leave nothing is asked and nothing is saved. Manager is QSessionManager, or a stand-in
// with its allowsInteraction, release and cancel.
template <class Manager>
void OnSessionEnd(CWinApp& app, Manager& manager) {
    CFrameWnd* frame = app.GetMainWnd();
    const CDocument* document = frame != nullptr ? frame->GetActiveDocument() : nullptr;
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
