#include "dialogs/long_text_display.h"

#include <QStringList>

namespace long_text_display {

namespace {

constexpr QChar ZERO_WIDTH_SPACE(0x200B);
constexpr QChar ELLIPSIS(0x2026);

} // namespace

QString breakable(const QString &text, int longest_run)
{
    QString result;
    result.reserve(text.size() + text.size() / 4);
    qsizetype run_start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool at_end = i == text.size();
        const bool space = !at_end && text[i].isSpace() && text[i] != QLatin1Char('\n');
        if (!at_end && !space && text[i] != QLatin1Char('\n'))
            continue;
        // text[run_start, i) is a run without white space.
        const QStringView run = QStringView(text).mid(run_start, i - run_start);
        if (run.size() > longest_run) {
            for (qsizetype k = 0; k < run.size(); ++k) {
                result.append(run[k]);
                // Never inside one character: between the halves of a surrogate
                // pair or before a combining mark.
                if (k + 1 < run.size() && !run[k].isHighSurrogate() && !run[k + 1].isMark())
                    result.append(ZERO_WIDTH_SPACE);
            }
        } else {
            result.append(run);
        }
        if (!at_end) {
            result.append(text[i]);
            if (space)
                result.append(ZERO_WIDTH_SPACE);
        }
        run_start = i + 1;
    }
    return result;
}

QString shortened(const QString &text, int max_chars)
{
    if (text.size() <= max_chars)
        return text;
    const int tail = max_chars / 4;
    int head = max_chars - tail - 1;
    if (head > 0 && text[head - 1].isHighSurrogate())
        --head;
    int from = int(text.size()) - tail;
    if (text[from].isLowSurrogate())
        ++from;
    return text.left(head) + ELLIPSIS + text.mid(from);
}

QString tooltip_lines(const QString &text, int line_chars, int max_chars)
{
    const bool cut = text.size() > max_chars;
    const QString shown = cut ? text.left(max_chars) : text;
    QStringList lines;
    for (const QString &line : shown.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            lines.append(line);
        for (qsizetype at = 0; at < line.size(); at += line_chars)
            lines.append(line.mid(at, line_chars));
    }
    QString result = lines.join(QLatin1Char('\n'));
    if (cut)
        result += ELLIPSIS;
    return result;
}

} // namespace long_text_display
