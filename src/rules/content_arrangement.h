#pragma once

#include "model/document.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// "Organizar conteúdo": the managed blocks of each face laid out top to
// bottom in their sequence order, each centred across its face, spaced
// evenly between the seam band and the face's far edge.
namespace content_arrangement {

struct Block {
    QRectF rect;      // where the block's content lies on the sheet
    int sequence = 0; // its number among the managed blocks
};

struct Arrangement {
    // How far each block moves, in the order given; empty when nothing moves.
    QList<QPointF> moves;
    // Why nothing moves: a block does not fit its face. Empty on success.
    QString problem;
};

// Each block belongs to the face that holds its centre, or the one it overlaps
// most; a block on no face stays where it is. Blocks of one sequence number
// keep their order from top to bottom.
Arrangement arrange(const LabelConfig &config, const QList<Block> &blocks);

} // namespace content_arrangement
