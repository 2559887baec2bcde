#include "store_models.h"

#include "base/nvx_error.h"
#include "base/units.h"
#include "editor/barcode_item.h"
#include "editor/qr_code_item.h"
#include "model/project_io.h"
#include "model_sheet.h"
#include "render/qr_symbol.h"
#include "rules/care_instructions.h"
#include "rules/composition_text.h"
#include "rules/content_languages.h"
#include "rules/origin_texts.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

// The care-symbol paths are stored as another installation would have them
// (Windows or POSIX form), so that opening a model goes through the lookup
// that finds a symbol of this installation by its folder and file name.
const QString WINDOWS_ROOT = QStringLiteral("C:\\Program Files\\Norvix\\Assets");
const QString POSIX_ROOT = QStringLiteral("/opt/norvix/Assets");

const QString WASH = QStringLiteral("1 Lavagem");
const QString BLEACH = QStringLiteral("2 Alvejamento");
const QString DRY = QStringLiteral("3 Secagem");
const QString IRON = QStringLiteral("4 Passadoria");
const QString PRO = QStringLiteral("5 Limpeza Profissional");

QStringList symbol(const QString &folder, const char *file) { return {folder, QString::fromUtf8(file)}; }

// A cotton T-shirt: machine wash at 40 °C, no bleach (colours), tumble dry
// low, iron up to 150 °C, no dry cleaning.
QList<QStringList> cotton_knit()
{
    return {symbol(WASH, "07 - Lavagem a 40 °C.svg"), symbol(BLEACH, "03 - Não alvejar.svg"),
            symbol(DRY, "02 - Secadora, temperatura baixa.svg"), symbol(IRON, "02 - Passar a ferro até 150 °C.svg"),
            symbol(PRO, "05 - Não limpar a seco.svg")};
}

// Cotton and polyester fleece: 30 °C, no bleach, tumble dry low, iron up to
// 110 °C for the polyester, no dry cleaning.
QList<QStringList> fleece()
{
    return {symbol(WASH, "10 - Lavagem a 30 °C.svg"), symbol(BLEACH, "03 - Não alvejar.svg"),
            symbol(DRY, "02 - Secadora, temperatura baixa.svg"), symbol(IRON, "03 - Passar a ferro até 110 °C, sem vapor.svg"),
            symbol(PRO, "05 - Não limpar a seco.svg")};
}

// A baby garment: gentle wash at 30 °C, no bleach, no tumble dryer, iron up
// to 110 °C, no dry cleaning (no solvent residue next to a baby's skin).
QList<QStringList> baby()
{
    return {symbol(WASH, "11 - Lavagem a 30 °C, processo suave.svg"), symbol(BLEACH, "03 - Não alvejar.svg"),
            symbol(DRY, "03 - Não usar secadora.svg"), symbol(IRON, "03 - Passar a ferro até 110 °C, sem vapor.svg"),
            symbol(PRO, "05 - Não limpar a seco.svg")};
}

// A children's cotton set: 30 °C, no bleach, tumble dry low, iron up to
// 110 °C (printed fronts), no dry cleaning.
QList<QStringList> kids_cotton()
{
    return {symbol(WASH, "10 - Lavagem a 30 °C.svg"), symbol(BLEACH, "03 - Não alvejar.svg"),
            symbol(DRY, "02 - Secadora, temperatura baixa.svg"), symbol(IRON, "03 - Passar a ferro até 110 °C, sem vapor.svg"),
            symbol(PRO, "05 - Não limpar a seco.svg")};
}

// Swimwear: hand wash, no bleach, no dryer, flat in the shade, no iron, no dry cleaning.
QList<QStringList> swimwear()
{
    return {symbol(WASH, "13 - Lavagem à mão.svg"),      symbol(BLEACH, "03 - Não alvejar.svg"),
            symbol(DRY, "03 - Não usar secadora.svg"),   symbol(DRY, "10 - Secagem na horizontal à sombra.svg"),
            symbol(IRON, "04 - Não passar a ferro.svg"), symbol(PRO, "05 - Não limpar a seco.svg")};
}

// Viscose: gentle wash at 30 °C, no bleach, line dry in the shade, iron up to
// 110 °C, gentle professional dry cleaning.
QList<QStringList> viscose()
{
    return {symbol(WASH, "11 - Lavagem a 30 °C, processo suave.svg"), symbol(BLEACH, "03 - Não alvejar.svg"),
            symbol(DRY, "08 - Secagem em varal à sombra.svg"), symbol(IRON, "03 - Passar a ferro até 110 °C, sem vapor.svg"),
            symbol(PRO, "02 - Limpeza a seco profissional P, processo suave.svg")};
}

