#include "render/label_fonts.h"

#include "render/barcode_shape.h"
#include "render/text_shape.h"

#include <QFontDatabase>

namespace label_fonts {

namespace {

bool installed(const QString &family) { return QFontDatabase::families().contains(family, Qt::CaseInsensitive); }

bool is_arial(const QString &family) { return family.compare(QLatin1String(ARIAL), Qt::CaseInsensitive) == 0; }

// Asked once: the installed fonts do not change while a label prints.
bool has_metric_twin()
{
    static const bool found = installed(QString::fromLatin1(ARIAL_METRIC_TWIN));
    return found;
}

} // namespace

QString printing_family(const QString &family)
{
    if (is_arial(family) && has_metric_twin())
        return QString::fromLatin1(ARIAL_METRIC_TWIN);
    return family;
}

QString unavailable_family_text(const QString &family)
{
    if (!is_arial(family) || has_metric_twin() || installed(QString::fromLatin1(ARIAL)))
        return QString();
    return QStringLiteral("A etiqueta usa a fonte \"Arial\", mas nem ela nem a Liberation Sans, de medidas iguais, estão "
                          "instaladas neste computador: os textos sairiam em outra fonte, com outras larguras. Instale a "
                          "fonte Liberation Sans (pacote fonts-liberation).");
}

QStringList families_of_shapes(const std::vector<std::unique_ptr<DesignShape>> &shapes)
{
    QStringList families;
    const auto add = [&](const QString &family) {
        if (!families.contains(family))
            families << family;
    };
    for (const auto &shape : shapes) {
        if (!shape)
            continue;
        if (shape->kind() == Kind::Text)
            add(static_cast<const TextShape *>(shape.get())->fields().font_family);
        else if (shape->kind() == Kind::Barcode)
            add(static_cast<const BarcodeShape *>(shape.get())->text_font_family);
    }
    return families;
}

} // namespace label_fonts
