/*
 * Starts the program for the order command tests, feeds it real keys and clicks, and reads the
 * list and table back. Tests write a document with WriteDocument, pass its path to Start, and
 * queue dialog steps in a ModalAnswerer before the input that opens the dialogs. The functions
 * outside the class build such steps or look up the edits of an open dialog.
 */
#include "tests/ui_commands/order_commands_fixture.h"

#include <QAbstractItemModel>
#include <QSettings>
#include <QTest>

using testsupport::ModalAnswerer;
using testsupport::PressKey;
using testsupport::TypeText;

namespace ordercommands {

// Settings left by an earlier test would otherwise influence the next start.
void OrderCommandsTest::SetUp() {
    testsupport::AppSettings()->clear();
}

void OrderCommandsTest::Start(const std::string& path) {
    AppTest::Start(path.empty() ? std::vector<std::string>{} : std::vector{path});
}

// Uses a document of its own, apart from the running program. The file lies in the fixture's
// temporary folder and lasts only as long as the test.
std::string OrderCommandsTest::WriteDocument(const char* name,
                                             const std::function<void(COrderTable&)>& setup) {
    CZelmoraDoc source;
    setup(source.m_orderTable);
    const std::string path = folder.filePath(name).toStdString();
    EXPECT_TRUE(source.OnSaveDocument(path));
    return path;
}

std::vector<std::string> OrderCommandsTest::Column(int column) const {
    std::vector<std::string> cells;
    for (int row = 0; row < List().GetItemCount(); ++row) {
        cells.push_back(List().GetItemText(row, column));
    }
    return cells;
}

std::vector<std::string> OrderCommandsTest::Row(int row) const {
    std::vector<std::string> cells;
    for (int column = 0; column < List().GetColumnCount(); ++column) {
        cells.push_back(List().GetItemText(row, column));
    }
    return cells;
}

std::int32_t OrderCommandsTest::StatusOf(std::int32_t id) const {
    // A value that differs from the -1 seen for a missing order, so a GetStatus that writes
    // nothing shows up.
    std::int32_t status = -2;
    Doc()->m_orderTable.GetStatus(id, status);
    return status;
}

void OrderCommandsTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // A closed dialog hands the activation back to the window, as a window manager would.
    frame->activateWindow();
    // A failure leaves only this function: no key is sent and the test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, key, modifiers);
}

void OrderCommandsTest::ClickRow(int row, Qt::MouseButton button) {
    // The rectangle is in viewport coordinates, so the click goes to the viewport; the row has to
    // be scrolled into view.
    const QRect cell = List().visualRect(List().model()->index(row, 1));
    QTest::mouseClick(List().viewport(), button, Qt::NoModifier, cell.center());
}

void OrderCommandsTest::DoubleClickRow(int row) {
    const QRect cell = List().visualRect(List().model()->index(row, 1));
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

QPoint OrderCommandsTest::BelowTheRows() const {
    // Five pixels above the lower edge, which is empty only while the rows do not fill the list.
    return {20, List().viewport()->height() - 5};
}

// Leaves two more records in services.messages and marks the document as modified, even if no
// order was done.
void OrderCommandsTest::RefillByDeletingDone() {
    ModalAnswerer answer;
    answer.Then(testsupport::ClickButtonAction("Ja"), testsupport::HasTitle("Sicher?"))
        .Then(testsupport::PressKeyAction(Qt::Key_Return), testsupport::HasTitle("Erledigt..."));
    Press(Qt::Key_D);
    EXPECT_TRUE(answer.Done());
}

QLineEdit* Edit(QWidget* dialog, int controlId) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(controlId));
}

std::string EditText(QWidget* dialog, int controlId) {
    QLineEdit* edit = Edit(dialog, controlId);
    return edit != nullptr ? edit->text().toStdString() : "<no edit>";
}

ModalAnswerer::Action ChooseInternal() {
    // Enter accepts the choice preselected in the type dialog, the internal order; the external
    // one is one Down further.
    return [](QWidget* window) { PressKey(window, Qt::Key_Return); };
}

ModalAnswerer::Action ChooseExternal() {
    return [](QWidget* window) {
        PressKey(window, Qt::Key_Down);
        PressKey(window, Qt::Key_Return);
    };
}

namespace {

// The focus starts in Titel; Tab walks the remaining edits in their order.
void TypeFields(QWidget* window, const std::vector<QString>& texts) {
    bool first = true;
    for (const QString& text : texts) {
        if (!first) {
            PressKey(window, Qt::Key_Tab);
        }
        first = false;
        TypeText(window, text);
    }
    PressKey(window, Qt::Key_Return);
}

}  // namespace

ModalAnswerer::Action FillInternal(const QString& title, const QString& costCentre,
                                   const QString& effort, const QString& employee) {
    // Copies the texts, because the step runs after the caller's arguments are gone.
    return [=](QWidget* window) { TypeFields(window, {title, costCentre, effort, employee}); };
}

ModalAnswerer::Action FillExternal(const QString& title, const QString& costCentre,
                                   const QString& effort, const QString& cost,
                                   const QString& company) {
    return [=](QWidget* window) { TypeFields(window, {title, costCentre, effort, cost, company}); };
}

void QueueNewInternal(ModalAnswerer& answer, const QString& title, const QString& effort,
                      const QString& employee) {
    answer.Then(ChooseInternal(), testsupport::HasTitle(QString::fromUtf8("Auftragstyp wählen...")))
        .Then(FillInternal(title, "K1", effort, employee),
              testsupport::HasTitle("Internen Auftrag eingeben..."));
}

void QueueNewExternal(ModalAnswerer& answer, const QString& effort, const QString& cost) {
    answer.Then(ChooseExternal(), testsupport::HasTitle(QString::fromUtf8("Auftragstyp wählen...")))
        .Then(FillExternal("Extern", "K2", effort, cost, "Firma"),
              testsupport::HasTitle("Externen Auftrag eingeben..."));
}

}  // namespace ordercommands
