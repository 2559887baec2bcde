#pragma once

#include <QString>

// The looks of the confirming (green) and cancelling (orange) buttons, shared
// by the editor's own questions and every dialog.
extern const QString BUTTON_OK_STYLE;
extern const QString BUTTON_CANCEL_STYLE;
// The same looks without a separate pressed colour (question boxes, seam margin dialog).
extern const QString OK_STYLE_PLAIN;
extern const QString CANCEL_STYLE_PLAIN;
