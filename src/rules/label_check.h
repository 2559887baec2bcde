#pragma once

#include "model/document.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// The check that runs before a label is printed: its regulated content
// (Brazilian textile labelling: manufacturer with CNPJ, origin, composition,
// care symbols, size) and whether it survives the printer's dots. Each rule
// is a small function over the document; the rules that need pixels, fonts
// or the barcode generator read measurements that the user interface takes
// from a rendered label scene (see ui/canvas/print_check.h).
namespace label_check {

enum class Severity { Erro, Aviso };

// "Erro" or "Aviso".
QString severity_text(Severity severity);

struct Finding {
    Severity severity = Severity::Aviso;
    // What is wrong and what to do, in Portuguese.
    QString message;
    // Indices into Document::items of the items concerned (may be empty).
    QList<int> items;

    bool operator==(const Finding &other) const
    {
        return severity == other.severity && message == other.message && items == other.items;
    }
};

// "Erro: message" as one line.
QString finding_line(const Finding &finding);
bool has_error(const std::vector<Finding> &findings);

struct CheckSettings {
    // Printer resolution of the ZPL modes; 0 when the label goes through the
    // printer driver, whose resolution is not known, and the dot rules are skipped.
    int dpi = 203;
    // The fields of the design ("{{REF}}") have been filled from a row of
    // data, as a production order prints it: the fields rule stays silent.
    bool fields_filled = false;
};

// What only a rendered label tells about one item. Every field is optional:
// a rule whose measurement is missing stays silent.
struct ItemMeasurement {
    // The item's content in scene units, rotation included.
    std::optional<QRectF> scene_rect;
    // Cap height of a text's font as printed, in millimetres.
    std::optional<double> cap_height_mm;
    // Texts: the characters that no font of the printed text draws (they
    // print as empty boxes), each once, in text order.
    QList<char32_t> missing_glyphs;
    // Texts: the lines, counted from 0, whose ink touches or runs into the
    // ink of the line below at the printer's resolution.
    QList<int> touching_lines;
    // Barcodes: why the bars cannot be drawn (empty when they can) and the
    // width of one module in printer dots.
    std::optional<QString> barcode_error;
    std::optional<double> barcode_module_dots;
    // Measured on the printed dots along the middle of the bars: the largest
    // difference in width between bars of the same number of modules, and
    // whether bars merged or vanished (fewer dark runs than bars).
    std::optional<int> barcode_bar_spread_dots;
    bool barcode_bars_lost = false;
    // Retail barcodes (EAN-13, EAN-8, UPC-A, UPC-E): the height of the bars
    // and the width of one module as they print, in millimetres.
    std::optional<double> barcode_bar_height_mm;
    std::optional<double> barcode_module_mm;
    // QR codes: one module in printer dots.
    std::optional<double> qr_module_dots;
    // Care-symbol groups: indices into symbol_paths of the files that could
    // not be loaded, and of the symbols whose strokes vanish or merge into
    // blobs at the printer's resolution.
    QList<int> missing_symbols;
    QList<int> vanishing_symbols;
    QList<int> merging_symbols;
    // Frames: the thinner of the two line widths in printer dots.
    std::optional<double> frame_line_dots;
    // Images: the picture file named in the record cannot be read.
    bool picture_unreadable = false;
};

// One measurement per document item, in the same order.
using Measurements = std::vector<ItemMeasurement>;

// Every rule, in the order in which their findings are listed: errors of the
// content first, then the geometry and the dots.
std::vector<Finding> check_label(const Document &document, const CheckSettings &settings,
                                 const Measurements *measurements = nullptr);

// The rules, each on its own.
std::vector<Finding> check_empty_design(const Document &document);
// A design with fields printed as it is, without a row of data to fill them.
std::vector<Finding> check_fields(const Document &document, const CheckSettings &settings);
std::vector<Finding> check_mandatory_content(const Document &document);
std::vector<Finding> check_cnpj(const Document &document);
std::vector<Finding> check_composition(const Document &document);
// The Portuguese text of a composition, an origin or the care instructions
// comes first; a composition without one is an error.
std::vector<Finding> check_content_languages(const Document &document);
// A fibre written by a trade name instead of its generic name.
std::vector<Finding> check_trade_names(const Document &document);
std::vector<Finding> check_care_symbols(const Document &document);
std::vector<Finding> check_symbol_files(const Document &document, const Measurements &measurements);
std::vector<Finding> check_picture_files(const Document &document, const Measurements &measurements);
std::vector<Finding> check_glyphs(const Document &document, const Measurements &measurements);
std::vector<Finding> check_line_contact(const Document &document, const Measurements &measurements);
std::vector<Finding> check_placement(const Document &document, const Measurements &measurements);
std::vector<Finding> check_legibility(const Document &document, const Measurements &measurements);
// A barcode or QR code whose value holds fields is known only row by row:
// none of these rules speaks for it.
std::vector<Finding> check_barcodes(const Document &document, const CheckSettings &settings, const Measurements &measurements);
std::vector<Finding> check_strokes(const Document &document, const CheckSettings &settings, const Measurements &measurements);

// Smallest cap height of the regulated texts, in millimetres.
constexpr double MIN_CAP_HEIGHT_MM = 2.0;
// Narrowest bar and smallest QR module that a thermal head prints reliably.
constexpr double MIN_MODULE_DOTS = 2.0;
constexpr double GOOD_QR_MODULE_DOTS = 3.0;
// GS1 retail symbols at nominal size (magnification 100 %): one module is
// 0.330 mm, and the bars of EAN-13, UPC-A and UPC-E stand 22.85 mm high, those
// of EAN-8 18.23 mm. The minimum height follows the module in proportion,
// and never falls below that of the smallest magnification, 80 %.
constexpr double GS1_NOMINAL_MODULE_MM = 0.330;
constexpr double GS1_MIN_MAGNIFICATION = 0.80;
// The nominal bar height of a barcode kind as stored in the record ("EAN13",
// "EAN8", "UPCA", "UPCE"); nothing for a kind that GS1 does not size so.
std::optional<double> gs1_nominal_bar_height_mm(const QString &kind);
// The smallest bar height for a module of `module_mm`.
double gs1_min_bar_height_mm(double nominal_height_mm, double module_mm);
// The gap between the front and the back face on the canvas.
constexpr double FACE_GAP_MM = 12.0;

// The faces in scene units, as the canvas lays them out: the front face, and
// in duplex mode the back face beside it.
QList<QRectF> face_rects(const LabelConfig &config);
// The seam-margin bands in scene units: the top of the front face, and in
// duplex mode the bottom of the back face. Empty without a seam margin.
QList<QRectF> seam_bands(const LabelConfig &config);

// CNPJ
// The value of a CNPJ character in the check-digit sums: its ASCII code minus 48.
int cnpj_char_value(QChar c);
// The two check digits of a 12-character base (0–9, A–Z); empty when the
// base has another length or character.
QString cnpj_check_digits(const QString &base);
// True when `cnpj` is 14 characters (12 of 0–9/A–Z, 2 digits) whose last two
// are the check digits of the first twelve.
bool cnpj_is_valid(const QString &cnpj);
// The first CNPJ in a text, formatted "00.000.000/0000-00" (letters allowed in
// the first twelve places) or written as 14 characters; returned as its 14
// characters without punctuation. Nothing when the text holds none.
std::optional<QString> find_cnpj(const QString &text);

// Care symbols
// Index of the process of a symbol path by its category folder: 0 washing,
// 1 bleaching, 2 drying, 3 ironing, 4 professional cleaning; nothing for a
// file outside the five folders.
std::optional<int> symbol_process(const QString &path);

} // namespace label_check
