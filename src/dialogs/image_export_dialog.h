#pragma once

#include "output/label_image_export.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

// The choices of "Exportar imagem…": PNG or SVG, the resolution (203, 305 or
// 600 dpi, or the screen's), the print's own 1-bit dots, a transparent
// background and, for a label with two faces, which faces.
class ImageExportDialog : public QDialog {
    Q_OBJECT
public:
    // `screen_dpi`: the resolution offered as the screen's; `duplex`: whether
    // the faces can be chosen.
    ImageExportDialog(QWidget *parent, int screen_dpi, bool duplex);

    label_image_export::ImageFormat format() const;
    label_image_export::ImageOptions options() const;

    QComboBox *format_combo = nullptr;
    QComboBox *dpi_combo = nullptr;
    QComboBox *faces_combo = nullptr;
    QCheckBox *print_dots_check = nullptr;
    QCheckBox *transparent_check = nullptr;

private:
    void _update_enabled();
};
