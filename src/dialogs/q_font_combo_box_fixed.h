#pragma once

#include <QComboBox>
#include <QFont>

// Font family chooser: a plain combo box holding every family that the font
// database reports, sorted by code point (upper case before lower case, "@"
// names before letters), so that the order does not depend on the locale.
class QFontComboBoxFixed : public QComboBox {
    Q_OBJECT

public:
    explicit QFontComboBoxFixed(QWidget *parent = nullptr);

    // A font whose family is the current entry's text.
    QFont currentFont() const;
    // Selects the entry that equals `family` exactly (case-sensitive); leaves
    // the current entry as it is when there is none.
    void setCurrentFontByFamily(const QString &family);
};
