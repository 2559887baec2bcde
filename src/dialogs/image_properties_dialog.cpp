#include "dialogs/image_properties_dialog.h"

#include "base/app_settings.h"
#include "dialogs/dialog_style.h"
#include "dialogs/rotation_choice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <memory>

ImagePropertiesDialog::ImagePropertiesDialog(QWidget *parent, const Record &data) : QDialog(parent)
{
    using namespace record_values;
    setWindowTitle(QStringLiteral("Propriedades da imagem"));
    setFixedWidth(420);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout();
    layout->addLayout(form);

    auto *file_row = new QWidget(this);
    auto *file_layout = new QHBoxLayout(file_row);
    file_layout->setContentsMargins(0, 0, 0, 0);
    path_edit = new QLineEdit(text_or(data, "path", QString()), file_row);
    path_edit->setReadOnly(true);
    choose_button = new QPushButton(QStringLiteral("Escolher imagem..."), file_row);
    file_layout->addWidget(path_edit, 1);
    file_layout->addWidget(choose_button);
    connect(choose_button, &QPushButton::clicked, this, &ImagePropertiesDialog::choose_file);

    keep_ratio_check = new QCheckBox(QStringLiteral("Manter proporção"), this);
    keep_ratio_check->setChecked(bool_or(data, "keep_ratio", true));
    rotation_combo = rotation_choice::make_rotation_combo(data, this);

    form->addRow(QStringLiteral("Arquivo:"), file_row);
    form->addRow(QString(), keep_ratio_check);
    form->addRow(QStringLiteral("Rotação:"), rotation_combo);
    layout->addWidget(ok_cancel_row(this));
}

void ImagePropertiesDialog::choose_file()
{
    const std::unique_ptr<QSettings> settings(open_app_settings(nullptr));
    const QString start_dir = app_settings::last_image_dir(*settings);
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Escolher imagem"), start_dir,
                                                      QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    if (file.isEmpty())
        return;
    path_edit->setText(file);
    app_settings::set_last_image_dir(*settings, QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

Record ImagePropertiesDialog::values() const
{
    Record values = Record::object();
    values["path"] = path_edit->text().toStdString();
    values["keep_ratio"] = keep_ratio_check->isChecked();
    values["rotation"] = rotation_choice::selected_rotation(rotation_combo);
    return values;
}
