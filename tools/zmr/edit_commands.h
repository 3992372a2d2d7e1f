#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "tools/zmr/command_line.h"
#include "tools/zmr/output.h"

class CZelmoraDoc;

// The window's edits as commands: status, delete-done and add. Each opens the file as the window
// opens it, changes the table through the same code as the window's command and saves as Save
// does (the question when someone else changed the file since it was opened, the check that the
// next open takes every order back, the atomic replace). A refusal is one German line on errors,
// status 1, and nothing written; success is one German line on out.
namespace zmr {

int RunStatus(const Invocation& invocation, BufferedWriter& out, std::FILE* errors);
int RunDeleteDone(const Invocation& invocation, BufferedWriter& out, std::FILE* errors);
int RunAdd(const Invocation& invocation, BufferedWriter& out, std::FILE* errors);

// The change of one edit: true with the line that says what it did, or false after it has said
// on errors why not.
using DocumentEdit = std::function<bool(CZelmoraDoc& doc, std::string& done)>;

// Opens path (or, when missing and create is set, starts a new document), applies the edit and
// saves the document over path.
int EditDocument(const std::string& path, bool create, const DocumentEdit& edit,
                 BufferedWriter& out, std::FILE* errors);

}  // namespace zmr
