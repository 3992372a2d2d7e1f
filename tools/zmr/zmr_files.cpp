#include "tools/zmr/zmr_files.h"

#include <QBuffer>
#include <QFile>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "document/zelmora_doc.h"
#include "platform/core/services.h"
#include "platform/core/utf8_text.h"
#include "tools/zmr/terminal_text.h"

namespace zmr {

std::string QuotedFileName(const std::string& path) {
    if (IsStandardStream(path)) {
        return "„-“ (die Standardeingabe)";
    }
    return "„" + Visible(path, Layout::Escape) + "“";
}

std::optional<std::string> RefusedFileName(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (!platform::IsUtf8(file)) {
            return "Die Datei " + QuotedFileName(file) + " wird nicht verwendet. " +
                   platform::kNameNotUtf8;
        }
    }
    return std::nullopt;
}

bool OpenStandardInput(QFile& file, std::string& reason) {
#ifdef _WIN32
    // A document is bytes: no CR LF turned into LF, no end at the first Ctrl+Z.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
#ifdef _WIN32
    // By its descriptor: Qt's open of the C stream refuses a pipe there.
    if (!file.open(_fileno(stdin), QIODevice::ReadOnly)) {
#else
    if (!file.open(stdin, QIODevice::ReadOnly)) {
#endif
        reason = "Die Standardeingabe kann nicht gelesen werden.";
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadStandardInput(std::string& reason) {
    QFile in;
    if (!OpenStandardInput(in, reason)) {
        return std::nullopt;
    }
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        reason = "Die Standardeingabe kann nicht gelesen werden.";
        return std::nullopt;
    }
    return bytes;
}

bool OpenDocumentInput(CZelmoraDoc& doc, const std::string& path) {
    doc.SetNamesAsGiven(true);
    if (!IsStandardStream(path)) {
        return doc.OnOpenDocument(path);
    }
    const std::string failure =
        "Die Datei " + QuotedFileName(path) + " konnte nicht geöffnet werden.\n";
    std::string reason;
    auto bytes = ReadStandardInput(reason);
    if (!bytes) {
        platform::Services().MessageBox({failure + reason, platform::AppName(),
                                         platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                         nullptr});
        return false;
    }
    // As an opened file: nothing at all is an empty document; otherwise the records, read
    // through the same Serialize.
    if (bytes->isEmpty()) {
        return doc.OnNewDocument();
    }
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.DeleteContents();
    if (!doc.ReadFrom(buffer, reason)) {
        platform::Services().MessageBox({failure + reason, platform::AppName(),
                                         platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                         nullptr});
        return false;
    }
    doc.SetModifiedFlag(false);
    return true;
}

std::string RefusedSaveTarget(const std::string& path) {
    if (!IsStandardStream(path)) {
        return {};
    }
    // resave writes a file atomically beside its target; standard output is no such file.
    return "Die Datei „-“ (die Standardausgabe) konnte nicht gespeichert werden. Der Name "
           "bezeichnet keine gewöhnliche Datei; nur gewöhnliche Dateien werden überschrieben.";
}

}  // namespace zmr
