#pragma once

#include <QTranslator>
#include <memory>

namespace platform {

// Qt's own German texts for the standard dialogs, installed on the application when they are
// there; the translator must live as long as it is installed.
std::unique_ptr<QTranslator> LoadQtTranslations();

}  // namespace platform
