#pragma once

#include <QObject>

namespace platform {

// Installed on a digits-only edit: refuses typed characters other than 0 to 9. Text can still
// arrive by pasting or dropping; whoever reads the edit copes with any text.
class DigitsOnlyFilter : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform
