#pragma once

class QMessageBox;

namespace platform {

// A button's access key (J for "&Ja", with or without Alt) answers the box at once. Qt presses
// the button in an animated click first, which holds the answer back by a tenth of a second.
void AnswerAccessKeysAtOnce(QMessageBox& box);

}  // namespace platform
