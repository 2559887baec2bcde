#pragma once

#include <QPushButton>

// A push button for a text of any length: it keeps its whole text (text()),
// asks for no more width than a short text needs and, when the text does not
// fit, shows it cut with an ellipsis and offers the whole text as its tooltip.
class ElidingPushButton : public QPushButton {
    Q_OBJECT
public:
    // Widest the button asks to be: what a size of a dozen characters needs.
    static constexpr int MAX_HINT_WIDTH = 240;

    explicit ElidingPushButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text as it is painted: the whole text or its elided form.
    QString shown_text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int _text_width_available() const;
    void _refresh_tooltip();
};
