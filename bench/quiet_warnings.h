#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace bench {

// The offscreen platform warns for every window that it cannot pass size hints on; in a
// benchmark that starts hundreds of windows the lines only hide the figures. Every other
// message goes where it went.
inline void QuietSizeHintWarnings() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.contains(QLatin1String("propagateSizeHints"))) {
                return;
            }
            if (previous != nullptr) {
                previous(type, context, message);
            } else {
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            }
        });
}

}  // namespace bench
