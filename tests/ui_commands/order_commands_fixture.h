#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/zelmora_app.h"
#include "document/zelmora_doc.h"
#include "platform/core/services.h"
#include "platform/qt/qt_services.h"
#include "tests/support/app_test.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"
#include "ui/zelmora_view.h"

namespace ordercommands {

// The real Qt message boxes, so a test answers them with keys and clicks, and a record of
// what was asked of each one.
class RecordingQtServices : public platform::QtServices {
  public:
    int MessageBox(const platform::MessageBoxRequest& request) override {
        messages.push_back(request);
        return QtServices::MessageBox(request);
    }
    std::vector<platform::MessageBoxRequest> messages;
};

// The real application and main window, its commands reached by real keys and clicks.
class OrderCommandsTest : public testsupport::AppTest {
  protected:
    void SetUp() override;

    // Starts the program, with the document of that file when one is given.
    void Start(const std::string& path = {});
    // Writes a document that setup filled and returns its path.
    std::string WriteDocument(const char* name, const std::function<void(COrderTable&)>& setup);

    std::vector<std::string> Column(int column) const;
    std::vector<std::string> Row(int row) const;
    std::int32_t StatusOf(std::int32_t id) const;

    // Real input: the accelerator on the window, clicks in the list.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier);
    void ClickRow(int row, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClickRow(int row);
    QPoint BelowTheRows() const;
    // Ctrl+D answered Yes, then the closing box: the user's way to a full refill of the list.
    void RefillByDeletingDone();

    RecordingQtServices services;
    platform::ScopedServices installed{services};
    QTemporaryDir folder;
};

// The edit of a dialog control, by its number.
QLineEdit* Edit(QWidget* dialog, int controlId);
std::string EditText(QWidget* dialog, int controlId);

// Steps for the answerer: the type dialog, the entry dialogs filled field by field in tab
// order and confirmed with Enter.
testsupport::ModalAnswerer::Action ChooseInternal();
testsupport::ModalAnswerer::Action ChooseExternal();
testsupport::ModalAnswerer::Action FillInternal(const QString& title, const QString& costCentre,
                                                const QString& effort, const QString& employee);
testsupport::ModalAnswerer::Action FillExternal(const QString& title, const QString& costCentre,
                                                const QString& effort, const QString& cost,
                                                const QString& company);

// Queues the steps of one new order through the type dialog and the entry dialog.
void QueueNewInternal(testsupport::ModalAnswerer& answer, const QString& title,
                      const QString& effort = "3", const QString& employee = "42");
void QueueNewExternal(testsupport::ModalAnswerer& answer, const QString& effort,
                      const QString& cost);

}  // namespace ordercommands
