#include "editor/button_looks.h"

namespace {

QString button_style(const QString &background, const QString &hover, const QString &pressed = QString())
{
    QString style = QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: 700; border: none;"
                                   " border-radius: 6px; padding: 7px 18px; min-width: 78px; }"
                                   " QPushButton:hover { background-color: %2; }")
                        .arg(background, hover);
    if (!pressed.isEmpty())
        style += QStringLiteral(" QPushButton:pressed { background-color: %1; }").arg(pressed);
    return style;
}

} // namespace

const QString BUTTON_OK_STYLE = button_style(QStringLiteral("#198754"), QStringLiteral("#157347"), QStringLiteral("#146c43"));
const QString BUTTON_CANCEL_STYLE = button_style(QStringLiteral("#ff7a00"), QStringLiteral("#e86f00"), QStringLiteral("#cc6200"));

const QString OK_STYLE_PLAIN = button_style(QStringLiteral("#198754"), QStringLiteral("#157347"));
const QString CANCEL_STYLE_PLAIN = button_style(QStringLiteral("#ff7a00"), QStringLiteral("#e86f00"));
