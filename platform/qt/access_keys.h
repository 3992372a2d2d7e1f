#pragma once

#include <QChar>
#include <QString>

// Access keys in control and menu texts: "&Ja" marks J, "&&" stands for "&" itself.
namespace platform {

// The character after a single "&", or a null character.
QChar AccessKeyOf(const QString& text);
// The text as shown, without the marks.
QString WithoutAccessKeys(const QString& text);

}  // namespace platform
