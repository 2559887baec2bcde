#include "render/unreadable_files.h"

#include "render/image_shape.h"
#include "render/laundry_symbol_files.h"
#include "render/laundry_symbols_shape.h"

#include <QDir>
#include <QImage>
#include <QSet>

#include <algorithm>

namespace unreadable_files {

QList<int> unreadable_symbols(const LaundrySymbolsFields &group)
{
    // A symbol that loads is drawn at the group's size hint on its longer
    // side, so only the placeholder itself is 96 × 96 with its pixels.
    const QImage placeholder = laundry_symbol_placeholder();
    QSet<int> seen;
    QList<int> found;
    for (const auto &[index, box] : group.layout_geometry()) {
        Q_UNUSED(box);
        if (index < 0 || index >= group.pixmaps.size() || seen.contains(index))
            continue;
        seen.insert(index);
        const QImage &picture = group.pixmaps[index];
        if (picture.isNull() || (picture.size() == placeholder.size() && picture == placeholder))
            found << index;
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool unreadable_picture(const ImageFields &image) { return image.placeholder && !image.path.isEmpty(); }

std::vector<UnreadableFile> of_shapes(const std::vector<std::unique_ptr<DesignShape>> &shapes)
{
    std::vector<UnreadableFile> found;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const DesignShape *shape = shapes[i].get();
        if (!shape)
            continue;
        if (shape->kind() == Kind::LaundrySymbols) {
            const LaundrySymbolsFields &group = static_cast<const LaundrySymbolsShape *>(shape)->fields();
            for (int symbol : unreadable_symbols(group))
                found.push_back(UnreadableFile{int(i), symbol, group.symbol_paths.value(symbol)});
        } else if (shape->kind() == Kind::Image) {
            const ImageFields &image = static_cast<const ImageShape *>(shape)->fields();
            if (unreadable_picture(image))
                found.push_back(UnreadableFile{int(i), -1, image.path});
        }
    }
    return found;
}

QString describe(const UnreadableFile &file)
{
    if (file.symbol < 0)
        return QStringLiteral("Imagem que não pode ser lida (não sai na impressão): %1").arg(QDir::toNativeSeparators(file.path));
    if (file.path.isEmpty())
        return QStringLiteral("Símbolo de cuidados sem arquivo (sai como um quadro riscado): o %1º símbolo do grupo")
            .arg(file.symbol + 1);
    return QStringLiteral("Símbolo de cuidados que não pode ser lido (sai como um quadro riscado): %1")
        .arg(QDir::toNativeSeparators(file.path));
}

} // namespace unreadable_files
