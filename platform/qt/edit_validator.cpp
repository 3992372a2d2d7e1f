/*
 * Keeps text that Windows-1252 cannot hold out of a line edit, and tells the user what was left
 * out. The event filter catches typing, input methods, pasting, the context menu and drops before
 * the edit sees them, and puts in the representable part itself. Text that is already acceptable
 * goes on to the edit's own handling. validate applies the same rule to whatever text the edit
 * hands it as its validator. Both ways end in Report, which needs the edit as this object's
 * parent.
 */
#include "platform/qt/edit_validator.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPoint>
#include <QStringList>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

#include "platform/core/cp1252.h"
#include "platform/qt/visible_text.h"

namespace platform {

namespace {

// The character at text[i] (a surrogate pair counts as one), with its length in UTF-16 units.
char32_t CharAt(const QString& text, qsizetype i, qsizetype& length) {
    const QChar first = text.at(i);
    if (first.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(first, text.at(i + 1));
    }
    // A surrogate without its partner counts as one character with its own code value, so the
    // loops over a text still advance.
    length = 1;
    return first.unicode();
}

// The characters of text that Windows-1252 holds; the others go to dropped.
QString Kept(const QString& text, QString& dropped) {
    QString kept;
    for (qsizetype i = 0; i < text.size();) {
        // Whole characters move to one side or the other, so a surrogate pair is never split. "5 €
        // Ж" keeps "5 € " and drops "Ж".
        qsizetype length = 1;
        (IsCp1252Representable(CharAt(text, i, length)) ? kept : dropped) += text.mid(i, length);
        i += length;
    }
    return kept;
}

// Moving the cursor away and back ends the edit's current undo step, as its own paste does
// before and after: so one Ctrl+Z takes back the paste alone. The selection stays.
void CloseUndoStep(QLineEdit& edit) {
    const int at = edit.cursorPosition();
    const int start = edit.selectionStart();
    const int length = static_cast<int>(edit.selectedText().size());
    // At position 0 the only way to move is forward. In an empty edit that would be past the end,
    // so the cursor stays put.
    const int away = at > 0 ? at - 1 : at + 1;
    if (away <= edit.text().size() && away != at) {
        edit.setCursorPosition(away);
        edit.setCursorPosition(at);
    }
    // Moving the cursor cleared the selection, which the paste still has to replace.
    if (start >= 0 && length > 0) {
        edit.setSelection(start, length);
    }
}

}  // namespace

bool TypesText(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    // The comparison is exact: Ctrl+Alt, which is how AltGr can arrive, still counts as typing, so
    // characters such as "@" or "€" get through.
    return modifiers != Qt::ControlModifier &&
           modifiers != (Qt::ControlModifier | Qt::ShiftModifier);
}

bool EditValidator::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // An edit that accepts no input has nothing to filter and keeps its normal behaviour.
    if (edit == nullptr || edit->isReadOnly() || !edit->isEnabled()) {
        return QValidator::eventFilter(watched, event);
    }
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (IsAcceptable(input->commitString())) {
            return QValidator::eventFilter(watched, event);
        }
        QString dropped;
        // The commit string is replaced while the preedit text, its attributes and the replacement
        // range carry over, so the composition goes on undisturbed.
        QInputMethodEvent kept(input->preeditString(), input->attributes());
        kept.setCommitString(Kept(input->commitString(), dropped), input->replacementStart(),
                             input->replacementLength());
        // The new event passes through this filter again, but its commit string is now acceptable,
        // so it goes straight on to the edit.
        QCoreApplication::sendEvent(edit, &kept);
        Report(dropped);
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return OtherWayIn(*edit, event) || QValidator::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool paste = key->matches(QKeySequence::Paste);
    const bool typed = TypesText(*key);
    // Ctrl combinations other than paste, such as Ctrl+A, go on to the edit. Keys without text,
    // such as the arrows, pass the next test because an empty text is acceptable.
    if (!paste && !typed) {
        return QValidator::eventFilter(watched, event);
    }
    const QString text = paste ? QApplication::clipboard()->text() : key->text();
    if (IsAcceptable(text)) {
        return QValidator::eventFilter(watched, event);
    }
    InsertKept(*edit, text, paste);
    return true;
}

