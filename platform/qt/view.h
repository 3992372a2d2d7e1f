#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "platform/core/command_target.h"
#include "platform/qt/list_ctrl.h"

class QPainter;
class QPrinter;
class QWidget;

namespace platform {

class CDocument;

// The window style a view is created with; PreCreateWindow may add to it.
struct CREATESTRUCT {
    unsigned style = 0;
    // The window's name, which screen readers announce for it.
    std::string name;
};

// What a view draws on: the screen or a printed page.
class CDC {
  public:
    explicit CDC(QPainter* painter, bool printing = false)
        : m_painter(painter), m_bPrinting(printing) {}
    bool IsPrinting() const { return m_bPrinting; }
    QPainter* m_painter;
    bool m_bPrinting;
};

// One print run. Without a known last page, one page is printed.
struct CPrintInfo {
    static constexpr unsigned kUnknownMaxPage = 0xffff;

    CPrintInfo();
    ~CPrintInfo();

    bool m_bDirect = false;   // print without the print dialog
    bool m_bPreview = false;  // for the preview window
    bool m_bContinuePrinting = true;
    unsigned m_nCurPage = 1;
    unsigned m_nMinPage = 1;
    unsigned m_nMaxPage = kUnknownMaxPage;
    std::unique_ptr<QPrinter> m_pPrinter;
};

using LRESULT = long;

template <class T>
struct NotifyMapEntry {
    int code;
    void (T::*handler)(NMHDR*, LRESULT*);
};

// Hands the notification itself to the handler of its code.
template <class T, std::size_t N>
bool DispatchNotify(T& target, const NotifyMapEntry<T> (&map)[N], NMHDR* header, LRESULT* result) {
    for (const auto& entry : map) {
        if (entry.code == header->code) {
            (target.*entry.handler)(header, result);
            return true;
        }
    }
    return false;
}

// A view shows its document inside the frame and is the first stop of every command.
class CView : public CCmdTarget {
  public:
    CView();
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    CDocument* GetDocument() const { return document; }
    void SetDocument(CDocument* shown) { document = shown; }

    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    // Creates the view's window as a child of parent; the frame calls it once.
    virtual bool Create(const CREATESTRUCT& cs, QWidget* parent);
    QWidget* GetWindow() const { return window.data(); }

    // After New and Open; the base repaints.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, long hint);
    virtual void OnDraw(CDC* pDC) = 0;

    virtual bool OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // For printing: decides whether the current page is printed.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);

    // The print dialog, or none when printing directly to a printer that is ready.
    bool DoPreparePrinting(CPrintInfo* pInfo);
    // Prints the pages of a prepared run; false (reported) when the printer cannot start.
    bool PrintPages(CPrintInfo& info);

    // Notifications of the view's own window (a list's are NMLISTVIEW); true when handled.
    virtual bool OnNotify(NMHDR* pNMHDR, LRESULT* pResult);

    // The view's commands first, then its document's.
    bool OnCmdMsg(unsigned id) override;

  protected:
    void SetWindow(QWidget* widget) { window = widget; }

    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

  private:
    void RunPrint(bool direct);

    CDocument* document = nullptr;
    QPointer<QWidget> window;
};

// A view whose window is a list control.
class CListView : public CView {
  public:
    CListView();
    ~CListView() override;

    CListCtrl& GetListCtrl() const;

    bool Create(const CREATESTRUCT& cs, QWidget* parent) override;
    void OnDraw(CDC* pDC) override;

  private:
    QPointer<CListCtrl> list;
};

}  // namespace platform
