#pragma once

class QSessionManager;

namespace platform {

class CWinApp;

// The desktop session is ending (logging out, shutting down): the main window asks to save a
// modified document, and cancelling that question cancels the end of the session. When the
// session manager gives no leave to ask, nothing is asked and nothing is saved.
void OnSessionEnd(CWinApp& app, QSessionManager& manager);

}  // namespace platform
