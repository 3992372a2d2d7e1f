#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/dialog_template.h"
#include "platform/core/services.h"

class QDialog;
class QWidget;

namespace platform {

class CDialog;

// One run of a dialog's data exchange: into the controls (m_bSaveAndValidate false) or back
// into the members (true). A failed conversion stops the run and makes UpdateData return false.
class CDataExchange {
  public:
    CDataExchange(CDialog* dialog, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // Reports the control as holding unusable input: the focus goes there and the run stops.
    void Fail(int controlId);
    bool Failed() const { return failed; }

    bool m_bSaveAndValidate;
    CDialog* m_pDlgWnd;

  private:
    bool failed = false;
};

// Text of an edit (or any control with a text) against a member.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// Signed decimal number in an edit. On saving, a text that is not a whole 32-bit number fails
// the exchange with a message box.
void DDX_Text(CDataExchange* pDX, int id, std::int32_t& value);
// Position of the checked button within the radio group that starts at firstId; -1 for none.
void DDX_Radio(CDataExchange* pDX, int firstId, std::int32_t& value);

// A modal dialog built from a template. The window exists only while DoModal runs; the members
// of derived dialogs carry the values in and out.
class CDialog {
  public:
    // Without a parent the main window (AfxGetMainWnd) owns the dialog.
    explicit CDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Shows the dialog and waits; IDOK or IDCANCEL (Esc and the close box give IDCANCEL).
    int DoModal();

    // Runs after the controls exist. The base fills them (UpdateData(false)); returning true
    // puts the focus on the first enabled tab stop.
    virtual bool OnInitDialog();
    // The OK command: the base takes the controls into the members and closes with IDOK.
    virtual void OnOK();
    // The Cancel command: the base closes with IDCANCEL.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }
    // Click notification of a button (push or radio) with its control ID. The base routes IDOK
    // to OnOK and IDCANCEL to OnCancel; true when the command was handled.
    virtual bool OnCommand(int controlId);

    bool UpdateData(bool saveAndValidate = true);
    void EndDialog(int result);

    // The control widget with this ID while the dialog is shown, else null.
    QWidget* GetDlgItem(int id) const;
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    // Keyboard focus to the control; an edit gets its whole text selected.
    void GotoDlgCtrl(int id);
    void ShowDlgItem(int id, bool show = true);
    // Checks checkId and unchecks every other radio button with an ID in firstId..lastId.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    bool IsDlgButtonChecked(int id) const;

    // A message box owned by this dialog, through the platform services.
    int MessageBox(const std::string& text, const std::string& caption,
                   MessageIcon icon = MessageIcon::None,
                   MessageButtons buttons = MessageButtons::Ok);

    // The dialog's window while it is shown (tests, screenshots); null otherwise.
    QDialog* Window() const;
    const DialogTemplate& Template() const { return dialogTemplate; }

  private:
    struct Impl;
    friend struct Impl;

    void Create();
    void Destroy();

    const DialogTemplate& dialogTemplate;
    QWidget* parent;
    std::unique_ptr<Impl> impl;
};

}  // namespace platform
