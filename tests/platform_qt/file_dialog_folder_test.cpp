// Where the open and save dialogs start: the last folder used, else the user's documents, never
// the working folder (on Windows the install folder when started from the Start menu).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/qt/file_dialog_folder.h"
#include "platform/qt/qt_services.h"
#include "tests/support/gui_application.h"

namespace {

using platform::DialogStartFolder;

// The expected fallback: the documents folder, or the home folder where the system names a
// documents folder that does not exist. Without that second step the tests would depend on how the
// machine is set up.
QString Documents() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

TEST(DialogStartFolder, LastFolderThatStillExistsElseDocuments) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Ablage"));
    // Neither file is created; only the folder "Ablage" exists. The folder alone therefore decides
    // whether an entry counts.
    const std::string gone = dir.filePath("weg/alt.zmr").toStdString();
    const std::string kept = dir.filePath("Ablage/neu.zmr").toStdString();
    EXPECT_EQ(DialogStartFolder({kept, gone}), dir.filePath("Ablage"));
    // An entry whose folder is gone is passed over and the search goes on to the next one.
    EXPECT_EQ(DialogStartFolder({gone, kept}), dir.filePath("Ablage"));
    EXPECT_EQ(DialogStartFolder({gone}), Documents());
    EXPECT_EQ(DialogStartFolder({}), Documents());
}

#ifdef _WIN32
TEST(DialogStartFolder, WindowsDialogsLeaveTheWorkingFolder) {
    testsupport::GuiApplication();
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    const QString before = QDir::currentPath();
    // Makes the working folder differ from the documents folder, so that a dialog falling back to
    // it is noticed.
    ASSERT_TRUE(QDir::setCurrent(install.path()));
    for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        SCOPED_TRACE(mode);
        platform::FileDialogRequest request;
        request.initialName = mode == QFileDialog::AcceptSave ? "Unbenannt" : "";
        QFileDialog dialog;
        platform::PrepareFileDialog(dialog, request, mode);
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(Documents()).absolutePath());
        EXPECT_NE(dialog.directory().absolutePath(), QDir(install.path()).absolutePath());
    }
    // A document with a name opens Save As in its own folder, while that is there.
    platform::FileDialogRequest named;
    named.initialName = QDir(install.path()).filePath("Projekt/a.zmr").toStdString();
    {
        // "Projekt" does not exist yet, so the dialog must fall back to the documents. The same
        // request is repeated with a new dialog once the folder is there, so no state carries over
        // from this one.
        QFileDialog dialog;
        platform::PrepareFileDialog(dialog, named, QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(Documents()).absolutePath());
    }
    ASSERT_TRUE(QDir(install.path()).mkdir("Projekt"));
    QFileDialog dialog;
    platform::PrepareFileDialog(dialog, named, QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(),
              QDir(install.path()).filePath("Projekt").toStdString());
    // The working folder belongs to the whole process, so later tests would inherit it. Windows
    // also refuses to delete a folder that is some process's working folder, and install is
    // removed when this test returns.
    QDir::setCurrent(before);
}
#endif

}  // namespace
