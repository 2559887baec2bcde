#include "dialogs/image_export_dialog.h"

#include "dialogs/dialog_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

using namespace label_image_export;

ImageExportDialog::ImageExportDialog(QWidget *parent, int screen_dpi, bool duplex) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Exportar imagem"));
    setModal(true);
    auto *form = new QFormLayout(this);

    format_combo = new QComboBox(this);
    format_combo->addItem(QStringLiteral("PNG (imagem)"), int(ImageFormat::Png));
    format_combo->addItem(QStringLiteral("SVG (vetorial)"), int(ImageFormat::Svg));
    form->addRow(QStringLiteral("Formato:"), format_combo);

    dpi_combo = new QComboBox(this);
    for (const int dpi : {203, 305, 600})
        dpi_combo->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    const int screen = std::clamp(screen_dpi, MIN_IMAGE_DPI, MAX_IMAGE_DPI);
    dpi_combo->addItem(QStringLiteral("Da tela (%1 dpi)").arg(screen), screen);
    form->addRow(QStringLiteral("Resolução:"), dpi_combo);

    faces_combo = new QComboBox(this);
    faces_combo->addItem(QStringLiteral("A etiqueta como imprime (frente sobre o verso)"), int(ImageFaces::Label));
    faces_combo->addItem(QStringLiteral("Só a frente"), int(ImageFaces::Front));
    faces_combo->addItem(QStringLiteral("Só o verso"), int(ImageFaces::Back));
    faces_combo->setEnabled(duplex);
    if (duplex)
        form->addRow(QStringLiteral("Faces:"), faces_combo);
    else
        faces_combo->hide();

    print_dots_check = new QCheckBox(QStringLiteral("Os pontos da impressão (preto e branco, 1 bit)"), this);
    form->addRow(print_dots_check);
    transparent_check = new QCheckBox(QStringLiteral("Fundo transparente"), this);
    form->addRow(transparent_check);
    form->addRow(ok_cancel_row(this));

    connect(format_combo, &QComboBox::currentIndexChanged, this, &ImageExportDialog::_update_enabled);
    _update_enabled();
}

void ImageExportDialog::_update_enabled()
{
    // An SVG keeps its vectors: the print's dots are a PNG's choice.
    const bool png = format() == ImageFormat::Png;
    print_dots_check->setEnabled(png);
    if (!png)
        print_dots_check->setChecked(false);
}

ImageFormat ImageExportDialog::format() const { return ImageFormat(format_combo->currentData().toInt()); }

ImageOptions ImageExportDialog::options() const
{
    ImageOptions options;
    options.dpi = dpi_combo->currentData().toInt();
    options.print_dots = print_dots_check->isChecked();
    options.transparent = transparent_check->isChecked();
    options.faces = faces_combo->isEnabled() ? ImageFaces(faces_combo->currentData().toInt()) : ImageFaces::Label;
    return options;
}
