/*
 * Gives a view its window, its painting and its printing. Screen painting and, by default, printed
 * pages end in OnDraw, with a CDC around the current painter. A print command fills a CPrintInfo,
 * passes it through OnPreparePrinting and hands it to PrintPages, which puts the page loop between
 * OnBeginPrinting and OnEndPrinting; the preview runs that same loop whenever its dialog asks for
 * pages. The list view uses a list control as its window and routes the control's notifications to
 * OnNotify.
 */
#include "platform/qt/view.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <memory>

#include "platform/core/command_ids.h"
#include "platform/core/document.h"
#include "platform/core/qt_text.h"
#include "platform/core/services.h"
#include "platform/qt/main_window.h"

namespace platform {

namespace {

// A plain window that hands its painting to the view's OnDraw.
class ViewWindow : public QWidget {
  public:
    ViewWindow(CView& owner, QWidget* parent) : QWidget(parent), view(owner) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        CDC dc(&painter);
        view.OnDraw(&dc);
    }

  private:
    CView& view;
};

// A PDF target is ready once it has a file name. Otherwise the printer must have a name that the
// system still knows, so a printer since removed leads to the dialog.
bool PrinterReady(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        return !printer.outputFileName().isEmpty();
    }
    return !printer.printerName().isEmpty() &&
           !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

QWidget* Owner(const CView& view) {
    QWidget* main = AfxGetMainWnd();
    return main != nullptr ? main : view.GetWindow();
}

}  // namespace

CPrintInfo::CPrintInfo() : m_pPrinter(std::make_unique<QPrinter>()) {}

// Defined here because the header only declares QPrinter, and unique_ptr needs the complete type
// to delete it.
CPrintInfo::~CPrintInfo() = default;

CView::CView() = default;

CView::~CView() {
    // If the parent widget has already deleted the window, the QPointer is null and this does
    // nothing. Otherwise the window must go now, since it refers back to this view.
    delete window.data();
}

bool CView::PreCreateWindow(CREATESTRUCT& cs) {
    return (void)cs, true;
}

bool CView::Create(const CREATESTRUCT& cs, QWidget* parent) {
    auto* widget = new ViewWindow(*this, parent);
    widget->setAccessibleName(ToQt(cs.name));
    SetWindow(widget);
    return true;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0);
}

void CView::OnUpdate(CView* sender, long hint) {
    (void)sender;
    (void)hint;
    if (window) {
        window->update();
    }
}

bool CView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    (void)pDC;
    (void)pInfo;
}

void CView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
    (void)pDC;
    (void)pInfo;
}

void CView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    // Without a known last page the run stops after the first.
    if (pDC != nullptr && pDC->IsPrinting() && pInfo != nullptr &&
        pInfo->m_nMaxPage == CPrintInfo::kUnknownMaxPage) {
        // Page 1 sets this to true and page 2 to false, which ends the loop in PrintPages. A view
        // that sets m_nMaxPage, say to 3, is left alone here and runs to that page.
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
    }
}

void CView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    (void)pInfo;
    OnDraw(pDC);
}

bool CView::DoPreparePrinting(CPrintInfo* pInfo) {
    QPrinter& printer = *pInfo->m_pPrinter;
    if (pInfo->m_bPreview) {
        return true;
    }
    // Printing directly needs a printer; without one the dialog lets the user pick a target.
    if (pInfo->m_bDirect && PrinterReady(printer)) {
        return true;
    }
    QPrintDialog dialog(&printer, Owner(*this));
    return dialog.exec() == QDialog::Accepted;
}

bool CView::PrintPages(CPrintInfo& info) {
    // The job carries the document's name into the printer queue and into a PDF's title,
    // unless the view named it itself while preparing.
    if (info.m_pPrinter->docName().isEmpty() && document != nullptr) {
        info.m_pPrinter->setDocName(ToQt(document->GetTitle()));
    }
    QPainter painter;
    // begin starts the print job, so the document name has to be set before it. On failure neither
    // OnBeginPrinting nor OnEndPrinting is called.
    if (!painter.begin(info.m_pPrinter.get())) {
        Services().MessageBox({"Der Druckauftrag konnte nicht gestartet werden.", AppName(),
                               MessageIcon::Error, MessageButtons::Ok, Owner(*this)});
        return false;
    }
    CDC dc(&painter, true);
    OnBeginPrinting(&dc, &info);
    for (info.m_nCurPage = info.m_nMinPage; info.m_nCurPage <= info.m_nMaxPage; ++info.m_nCurPage) {
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting) {
            break;
        }
        // The printer starts on a fresh page, so a new one is needed only between pages: pages 1
        // to 3 take two calls. Coming after the stop check, it leaves no blank sheet at the end.
        if (info.m_nCurPage != info.m_nMinPage) {
            info.m_pPrinter->newPage();
        }
        OnPrint(&dc, &info);
    }
    OnEndPrinting(&dc, &info);
    painter.end();
    return true;
}

void CView::RunPrint(bool direct) {
    CPrintInfo info;
    info.m_bDirect = direct;
    if (OnPreparePrinting(&info)) {
        PrintPages(info);
    }
}

void CView::OnFilePrint() {
    RunPrint(false);
}

void CView::OnFilePrintDirect() {
    RunPrint(true);
}

void CView::OnFilePrintPreview() {
    CPrintInfo info;
    info.m_bPreview = true;
    if (!OnPreparePrinting(&info)) {
        return;
    }
    QPrintPreviewDialog preview(info.m_pPrinter.get(), Owner(*this));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this, &info](QPrinter*) {
                         info.m_nCurPage = info.m_nMinPage;
                         // The dialog can ask for its pages repeatedly with the same info. A run
                         // that was stopped leaves this false and PrintPages does not reset it, so
                         // the next run could end before its first page.
                         info.m_bContinuePrinting = true;
                         PrintPages(info);
                     });
    preview.exec();
}

bool CView::OnNotify(NMHDR* pNMHDR, LRESULT* pResult) {
    (void)pNMHDR;
    (void)pResult;
    return false;
}

bool CView::OnCmdMsg(unsigned id) {
    static const CommandMapEntry<CView> kCommandMap[] = {
        {ID_FILE_PRINT, &CView::OnFilePrint},
        {ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect},
        {ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview},
    };
    if (DispatchCommand(*this, kCommandMap, id)) {
        return true;
    }
    return document != nullptr && document->OnCmdMsg(id);
}

CListView::CListView() = default;

CListView::~CListView() = default;

CListCtrl& CListView::GetListCtrl() const {
    // Valid only after Create has succeeded and while the control lives; otherwise list is null.
    return *list;
}

bool CListView::Create(const CREATESTRUCT& cs, QWidget* parent) {
    // Held by unique_ptr until Create succeeds, so a failed attempt leaves no control behind under
    // the parent.
    auto control = std::make_unique<CListCtrl>(parent);
    if (!control->Create(cs.style, parent)) {
        return false;
    }
    control->setAccessibleName(ToQt(cs.name));
    control->SetNotifyHandler([this](NMLISTVIEW& notification) {
        LRESULT result = 0;
        OnNotify(&notification.hdr, &result);
    });
    // From here the parent widget owns it, and the view's destructor ends it with the view.
    list = control.release();
    SetWindow(list);
    return true;
}

// The control paints itself on screen. The inherited OnPrint also ends here, so a derived list
// view that is to print its content must override OnPrint or this method.
void CListView::OnDraw(CDC* pDC) {
    (void)pDC;
}

}  // namespace platform
