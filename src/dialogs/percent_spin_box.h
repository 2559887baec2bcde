#pragma once

#include <QDoubleSpinBox>

// A percentage field written the Brazilian way whatever the system's locale:
// it shows a decimal comma (33,50%) and reads a comma or a point as the
// decimal mark (33,5 and 33.5 are both 33.5). Percentages never need a
// thousands separator, so the point is free to be a decimal mark.
class PercentSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit PercentSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    void fixup(QString &input) const override;
};
