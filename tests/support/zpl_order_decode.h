#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Reading back the program of a production order the way a printer would.
// Two forms:
// - stored graphic: "~DG{name},{t},{w},{hex}" on its own line, then one
//   format per data row: ^XA, ^PW{w}, ^LL{h}, ^LH0,0, a fields line that
//   starts with ^FO0,0^XG{name},1,1^FS and goes on with
//   ^FO{x},{y}^GFA,{n},{n},{bpr},{data}^FS fields, ^PQ{n}, ^XZ; and at the
//   end "^XA", "^ID{name}^FS", "^XZ". Each field's dots are added to the
//   stored graphic's as a printer adds them (a set bit prints, a clear bit
//   leaves what lies beneath).
// - full formats: one seven-line program per data row (decode_zpl).
struct OrderFormat {
    int copies = 0;
    // Grayscale8, 0 where a dot prints, 255 elsewhere (as ZplProgram::bitmap).
    QImage bitmap;
    // Bytes of the format's fields, the stored graphic's recall included.
    qsizetype field_bytes = 0;
};

struct OrderProgram {
    bool stored_graphic = false;
    QByteArray graphic_name;
    QList<OrderFormat> formats;
};

bool decode_order_zpl(const QByteArray &program, OrderProgram *out, QString *problem);
