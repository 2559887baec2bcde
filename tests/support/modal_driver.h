#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

// Driving modal dialogs for real from a test.
//
// Arm the driver, then run the code that opens the dialog (exec() or a flow
// that calls it). The driver polls from the event loop with a short timer;
// as soon as QApplication::activeModalWidget() is non-null it calls `act`
// once with that widget. `act` fills the dialog in and must close it (click
// its OK or Cancel button, or call accept()/reject()), otherwise exec() never
// returns. Arm one driver per dialog; for a dialog opened from another
// dialog's `act`, arm the next driver inside that `act` before clicking.
//
// When no modal widget appears within `timeout_ms`, the driver gives up
// silently and `act` is never called; check the result of the flow.
void when_modal_appears(std::function<void(QWidget *)> act, int timeout_ms = 5000);

// Like when_modal_appears, but passes over modal widgets that `wanted`
// refuses (a progress dialog still open, say) and acts on the first one it
// takes.
void when_modal_appears_matching(std::function<bool(QWidget *)> wanted, std::function<void(QWidget *)> act,
                                 int timeout_ms = 5000);

// The first button under `root` (the root included) whose text is `text`,
// mnemonic ampersands ignored; nullptr when there is none.
QAbstractButton *find_button(QWidget *root, const QString &text);

// Clicks the button found by find_button; returns false when there is none.
bool click_button(QWidget *root, const QString &text);

// Answers the modal dialogs that the next flow opens, one step per dialog, in
// order; each step must close its dialog.
void answer_modals(QList<std::function<void(QWidget *)>> steps);
