#include "dialogs/q_font_combo_box_fixed.h"

#include <QFontDatabase>

#include <algorithm>

QFontComboBoxFixed::QFontComboBoxFixed(QWidget *parent) : QComboBox(parent)
{
    QStringList families = QFontDatabase::families();
    // Compare whole code points, not UTF-16 units, so that names beyond the
    // basic plane sort after every name inside it.
    std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    addItems(families);
}

QFont QFontComboBoxFixed::currentFont() const
{
    QFont font;
    font.setFamily(currentText());
    return font;
}

void QFontComboBoxFixed::setCurrentFontByFamily(const QString &family)
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == family) {
            setCurrentIndex(i);
            return;
        }
    }
}
