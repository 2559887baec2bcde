#pragma once

#include "model/document.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Fields of a design printed for a table of data: a text, a barcode value or
// a QR value may hold "{{NAME}}" (letters, digits and "_", any case), filled
// with the value of the table's column of that name for each row. A "{{"
// that does not close on a valid name is plain text. Records keep fields as
// the text they are, so a design with fields is an ordinary project file.
namespace data_fields {

struct FieldSpan {
    qsizetype start = 0;  // index of the first "{"
    qsizetype length = 0; // up to and with the last "}"
    QString name;         // as written
};

// Every field of `text`, left to right.
QList<FieldSpan> field_spans(const QString &text);

// The names of the fields of `text`, in order of first appearance, each
// once (names compared without regard to case).
QStringList field_names(const QString &text);

bool has_fields(const QString &text);

// `text` with every field replaced by `value(name)`; the rest stays as it is.
QString fill_fields(const QString &text, const std::function<QString(const QString &)> &value);

// Where a record of a design keeps text that may hold fields: "text" for
// texts, "value" for barcodes and QR codes; nothing for the other kinds.
const char *field_key(const Record &record);

// The text of `record` that may hold fields (empty when it has none).
QString field_text(const Record &record);

// The field names of every item of `document`, in item order, each once.
QStringList document_fields(const Document &document);

// Whether two field names are the same field: compared without regard to case.
bool same_field(const QString &a, const QString &b);

} // namespace data_fields