const QString AURORA_CNPJ = QStringLiteral("AURORA MALHAS LTDA\nCNPJ 48.273.519/0001-70");
const QString BEMTEVI_CNPJ = QStringLiteral("BEM-TE-VI KIDS LTDA\nCNPJ 15.926.348/0001-81");
const QString LITORAL_CNPJ = QStringLiteral("LITORAL MODA PRAIA LTDA\nCNPJ 73.041.826/0001-72");

const QString COMPOSITION = QStringLiteral("composition");
const QString CNPJ = QStringLiteral("manufacturer_cnpj");
const QString GRADE = QStringLiteral("grade");
const QString ORIGIN = QStringLiteral("product_origin");
const QString MESSAGE = QStringLiteral("special_message");
const QString INSTRUCTIONS = QStringLiteral("care_instructions");

// Space left below the last block of every model.
constexpr double BOTTOM_MM = 3.0;

LabelConfig label(double width_mm, int columns = 1, double spacing_mm = 0.0, double side_mm = 0.0, double seam_mm = 0.0,
                  bool duplex = false)
{
    LabelConfig config;
    config.width_mm = width_mm;
    config.columns = columns;
    config.column_spacing_mm = spacing_mm;
    config.margin_left_mm = side_mm;
    config.margin_right_mm = side_mm;
    config.duplex_mode = duplex;
    config.seam_margin_mm = seam_mm;
    return config;
}

// The width of `dots` printer dots at 203 dpi, in mm: a little over
// dots ÷ 8, and the same width at 305 dpi is the whole number of dots that
// 1.5 times as many make.
constexpr double dots_203_mm(int dots) { return dots * 25.4 / 203.0; }

// An EAN-13 whose modules are two dots at 203 dpi and three at 305 dpi
// (0.25 mm), with data bars 18.5 mm tall (the guard bars run longer): above the
// 18.28 mm that GS1 asks of the smallest EAN-13 it allows, so that a retail
// scanner reads it as it reads any other.
Record ean13(const char *value)
{
    constexpr double MODULES = 95.0;
    constexpr double MODULE_MM = dots_203_mm(2);
    constexpr double BAR_MM = 18.5;
    Record record = Record::object();
    record["type"] = "barcode";
    record["w"] = MODULES * MODULE_MM * MM_TO_PX;
    record["h"] = BAR_MM * MM_TO_PX;
    record["value"] = value;
    record["barcode_kind"] = "EAN13";
    record["show_text"] = true;
    record["text_font_family"] = "Arial";
    record["text_font_size"] = 8;
    const std::unique_ptr<BarcodeItem> probe = BarcodeItem::from_dict(record);
    if (!probe->_drawing || probe->_drawing->isEmpty())
        throw NvxError(probe->error_message);
    // The bars fill the bar band from the guard bars' bottom to the top; the
    // shortest bar is a data bar.
    const DrawingBounds &bounds = probe->_drawing_bounds;
    double shortest = bounds.max_y - bounds.min_y;
    for (const QRectF &bar : *probe->_drawing)
        shortest = std::min(shortest, bar.height());
    const double band = std::ceil(BAR_MM * MM_TO_PX * (bounds.max_y - bounds.min_y) / shortest);
    // The digits take their line below the band; on a printer the line is
    // measured in whole units, so one more is kept.
    record["h"] = band + std::ceil(probe->_human_text_reserved_height()) + 1.0;
    return record;
}

// A QR code whose modules are four dots at 203 dpi and six at 305 dpi (0.5 mm).
Record qr_code(const char *value)
{
    const qr_symbol::Modules modules = QRCodeItem::_encode(QString::fromUtf8(value));
    const int across = int(modules.size()) + 2 * QRCodeItem::QUIET_ZONE_MODULES;
    Record record = Record::object();
    record["type"] = "qrcode";
    // The item paints its modules over its square in whole scene units.
    const double side = std::ceil(across * dots_203_mm(4) * MM_TO_PX);
    record["w"] = side;
    record["h"] = side;
    record["value"] = value;
    return record;
}

// A frame `inset_mm` inside the label's sides, from `top_mm` to `bottom_mm`.
Record frame(double width_mm, double inset_mm, double top_mm, double bottom_mm)
{
    Record record = Record::object();
    record["type"] = "frame";
    record["x"] = inset_mm * MM_TO_PX;
    record["y"] = top_mm * MM_TO_PX;
    record["w"] = (width_mm - 2 * inset_mm) * MM_TO_PX;
    record["h"] = (bottom_mm - top_mm) * MM_TO_PX;
    record["line_width_h"] = 1.0;
    record["line_width_v"] = 1.0;
    return record;
}

