#pragma once

#include <QList>
#include <QString>
#include <vector>

class BaseDesignItem;
class ImageItem;
class LabelScene;
class LaundrySymbolsGroupItem;

// The picture and care-symbol files that a design names but could not read:
// in print a care symbol among them comes out as the crossed box, a picture
// not at all. Printing asks before it prints such a label, and the command
// line names them and stops.
namespace unreadable_files {

struct UnreadableFile {
    int item = -1;   // position among the design items (the order of to_document())
    int symbol = -1; // index into the group's symbol_paths; -1 for a picture
    QString path;    // as the item holds it
};

// Indices into symbol_paths of the shown symbols (the layout shows the first
// rows only) that the group draws as the crossed box: an empty path, or a
// file that is missing, unreadable or no picture.
QList<int> unreadable_symbols(const LaundrySymbolsGroupItem &group);

// Whether the image names a file but holds the placeholder: the file could
// not be read when the item was made or since.
bool unreadable_picture(const ImageItem &image);

// Every unreadable file of the items, item by item, symbols in their order.
std::vector<UnreadableFile> of_items(const QList<BaseDesignItem *> &items);
std::vector<UnreadableFile> of_scene(const LabelScene &scene);

// One line for the operator, naming the file in the system's notation:
// "Símbolo de cuidados que não pode ser lido (sai como um quadro riscado): …"
// or "Imagem que não pode ser lida (não sai na impressão): …".
QString describe(const UnreadableFile &file);

} // namespace unreadable_files
