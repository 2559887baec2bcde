#pragma once

#include "model/document.h"
#include "output/print_mode.h"
#include "rules/label_check.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// The proof that a brand signs before a production order: one A4 portrait
// PDF page (more only when the words run over) with the label as it prints
// at 1 : 1 and enlarged, its width and height as dimension lines, the
// sewing-margin band marked on the enlarged copy, and in words what the
// label says and how it prints, with a line for the signature.
namespace proof_sheet {

// What the proof says about where the label comes from and how it prints.
struct ProofDetails {
    // The project's file name; empty for a design never saved.
    QString project_name;
    QDateTime made_at;
    PrintMode mode = PrintMode::Zpl203;
};

// The PDF's own resolution for a print mode: the ZPL dots, so that bars,
// modules and the 1 : 1 copy fall on the dots the printer prints; the
// driver's highest drawing resolution otherwise.
int page_dpi(PrintMode mode);

// Where the copies lie on the first page, in the page's units (dots at
// page_dpi, from the page's top-left corner).
struct ProofLayout {
    int dpi = 203;
    // The copy "as it prints": each face in dots of the print, its corner on
    // a whole dot. Scaled down when the label does not fit the page.
    QList<QRectF> real_faces;
    double real_scale = 1.0;
    // The enlarged copy, when a whole factor of 2 or more fits.
    QList<QRectF> enlarged_faces;
    int enlargement = 0;
    // Where the words begin.
    double words_top = 0.0;
};
ProofLayout layout(const LabelConfig &config, int dpi);

// One part of the words: a heading and its lines.
struct ProofSection {
    QString heading;
    QStringList lines;
};
// The words of the proof in their order: project, date and time, size,
// print mode, care symbols with their meanings, composition, size grade and
// the label check's findings.
QList<ProofSection> sections(const Document &document, const ProofDetails &details,
                             const std::vector<label_check::Finding> &findings);

// The meaning of a care symbol as its file names it: the file name without
// its ending and without the leading order number ("07 - Lavagem a 40 °C.svg"
// means "Lavagem a 40 °C").
QString symbol_meaning(const QString &path);

// The whole PDF. The label check runs at the print mode's resolution.
// Throws NvxError when a record cannot be read or the PDF cannot be made.
QByteArray pdf_bytes(const Document &document, const ProofDetails &details);

} // namespace proof_sheet
