#include "dialogs/dialog_style.h"

#include "rules/text_rules.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QStringList split_lines(const QString &text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalised.split(QLatin1Char('\n'));
}

QString escaped(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

// A word longer than this gets a break opportunity every WORD_PIECE characters.
constexpr int LONG_WORD = 24;
constexpr int WORD_PIECE = 16;
const QChar ZERO_WIDTH_SPACE(0x200B);

QString breakable_word(const QString &word)
{
    if (word.size() <= LONG_WORD)
        return word;
    QString pieces;
    qsizetype start = 0;
    while (start < word.size()) {
        qsizetype length = std::min<qsizetype>(WORD_PIECE, word.size() - start);
        // A character of two UTF-16 units stays whole.
        if (start + length < word.size() && word.at(start + length).isLowSurrogate())
            ++length;
        if (!pieces.isEmpty())
            pieces += ZERO_WIDTH_SPACE;
        pieces += word.mid(start, length);
        start += length;
    }
    return pieces;
}

bool is_word_gap(QChar c) { return c.isSpace(); }

QString wrapping_line(const QString &line)
{
    QString html;
    qsizetype at = 0;
    while (at < line.size()) {
        qsizetype end = at;
        if (line.at(at) == QLatin1Char(' ')) {
            while (end < line.size() && line.at(end) == QLatin1Char(' '))
                ++end;
            const qsizetype run = end - at;
            // Between words the run's last space is an ordinary one, where the
            // line may break; at the start and the end of a line every space keeps its width.
            const bool between_words = at > 0 && end < line.size();
            for (qsizetype i = 0; i < run; ++i)
                html += between_words && i == run - 1 ? QStringLiteral(" ") : QStringLiteral("&nbsp;");
        } else {
            while (end < line.size() && line.at(end) != QLatin1Char(' '))
                ++end;
            html += escaped(breakable_word(line.mid(at, end - at)));
        }
        at = end;
    }
    return html;
}

} // namespace

void dialog_style::_style_ok_cancel_buttons(QPushButton *ok_button, QPushButton *cancel_button)
{
    if (ok_button) {
        ok_button->setText(QStringLiteral("OK"));
        ok_button->setStyleSheet(BUTTON_OK_STYLE);
    }
    if (cancel_button) {
        cancel_button->setText(QStringLiteral("Cancelar"));
        cancel_button->setStyleSheet(BUTTON_CANCEL_STYLE);
    }
}

QLabel *add_dialog_title(QVBoxLayout *layout, QWidget *parent, const QString &text, int pixel_size)
{
    auto *title = new QLabel(text, parent);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(pixel_size));
    layout->addWidget(title);
    return title;
}

QLabel *add_dialog_subtitle(QVBoxLayout *layout, QWidget *parent, const QString &text)
{
    auto *subtitle = new QLabel(text, parent);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: #666; font-size: 12px;"));
    layout->addWidget(subtitle);
    return subtitle;
}

QDialogButtonBox *ok_cancel_row(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), box);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), box);
    box->addButton(ok, QDialogButtonBox::AcceptRole);
    box->addButton(cancel, QDialogButtonBox::RejectRole);
    dialog_style::_style_ok_cancel_buttons(ok, cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}

QLabel *add_run_totals(QVBoxLayout *layout, QWidget *parent)
{
    auto *totals = new QLabel(parent);
    totals->setAlignment(Qt::AlignCenter);
    totals->setWordWrap(true);
    totals->setStyleSheet(QStringLiteral("padding: 10px; background: #f8f9fb; border: 1px solid #e1e4e8; "
                                         "border-radius: 10px; font-size: 14px; font-weight: 700;"));
    layout->addWidget(totals);
    return totals;
}

QDialogButtonBox *add_run_buttons(QVBoxLayout *layout, QDialog *dialog, QPushButton **print, QPushButton **cancel)
{
    auto *buttons = new QDialogButtonBox(dialog);
    *print = buttons->addButton(QStringLiteral("Imprimir"), QDialogButtonBox::AcceptRole);
    *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // Grey while there is nothing to print, like the assistants' insert buttons.
    (*print)->setStyleSheet(BUTTON_OK_STYLE
                            + QStringLiteral(" QPushButton:disabled { background-color: #9ca3af; color: #f3f4f6; }"));
    (*cancel)->setStyleSheet(BUTTON_CANCEL_STYLE);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

QString dialog_style::_html_preview_lines(const QString &text)
{
    QStringList lines = split_lines(text);
    for (QString &line : lines) {
        if (line.isEmpty())
            continue;
        line.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
        line.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        line.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
        line.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    }
    return lines.join(QStringLiteral("<br/>"));
}

QString dialog_style::_html_wrapping_preview_lines(const QString &text)
{
    QStringList lines = split_lines(text);
    for (QString &line : lines)
        line = wrapping_line(line);
    return lines.join(QStringLiteral("<br/>"));
}

QString dialog_style::_breakable_words(const QString &text)
{
    QString result;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        const bool gap = is_word_gap(text.at(at));
        while (end < text.size() && is_word_gap(text.at(end)) == gap)
            ++end;
        result += gap ? text.mid(at, end - at) : breakable_word(text.mid(at, end - at));
        at = end;
    }
    return result;
}

QString dialog_style::_clean_nbsp_lines(const QString &text)
{
    // One rule for the dialogs and the text item.
    return text_rules::clean_text(text);
}

QString question_button_style(const QString &background, const QString &hover, int min_width)
{
    return QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: 700; border: none;"
                          " border-radius: 8px; padding: 8px 18px; min-width: %3px; }"
                          " QPushButton:hover { background-color: %2; }")
        .arg(background, hover)
        .arg(min_width);
}
