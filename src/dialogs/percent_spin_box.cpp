#include "dialogs/percent_spin_box.h"

namespace {

QString with_decimal_comma(QString text) { return text.replace(QLatin1Char('.'), QLatin1Char(',')); }

} // namespace

PercentSpinBox::PercentSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    brazil.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(brazil);
    setGroupSeparatorShown(false);
}

QValidator::State PercentSpinBox::validate(QString &input, int &pos) const
{
    // The field takes the text with the comma, so that it is shown as read.
    input = with_decimal_comma(input);
    return QDoubleSpinBox::validate(input, pos);
}

double PercentSpinBox::valueFromText(const QString &text) const
{
    return QDoubleSpinBox::valueFromText(with_decimal_comma(text));
}

void PercentSpinBox::fixup(QString &input) const
{
    input = with_decimal_comma(input);
    QDoubleSpinBox::fixup(input);
}
