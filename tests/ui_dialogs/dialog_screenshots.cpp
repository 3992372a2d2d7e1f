// Shows each order dialog with sample input and saves a picture of it:
//     dialog_screenshots <folder>
// Not a test: it writes files. Run it after layout changes and look at the pictures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>
#include <functional>

#include "model/order_status.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"
#include "ui/external_order_dlg.h"
#include "ui/internal_order_dlg.h"
#include "ui/order_info_dlg.h"
#include "ui/order_type_dlg.h"
#include "ui/resources/dialog_templates.h"
#include "ui/status_dlg.h"

namespace {

// Target folder. main sets it before the tests run.
QString g_folder;

// Shows the dialog, takes its picture from inside the modal loop and returns whether the file was
// written. The optional prepare step can change the window before the picture is taken.
bool Save(platform::CDialog& dlg, const QString& name,
          const std::function<void(QWidget*)>& prepare = {}) {
    bool saved = false;
    testsupport::ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        if (prepare) {
            prepare(window);
        }
        // Lets pending layout and paint events run first, so the picture shows the finished state.
        QApplication::processEvents();
        saved = window->grab().save(QDir(g_folder).filePath(name + ".png"));
        // Cancel closes the dialog without checking or copying back the sample input.
        dlg.EndDialog(platform::IDCANCEL);
    });
    dlg.DoModal();
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(name));
    return saved;
}

// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// One test for all dialogs. The EXPECT lines let the remaining pictures be taken when one fails,
// and a folder that could not be created shows up as failed saves.
TEST(DialogScreenshots, Save) {
    ASSERT_FALSE(g_folder.isEmpty());
    QDir().mkpath(g_folder);

    COrderTypeDlg type;
    EXPECT_TRUE(Save(type, "order_type"));

    // The input dialogs hold their fields as text, so "0815" further down keeps its leading zero.
    CInternalOrderDlg internal;
    internal.m_strId = "3";
    internal.m_strTitle = "Dachrinne erneuern";
    internal.m_strCostCentre = "4711";
    internal.m_strEffort = "12";
    internal.m_strEmployeeId = "1024";
    EXPECT_TRUE(Save(internal, "internal_order"));

    CExternalOrderDlg external;
    external.m_strId = "4";
    external.m_strTitle = "Heizung warten";
    external.m_strCostCentre = "0815";
    external.m_strEffort = "2";
    external.m_strCost = "1800";
    external.m_strCompany = "Wärme & Söhne GmbH";
    EXPECT_TRUE(Save(external, "external_order"));

    CStatusDlg status;
    status.m_status = StatusInProgress;
    EXPECT_TRUE(Save(status, "status"));

    // Shows the external order from above. Company and cost are filled in here, the employee id
    // only for the internal one.
    COrderInfoDlg infoExternal;
    infoExternal.m_id = 4;
    infoExternal.m_title = "Heizung warten";
    infoExternal.m_costCentre = "0815";
    infoExternal.m_effort = 2;
    infoExternal.m_company = "Wärme & Söhne GmbH";
    infoExternal.m_cost = 1800;
    infoExternal.m_statusText = COrderInfoDlg::StatusText(StatusAccepted);
    EXPECT_TRUE(Save(infoExternal, "order_info_external"));

    COrderInfoDlg infoInternal;
    infoInternal.m_id = 3;
    infoInternal.m_title = "Dachrinne erneuern";
    infoInternal.m_costCentre = "4711";
    infoInternal.m_effort = 12;
    infoInternal.m_employeeId = 1024;
    infoInternal.m_statusText = COrderInfoDlg::StatusText(StatusInProgress);
    EXPECT_TRUE(Save(infoInternal, "order_info_internal"));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

// Exit code 2 means wrong usage; otherwise the code comes from the test run and is not 0 when a
// picture failed.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Counted after InitGoogleTest, which removes its own options from the arguments, so --gtest_
    // options may be given along with the folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_screenshots <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    // The application must exist before the first dialog is created.
    testsupport::GuiApplication();
    return RUN_ALL_TESTS();
}
