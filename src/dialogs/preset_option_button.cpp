#include "dialogs/preset_option_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Room between the button's edge and its text: the card look's padding
// (12 px by 14 px) and its widest border (2 px when chosen).
constexpr int PAD_X = 16;
constexpr int PAD_Y = 14;
// The focus frame, drawn inside the border so that it shows on a chosen card too.
const QColor FOCUS_COLOR(0x11, 0x18, 0x27);

QString doubled_ampersands(const QString &text)
{
    QString shown = text;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

PresetOptionButton::PresetOptionButton(const QString &text, int min_height, QWidget *parent)
    : QPushButton(doubled_ampersands(text), parent), _shown_text(text)
{
    setCheckable(true);
    setMinimumHeight(min_height);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PresetOptionButton::_text_width(int button_width) const { return std::max(1, button_width - 2 * PAD_X); }

bool PresetOptionButton::_lay_out(QTextLayout &layout, qreal width) const
{
    QString text = _shown_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    bool left_over = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (layout.lineCount() > MAX_SHOWN_LINES) {
            left_over = true;
            // An invalid line ends the layout; this one is not drawn.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return left_over;
}

int PresetOptionButton::shown_line_count() const
{
    QTextLayout layout;
    _lay_out(layout, _text_width(width()));
    return std::min(layout.lineCount(), MAX_SHOWN_LINES);
}

int PresetOptionButton::heightForWidth(int width) const
{
    QTextLayout layout;
    _lay_out(layout, _text_width(width));
    const int lines = std::min(layout.lineCount(), MAX_SHOWN_LINES);
    qreal text_height = 0;
    for (int i = 0; i < lines; ++i)
        text_height += layout.lineAt(i).height();
    return std::max(minimumHeight(), int(std::ceil(text_height)) + 2 * PAD_Y);
}

QSize PresetOptionButton::sizeHint() const
{
    // A modest width: the layout gives the card the dialog's width anyway,
    // and a long text must not ask for more.
    const int width = 240;
    return QSize(width, heightForWidth(width));
}

QSize PresetOptionButton::minimumSizeHint() const { return QSize(120, minimumHeight()); }

void PresetOptionButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    // The focus frame is drawn below, around the whole card.
    option.state &= ~QStyle::State_HasFocus;
    // The look's frame and background; the text is drawn below, wrapped.
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area = rect().adjusted(PAD_X, PAD_Y, -PAD_X, -PAD_Y);
    QTextLayout layout;
    const bool left_over = _lay_out(layout, area.width());
    const int lines = std::min(layout.lineCount(), MAX_SHOWN_LINES);
    qreal text_height = 0;
    for (int i = 0; i < lines; ++i)
        text_height += layout.lineAt(i).height();
    const QPointF origin(area.left(), area.top() + std::max(0.0, (area.height() - text_height) / 2));

    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setClipRect(rect().adjusted(2, 2, -2, -2));
    const int full_lines = left_over ? lines - 1 : lines;
    for (int i = 0; i < full_lines; ++i)
        layout.lineAt(i).draw(&painter, origin);
    if (left_over && lines > 0) {
        // The last shown line carries on with "…": the text is longer than the card shows.
        const QTextLine last = layout.lineAt(lines - 1);
        QString rest = _shown_text.mid(last.textStart()).left(400);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QFontMetricsF metrics(font());
        const QString elided = metrics.elidedText(rest + QStringLiteral("…"), Qt::ElideRight, area.width());
        const QRectF line_box(area.left(), origin.y() + last.y(), area.width(), last.height());
        painter.setFont(font());
        painter.drawText(line_box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    }
    painter.setClipping(false);

    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(FOCUS_COLOR, 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 8, 8);
    }
}
