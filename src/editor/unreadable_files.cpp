#include "editor/unreadable_files.h"

#include "editor/image_item.h"
#include "editor/label_scene.h"
#include "editor/laundry_symbols_group_item.h"
#include "render/laundry_symbol_files.h"

#include <QDir>
#include <QImage>
#include <QSet>

#include <algorithm>

namespace unreadable_files {

QList<int> unreadable_symbols(const LaundrySymbolsGroupItem &group)
{
    // A symbol that loads is drawn at the group's size hint on its longer
    // side, so only the placeholder itself is 96 × 96 with its pixels.
    const QImage placeholder = laundry_symbol_placeholder();
    QSet<int> seen;
    QList<int> found;
    for (const auto &[index, box] : group._layout_geometry()) {
        Q_UNUSED(box);
        if (index < 0 || index >= group._pixmaps.size() || seen.contains(index))
            continue;
        seen.insert(index);
        const QImage &picture = group._pixmaps[index];
        if (picture.isNull() || (picture.size() == placeholder.size() && picture == placeholder))
            found << index;
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool unreadable_picture(const ImageItem &image) { return image._placeholder && !image.path.isEmpty(); }

std::vector<UnreadableFile> of_items(const QList<BaseDesignItem *> &items)
{
    std::vector<UnreadableFile> found;
    for (int i = 0; i < items.size(); ++i) {
        if (const auto *group = qgraphicsitem_cast<const LaundrySymbolsGroupItem *>(items[i])) {
            for (int symbol : unreadable_symbols(*group))
                found.push_back(UnreadableFile{i, symbol, group->symbol_paths.value(symbol)});
        } else if (const auto *image = qgraphicsitem_cast<const ImageItem *>(items[i])) {
            if (unreadable_picture(*image))
                found.push_back(UnreadableFile{i, -1, image->path});
        }
    }
    return found;
}

std::vector<UnreadableFile> of_scene(const LabelScene &scene) { return of_items(scene.design_items()); }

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