// Returns true when the event has been dealt with here and must not reach the edit; false leaves
// it to the edit's own handling.
bool EditValidator::OtherWayIn(QLineEdit& edit, QEvent* event) {
    QClipboard* clipboard = QApplication::clipboard();
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            // The middle button pastes the selection where it is released (X11).
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton || !clipboard->supportsSelection()) {
                return false;
            }
            const QString text = clipboard->text(QClipboard::Selection);
            if (IsAcceptable(text)) {
                return false;
            }
            // insert replaces a selection, but a middle click adds text at the pointer, so the
            // selection is cleared first.
            edit.deselect();
            edit.setCursorPosition(edit.cursorPositionAt(mouse->position().toPoint()));
            InsertKept(edit, text, true);
            return true;
        }
        case QEvent::ContextMenu: {
            // The edit's own menu, whose "Einfügen" pastes what can be kept.
            QMenu* menu = edit.createStandardContextMenu();
            for (QAction* action : menu->actions()) {
                // The paste item is the one tied to the edit's paste(); Qt ties it by name.
                const bool isPaste =
                    QObject::disconnect(action, SIGNAL(triggered()), &edit, SLOT(paste())) ||
                    QObject::disconnect(action, &QAction::triggered, &edit, &QLineEdit::paste);
                if (!isPaste) {
                    continue;
                }
                QObject::connect(action, &QAction::triggered, &edit, [this, &edit] {
                    // The clipboard is read when the item is chosen, as it may have changed while
                    // the menu was open.
                    const QString text = QApplication::clipboard()->text();
                    if (IsAcceptable(text)) {
                        edit.paste();
                    } else {
                        InsertKept(edit, text, true);
                    }
                });
            }
            // popup returns at once, so the menu has to outlive this function and delete itself
            // when closed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            if (data == nullptr || !data->hasText() || IsAcceptable(data->text())) {
                return false;
            }
            QString dropped;
            // The original data is read-only, so a second drop carries the kept text. It can live
            // on the stack because sendEvent returns only after the edit has handled it.
            QMimeData kept;
            kept.setText(Kept(data->text(), dropped));
            QDropEvent copy(drop->position(), drop->possibleActions(), &kept, drop->buttons(),
                            drop->modifiers());
            copy.setDropAction(drop->dropAction());
            QCoreApplication::sendEvent(&edit, &copy);
            // The drag source looks at the original event, so the edit's decision is copied back
            // to it.
            drop->setDropAction(copy.dropAction());
            drop->setAccepted(copy.isAccepted());
            Report(dropped);
            return true;
        }
        default:
            return false;
    }
}

void EditValidator::InsertKept(QLineEdit& edit, const QString& text, bool asPaste) const {
    QString dropped;
    const QString kept = Kept(text, dropped);
    if (asPaste) {
        CloseUndoStep(edit);
    }
    // With nothing kept, an insert still deletes the selection, as pasting over it would. Without
    // a selection there is nothing to do.
    if (!kept.isEmpty() || edit.hasSelectedText()) {
        edit.insert(kept);
    }
    if (asPaste) {
        CloseUndoStep(edit);
    }
    Report(dropped);
}

// Repairs the text instead of refusing it, so the result is Acceptable on both paths.
QValidator::State EditValidator::validate(QString& input, int& pos) const {
    if (IsAcceptable(input)) {
        return Acceptable;
    }
    QString kept;
    QString dropped;
    kept.reserve(input.size());
    // Counted apart from pos, which must keep its original value for the comparisons with i.
    int cursor = pos;
    for (qsizetype i = 0; i < input.size();) {
        qsizetype length = 1;
        const char32_t c = CharAt(input, i, length);
        if (IsCp1252Representable(c)) {
            kept += input.mid(i, length);
        } else {
            dropped += input.mid(i, length);
            if (i < pos) {
                // Only the dropped units before the cursor count. In "aЖb" with pos 2, the cursor
                // moves to 1; with pos in the middle of a dropped surrogate pair, one unit is
                // subtracted rather than two.
                cursor -= static_cast<int>(std::min<qsizetype>(length, pos - i));
            }
        }
        i += length;
    }
    input = kept;
    pos = cursor;
    Report(dropped);
    return Acceptable;
}

bool EditValidator::IsAcceptable(const QString& text) {
    for (const char32_t codePoint : text.toUcs4()) {
        if (!IsCp1252Representable(codePoint)) {
            return false;
        }
    }
    return true;
}

QString EditValidator::DroppedMessage(const QString& dropped) {
    QStringList names;
    for (const char32_t c : dropped.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // A character that cannot be printed is shown in escaped form, since the message would
        // otherwise name something invisible. Repeats are listed once, in order of first
        // appearance.
        const QString shown = QChar::isPrint(c) ? VisibleText(one) : EscapedCharacter(c);
        if (!names.contains(shown)) {
            names << shown;
        }
    }
    return QStringLiteral(
               "Diese Zeichen können nicht gespeichert werden und wurden weggelassen: ") +
           names.join(QLatin1Char(' '));
}

void EditValidator::Report(const QString& dropped) const {
    // The tip needs a widget to stand under; without a parent widget the characters are dropped
    // silently.
    auto* edit = qobject_cast<QWidget*>(parent());
    if (edit == nullptr) {
        return;
    }
    QApplication::beep();
    // A tip, not a box: typing goes on, and the next key or a moment takes it away.
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), DroppedMessage(dropped), edit);
}

}  // namespace platform
