#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "render/design_shape.h"

#include <memory>

struct ImageFields;
struct LaundrySymbolsFields;

// The picture and care-symbol files that a design names but could not read:
// in print a care symbol among them comes out as the crossed box, a picture
// not at all. Printing asks before it prints such a label, and the command
// line names them and stops.
namespace unreadable_files {

struct UnreadableFile {
    int item = -1;   // position among the design's items
    int symbol = -1; // index into the group's symbol_paths; -1 for a picture
    QString path;    // as the item holds it
};

// Indices into symbol_paths of the shown symbols (the layout shows the first
// rows only) that the group draws as the crossed box: an empty path, or a
// file that is missing, unreadable or no picture.
QList<int> unreadable_symbols(const LaundrySymbolsFields &group);

// Whether the image names a file but holds the placeholder: the file could
// not be read when the item was made or since.
bool unreadable_picture(const ImageFields &image);

// Every unreadable file of the shapes (null ones have none), shape by shape,
// symbols in their order.
std::vector<UnreadableFile> of_shapes(const std::vector<std::unique_ptr<DesignShape>> &shapes);

// One line for the operator, naming the file in the system's notation:
// "Símbolo de cuidados que não pode ser lido (sai como um quadro riscado): …"
// or "Imagem que não pode ser lida (não sai na impressão): …".
QString describe(const UnreadableFile &file);

} // namespace unreadable_files
