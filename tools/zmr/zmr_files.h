#pragma once

#include <QByteArray>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class CZelmoraDoc;
class QFile;

// How zmr names, reads and opens the files it is given. "-" stands for standard input wherever
// a file is only read; every message names a file as it was given.
namespace zmr {

inline bool IsStandardStream(const std::string& path) {
    return path == "-";
}

// „path“ for a message, control characters and bytes that are not UTF-8 as visible escapes;
// "-" as „-“ (die Standardeingabe).
std::string QuotedFileName(const std::string& path);

// The first file name that is not UTF-8, with the German line that refuses it; nothing when
// every name is UTF-8.
std::optional<std::string> RefusedFileName(const std::vector<std::string>& files);

// Standard input as a file to read from (in binary mode); false with a German reason.
bool OpenStandardInput(QFile& file, std::string& reason);

// All of standard input; nothing, with a German reason, when it cannot be read. As Qt read it,
// without a copy: a document from a pipe is held once, not three times.
std::optional<QByteArray> ReadStandardInput(std::string& reason);

// Opens a document for reading as the window opens a file, or from standard input for "-";
// a failure has been reported on the services' stream. The document names files as given.
bool OpenDocumentInput(CZelmoraDoc& doc, const std::string& path);

// Before a save: the line that refuses a target that is no regular file where the document's
// own save would not say so plainly ("-", standard output); empty otherwise.
std::string RefusedSaveTarget(const std::string& path);

}  // namespace zmr