// Single face, one column, sewn in along the top (4 mm seam).
Document aurora_camiseta_basica()
{
    ModelSheet sheet(45.0, false);
    sheet.start_face(ModelSheet::Face::Front, 7.0);
    sheet.text(QStringLiteral("FEITO NO BRASIL"), ORIGIN, 1);
    sheet.text(AURORA_CNPJ, CNPJ, 2);
    sheet.text(QStringLiteral("COMPOSIÇÃO:\n100% ALGODÃO"), COMPOSITION, 3, 8, false, 2.0);
    sheet.symbols(cotton_knit(), WINDOWS_ROOT, 4, {}, 2.0);
    sheet.text(QStringLiteral("M"), GRADE, 5, 14, true);
    return sheet.document(label(45.0, 1, 0.0, 0.0, 4.0), BOTTOM_MM);
}

// Front and back: origin, manufacturer and composition in front, the care
// instructions and the size behind.
Document aurora_moletom()
{
    ModelSheet sheet(45.0, true);
    sheet.start_face(ModelSheet::Face::Front, 6.0);
    sheet.text(QStringLiteral("FABRICADO\nNO BRASIL"), ORIGIN, 1);
    sheet.text(AURORA_CNPJ, CNPJ, 2);
    sheet.text(QStringLiteral("COMPOSIÇÃO:\n60% ALGODÃO\n40% POLIÉSTER"), COMPOSITION, 3);
    const double front_end = sheet.cursor_mm();
    // The back face is sewn along its bottom: its blocks sit in the middle of the
    // room the front face's blocks give it, clear of the seam.
    sheet.start_face(ModelSheet::Face::Back, 3.0);
    sheet.symbols(fleece(), POSIX_ROOT, 4, {}, 2.0);
    sheet.text(QStringLiteral("LAVAR PELO AVESSO\nNÃO TORCER"), MESSAGE, 5);
    sheet.text(QStringLiteral("GG"), GRADE, 6, 14, true);
    sheet.shift_face_down(std::max(0.0, front_end - sheet.cursor_mm()) / 2.0);
    return sheet.document(label(45.0, 1, 0.0, 0.0, 3.0, true), BOTTOM_MM);
}

// Two columns, with the retail barcode under the size.
Document bemtevi_body_infantil()
{
    ModelSheet sheet(40.0, false);
    sheet.start_face(ModelSheet::Face::Front, 3.0);
    sheet.text(QStringLiteral("PRODUZIDO\nNO BRASIL"), ORIGIN, 1);
    sheet.text(BEMTEVI_CNPJ, CNPJ, 2);
    sheet.text(QStringLiteral("COMPOSIÇÃO:\n95% ALGODÃO\n5% ELASTANO"), COMPOSITION, 3, 8, false, 2.0);
    sheet.symbols(baby(), POSIX_ROOT, 4, {}, 2.0);
    sheet.text(QStringLiteral("2"), GRADE, 5, 12, true);
    sheet.item(ean13("789456123001"));
    return sheet.document(label(40.0, 2, 3.0, 2.0), BOTTOM_MM);
}

// A frame around the blocks, below the seam, and a QR code to the store's care page.
Document bemtevi_conjunto()
{
    constexpr double WIDTH = 45.0;
    constexpr double SEAM = 4.0;
    constexpr double FRAME_INSET = 2.0;
    ModelSheet sheet(WIDTH, false);
    sheet.start_face(ModelSheet::Face::Front, SEAM + 3.5);
    sheet.text(QStringLiteral("FEITO NO\nBRASIL"), ORIGIN, 1);
    sheet.text(BEMTEVI_CNPJ, CNPJ, 2);
    sheet.text(QStringLiteral("COMPOSIÇÃO:\n100% ALGODÃO"), COMPOSITION, 3, 8, false, 2.0);
    sheet.symbols(kids_cotton(), WINDOWS_ROOT, 4, {}, 2.0);
    sheet.text(QStringLiteral("4"), GRADE, 5, 14, true);
    sheet.item(qr_code("https://bemtevikids.com.br/cuidados"), 0.0);
    const double frame_bottom = sheet.cursor_mm() + 2.0;
    sheet.start_face(ModelSheet::Face::Front, SEAM + 1.0);
    sheet.item(frame(WIDTH, FRAME_INSET, SEAM + 1.0, frame_bottom), 0.0);
    return sheet.document(label(WIDTH, 1, 0.0, 0.0, SEAM), FRAME_INSET);
}

