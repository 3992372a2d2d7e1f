/*
 * Walks the candidate folders from most to least specific and returns the first that is a
 * directory at this moment; the home path at the end goes out unchecked.
 */
#include "platform/qt/file_dialog_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/core/qt_text.h"

namespace platform {

QString DialogStartFolder(const std::vector<std::string>& recentFiles) {
    for (const std::string& file : recentFiles) {
        const QFileInfo folder(QFileInfo(ToQt(file)).absolutePath());
        // A folder that is gone fails isDir, and the next entry gets its turn.
        if (!file.empty() && folder.isDir()) {
            return folder.absoluteFilePath();
        }
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

}  // namespace platform
