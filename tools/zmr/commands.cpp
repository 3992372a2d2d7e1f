#include "tools/zmr/commands.h"

#include "document/zelmora_doc.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/zmr_services.h"

namespace zmr {

namespace {

int Finish(BufferedWriter& out, std::FILE* errors) {
    if (!out.Flush()) {
        std::fputs("Die Ausgabe konnte nicht geschrieben werden.\n", errors);
        return kExitFileError;
    }
    return kExitOk;
}

}  // namespace

int Run(const Invocation& invocation, BufferedWriter& out, std::FILE* errors) {
    if (invocation.command == Invocation::Command::Help) {
        out << kUsage;
        return Finish(out, errors);
    }
    ZmrServices services(errors);
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    services.NameRefusalsOf(doc);
    // Opens as the window does; a failure has been reported through the services already.
    if (!doc.OnOpenDocument(invocation.files[0])) {
        return kExitFileError;
    }
    switch (invocation.command) {
        case Invocation::Command::Show:
            if (invocation.json) {
                WriteJson(doc.m_orderTable, services.BudgetMessages(), doc.LoadRefusals(), out);
            } else {
                WriteTable(doc.m_orderTable, out);
            }
            return Finish(out, errors);
        case Invocation::Command::Export:
            WriteCsv(doc.m_orderTable, invocation.delimiter, out);
            return Finish(out, errors);
        case Invocation::Command::Resave:
            // Save As: written atomically, reported through the services on failure.
            return doc.DoSave(invocation.files[1]) ? kExitOk : kExitFileError;
        case Invocation::Command::Help:
            break;
    }
    return kExitOk;
}

}  // namespace zmr