// Three columns, the swimwear symbols in two rows of three and a special message.
Document litoral_biquini()
{
    ModelSheet sheet(45.0, false);
    sheet.start_face(ModelSheet::Face::Front, 7.0);
    sheet.text(QStringLiteral("FEITO NO BRASIL"), ORIGIN, 1);
    sheet.text(LITORAL_CNPJ, CNPJ, 2);
    sheet.text(QStringLiteral("COMPOSIÇÃO:\n82% POLIAMIDA\n18% ELASTANO"), COMPOSITION, 3, 8, false, 2.0);
    sheet.symbols(swimwear(), POSIX_ROOT, 4, {3, 3}, 2.0);
    sheet.text(QStringLiteral("EVITAR CONTATO COM\nPROTETOR SOLAR"), MESSAGE, 5);
    sheet.text(QStringLiteral("P"), GRADE, 6, 12, true);
    return sheet.document(label(45.0, 3, 2.0, 1.0, 4.0), BOTTOM_MM);
}

// Single face, with a QR code to the store's care page.
Document litoral_saida_de_praia()
{
    ModelSheet sheet(45.0, false);
    sheet.start_face(ModelSheet::Face::Front, 3.0);
    sheet.text(QStringLiteral("FABRICADO\nNO BRASIL"), ORIGIN, 1);
    sheet.text(LITORAL_CNPJ, CNPJ, 2);
    sheet.text(QStringLiteral("COMPOSIÇÃO:\n100% VISCOSE"), COMPOSITION, 3, 8, false, 2.0);
    sheet.symbols(viscose(), WINDOWS_ROOT, 4, {}, 2.0);
    sheet.text(QStringLiteral("G"), GRADE, 5, 14, true);
    sheet.item(qr_code("https://litoralmodapraia.com.br/cuidados"));
    return sheet.document(label(45.0), BOTTOM_MM);
}

// For export: origin, composition and care instructions in Portuguese,
// Spanish and English, written as the content assistants write them. The
// composition shares its lines (legend and fibre names joined by " / "); the
// origin and the instructions, too long for that, take one language per line,
// the instructions in words below the symbols. 75 mm holds the composition's
// legend clear of the sides at the smallest letter size of a regulated text.
Document litoral_biquini_exportacao()
{
    constexpr double WIDTH = 75.0;
    const content_languages::Choice shared_lines{content_languages::ALL_LANGUAGES, false};
    const content_languages::Choice one_per_line{content_languages::ALL_LANGUAGES, true};
    const QList<QStringList> files = swimwear();
    QStringList symbol_paths;
    for (const QStringList &file : files)
        symbol_paths << POSIX_ROOT + QLatin1Char('/') + file.join(QLatin1Char('/'));

    ModelSheet sheet(WIDTH, false);
    sheet.start_face(ModelSheet::Face::Front, 7.0);
    sheet.text(origin_texts::translated(QStringLiteral("FEITO NO BRASIL"), one_per_line), ORIGIN, 1);
    sheet.text(LITORAL_CNPJ, CNPJ, 2);
    const std::vector<composition_text::CompositionRow> rows{{82.0, QStringLiteral("POLIAMIDA")},
                                                             {18.0, QStringLiteral("ELASTANO")}};
    sheet.text(composition_text::composed_text(rows, true, shared_lines), COMPOSITION, 3, 8, false, 2.0);
    sheet.symbols(files, POSIX_ROOT, 4, {6}, 2.0);
    sheet.text(care_instructions::instructions_text(symbol_paths, one_per_line), INSTRUCTIONS, 5, 8, false, 2.0);
    sheet.text(QStringLiteral("M"), GRADE, 6, 12, true);
    return sheet.document(label(WIDTH, 1, 0.0, 0.0, 4.0), BOTTOM_MM);
}

} // namespace

namespace store_models {

std::vector<std::pair<QString, Document>> build()
{
    std::vector<std::pair<QString, Document>> models;
    models.emplace_back(QStringLiteral("aurora_camiseta_basica.nvx"), aurora_camiseta_basica());
    // The extension in capitals: the store lists it all the same.
    models.emplace_back(QStringLiteral("aurora_moletom.NVX"), aurora_moletom());
    models.emplace_back(QStringLiteral("bemtevi_body_infantil.nvx"), bemtevi_body_infantil());
    models.emplace_back(QStringLiteral("bemtevi_conjunto.nvx"), bemtevi_conjunto());
    models.emplace_back(QStringLiteral("litoral_biquini.nvx"), litoral_biquini());
    models.emplace_back(QStringLiteral("litoral_biquini_exportacao.nvx"), litoral_biquini_exportacao());
    models.emplace_back(QStringLiteral("litoral_saida_de_praia.nvx"), litoral_saida_de_praia());
    return models;
}

QStringList write_all(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw NvxError(QStringLiteral("Não foi possível criar a pasta ") + folder);
    QStringList written;
    for (const auto &[name, document] : build()) {
        const QString path = QDir(folder).filePath(name);
        ProjectIO::save(path, document);
        written << path;
    }
    return written;
}

} // namespace store_models
