/*
 * Loads the qtbase_de catalogue from Qt's translations folder and installs it on the application;
 * if loading fails, nothing is installed and null is returned.
 */
#include "platform/qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace platform {

std::unique_ptr<QTranslator> LoadQtTranslations() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace platform
