#pragma once

#include "model/record_values.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Edits an image's file, proportion lock and rotation. Given the image's
// record; on acceptance values() holds path, keep_ratio and rotation.
class ImagePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    ImagePropertiesDialog(QWidget *parent, const Record &data);

    Record values() const;

    // Lets the operator pick a picture file, starting in the folder of the
    // last one chosen ("paths/last_image_dir"), which it then remembers.
    // Cancelling changes nothing.
    void choose_file();

    QLineEdit *path_edit = nullptr;
    QPushButton *choose_button = nullptr;
    QCheckBox *keep_ratio_check = nullptr;
    QComboBox *rotation_combo = nullptr;
};
