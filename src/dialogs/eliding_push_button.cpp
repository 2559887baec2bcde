#include "dialogs/eliding_push_button.h"

#include "dialogs/long_text_display.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

ElidingPushButton::ElidingPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

QSize ElidingPushButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    hint.setWidth(std::min(hint.width(), MAX_HINT_WIDTH));
    return hint;
}

QSize ElidingPushButton::minimumSizeHint() const
{
    // Room for a character and the ellipsis inside the button's padding.
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize content(fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")), fontMetrics().height());
    QSize hint = style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
    hint.setHeight(std::max(hint.height(), QPushButton::minimumSizeHint().height()));
    return hint.expandedTo(minimumSize());
}

int ElidingPushButton::_text_width_available() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
}

QString ElidingPushButton::shown_text() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, _text_width_available());
}

void ElidingPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // A size is shown as typed: "&" is a character here, not a mnemonic mark.
    option.text = shown_text().replace(QLatin1Char('&'), QStringLiteral("&&"));
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidingPushButton::_refresh_tooltip()
{
    setToolTip(shown_text() == text() ? QString() : long_text_display::tooltip_lines(text()));
}

void ElidingPushButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    _refresh_tooltip();
}

void ElidingPushButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        _refresh_tooltip();
}
