#pragma once

#include <QChar>
#include <vector>

#include "platform/qt/dialog_controls.h"

// How a dialog's texts serve the controls beside them: as buddies that carry an access key,
// as the names screen readers give to edits, and as the targets of a typed access key.
namespace platform {

// Makes each label the buddy of the control after it where that control has no text of its
// own or the label's access key has to lead somewhere, then shows each label's text with or
// without its "&" marks accordingly. Runs once, after every control is built.
void LinkLabels(const std::vector<DialogControl>& controls);

// Gives each edit the label on its row, to its left, as buddy and accessible name. Runs again
// whenever controls are shown or hidden.
void NameEditsByLabels(const std::vector<DialogControl>& controls);

// The shown edits that are disabled, which Tab passes and a screen reader therefore never
// reaches, read out as "name: text" in the window's accessible description (the entry dialogs'
// proposed ID). Runs once the dialog is filled.
void DescribeDisabledFields(const std::vector<DialogControl>& controls, QWidget& window);

// A letter typed outside an edit: focuses (and selects) the buddy of the label it marks, or
// clicks the button it marks. False when no shown, enabled control takes it.
bool FollowAccessKey(const std::vector<DialogControl>& controls, QChar key);

}  // namespace platform
