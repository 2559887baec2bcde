#include "dialogs/rotation_choice.h"

#include <QComboBox>

namespace rotation_choice {

QComboBox *make_rotation_combo(const Record &data, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
    const int index = combo->findText(QString::number(record_values::int_or(data, "rotation", 0)));
    combo->setCurrentIndex(index >= 0 ? index : 0);
    return combo;
}

int selected_rotation(const QComboBox *combo) { return combo->currentText().toInt(); }

} // namespace rotation_choice
