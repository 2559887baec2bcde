#pragma once

#include <QPushButton>
#include <QString>

class QTextLayout;

// The main button of a preset option card. A push button lays its text out
// on one line per line break and asks for the whole width, so a long saved
// text would push the card past the dialog; this one wraps its lines to the
// width it is given (within words when a word is too long), asks for a
// height that fits them, and shows at most MAX_SHOWN_LINES lines, the last
// one ending in "…" when the text goes on. text() keeps the whole text (with
// "&" doubled, as a push button expects).
class PresetOptionButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int MAX_SHOWN_LINES = 8;

    PresetOptionButton(const QString &text, int min_height, QWidget *parent = nullptr);

    QString shown_text() const { return _shown_text; }
    // Wrapped lines for the current width (at most MAX_SHOWN_LINES).
    int shown_line_count() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out over `width`; returns whether text is left over
    // after the shown lines.
    bool _lay_out(QTextLayout &layout, qreal width) const;
    int _text_width(int button_width) const;

    QString _shown_text;
};
