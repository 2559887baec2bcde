// The label check's rules about printing: symbol files, where items lie,
// letter height, barcodes and QR codes in dots, strokes after thresholding.
#include "rules/label_check.h"
#include "rules/label_check_records.h"

#include "model/data_fields.h"

#include <cmath>

namespace label_check {

using namespace detail;

namespace {

// A barcode's or QR code's value that is filled from each row of data.
bool value_has_fields(const Record &record)
{
    return (kind_table::is_kind(record, Kind::Barcode) || kind_table::is_kind(record, Kind::QRCode))
           && data_fields::has_fields(text_of(record, "value"));
}

} // namespace

std::vector<Finding> check_symbol_files(const Document &document, const Measurements &measurements)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m || m->missing_symbols.isEmpty())
            continue;
        const QStringList paths = symbol_paths_of(document.items[i]);
        QStringList names;
        for (int index : m->missing_symbols)
            names << (index >= 0 && index < paths.size() ? file_name_of(paths[index]) : QString::number(index + 1));
        found.push_back(finding(Severity::Erro,
                                QStringLiteral("Símbolo de cuidados não encontrado (sai como um quadro "
                                               "riscado): %1. Escolha os símbolos de novo pelo assistente.")
                                    .arg(names.join(QStringLiteral(", "))),
                                {int(i)}));
    }
    return found;
}

std::vector<Finding> check_picture_files(const Document &document, const Measurements &measurements)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m || !m->picture_unreadable)
            continue;
        found.push_back(finding(Severity::Erro,
                                QStringLiteral("O arquivo da imagem não pode ser lido e a imagem não sai na "
                                               "impressão: %1. Confira se o arquivo existe e escolha-o de novo "
                                               "nas propriedades da imagem.")
                                    .arg(file_name_of(text_of(document.items[i], "path"))),
                                {int(i)}));
    }
    return found;
}

std::vector<Finding> check_glyphs(const Document &document, const Measurements &measurements)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m || m->missing_glyphs.isEmpty())
            continue;
        QStringList named;
        for (char32_t c : m->missing_glyphs)
            named << QStringLiteral("\"%1\" (U+%2)")
                         .arg(QString::fromUcs4(&c, 1),
                              QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        const bool one = named.size() == 1;
        found.push_back(
            finding(Severity::Aviso,
                    QStringLiteral("%1 tem %2 %3, que a fonte da etiqueta não desenha: %4 como um "
                                   "quadrado vazio. Apague %5 ou troque a fonte do texto.")
                        .arg(item_name(document.items[i]), one ? QStringLiteral("o caractere") : QStringLiteral("os caracteres"),
                             named.join(QStringLiteral(", ")), one ? QStringLiteral("sai") : QStringLiteral("saem"),
                             one ? QStringLiteral("o caractere") : QStringLiteral("esses caracteres")),
                    {int(i)}));
    }
    return found;
}

std::vector<Finding> check_line_contact(const Document &document, const Measurements &measurements)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m || m->touching_lines.isEmpty())
            continue;
        QStringList pairs;
        for (int line : m->touching_lines)
            pairs << QStringLiteral("%1 e %2").arg(line + 1).arg(line + 2);
        const Record &record = document.items[i];
        found.push_back(finding(Severity::Aviso,
                                QStringLiteral("%1, as letras de uma linha encostam nas da linha de baixo (linhas "
                                               "%2, espaçamento entre linhas %3) e se juntam na impressão. Aumente "
                                               "o espaçamento entre linhas nas propriedades do texto.")
                                    .arg(with_preposition(QStringLiteral("Em"), item_name(record)),
                                         pairs.join(QStringLiteral("; ")), number(real_of(record, "line_spacing", 0.8), 2)),
                                {int(i)}));
    }
    return found;
}

std::vector<Finding> check_placement(const Document &document, const Measurements &measurements)
{
    std::vector<Finding> found;
    const QList<QRectF> faces = face_rects(document.config);
    const QList<QRectF> bands = seam_bands(document.config);
    constexpr double TOLERANCE = 0.5; // scene units: half a unit of rounding is not outside
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        const std::optional<QRectF> rect = item_scene_rect(record, measurement_at(measurements, i));
        if (!rect)
            continue;
        const QRectF r = *rect;
        const QString name = item_name(record);
        bool inside = false;
        int touching = 0;
        for (const QRectF &face : faces) {
            if (face.adjusted(-TOLERANCE, -TOLERANCE, TOLERANCE, TOLERANCE).contains(r))
                inside = true;
            if (face.intersects(r))
                ++touching;
        }
        if (!inside) {
            QString message;
            if (touching == 0)
                message = QStringLiteral("%1 está fora da etiqueta e não sai na impressão. Arraste o item "
                                         "para dentro da etiqueta ou apague o item.")
                              .arg(name);
            else if (touching > 1 || (faces.size() > 1 && r.left() < faces[0].right() && r.right() > faces[1].left()))
                message = QStringLiteral("%1 atravessa o espaço entre a frente e o verso: uma parte não sai "
                                         "na impressão. Deixe o item inteiro em uma das faces.")
                              .arg(name);
            else
                message = QStringLiteral("%1 sai da borda da etiqueta: a parte de fora não será impressa. "
                                         "Arraste o item para dentro ou diminua o item.")
                              .arg(name);
            found.push_back(finding(Severity::Erro, message, {int(i)}));
            continue;
        }
        for (const QRectF &band : bands) {
            if (band.intersects(r.adjusted(TOLERANCE, TOLERANCE, -TOLERANCE, -TOLERANCE))) {
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("%1 invade a margem de costura e ficará dentro da "
                                                       "costura. Afaste o item da margem.")
                                            .arg(name),
                                        {int(i)}));
                break;
            }
        }
    }
    return found;
}

std::vector<Finding> check_legibility(const Document &document, const Measurements &measurements)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        const QString role = role_of(record);
        if (!kind_table::is_kind(record, Kind::Text) || text_of(record, "text").trimmed().isEmpty())
            continue;
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m || !m->cap_height_mm || *m->cap_height_mm >= MIN_CAP_HEIGHT_MM - 1e-9)
            continue;
        const double cap = *m->cap_height_mm;
        const double size = real_of(record, "font_size", 12);
        const int needed = cap > 0 ? int(std::ceil(size * MIN_CAP_HEIGHT_MM / cap - 1e-9)) : 0;
        // The regulated texts have a legal minimum; any other text is simply
        // too small to read below the same height.
        QString message = is_regulated_role(role)
                              ? QStringLiteral("As letras %1 medem %2 mm de altura impressas; o mínimo é 2 mm.")
                                    .arg(with_preposition(QStringLiteral("de"), role_name(role)), number(cap, 2))
                              : QStringLiteral("As letras %1 medem %2 mm de altura impressas: texto ilegível abaixo de 2 mm.")
                                    .arg(with_preposition(QStringLiteral("de"), item_name_in_sentence(record)), number(cap, 2));
        if (needed > 0)
            message += QStringLiteral(" Aumente a fonte para %1 pt.").arg(needed);
        found.push_back(finding(Severity::Aviso, message, {int(i)}));
    }
    return found;
}

std::vector<Finding> check_barcodes(const Document &document, const CheckSettings &settings, const Measurements &measurements)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m || value_has_fields(document.items[i]))
            continue;
        if (m->barcode_error && !m->barcode_error->isEmpty()) {
            found.push_back(finding(Severity::Erro,
                                    QStringLiteral("O código de barras não pode ser desenhado: %1 Corrija o "
                                                   "valor nas propriedades do código.")
                                        .arg(*m->barcode_error),
                                    {int(i)}));
            continue;
        }
        const QString kind = text_of(document.items[i], "barcode_kind");
        const std::optional<double> nominal = gs1_nominal_bar_height_mm(kind);
        if (nominal && m->barcode_bar_height_mm && m->barcode_module_mm && *m->barcode_module_mm > 0) {
            const double needed = gs1_min_bar_height_mm(*nominal, *m->barcode_module_mm);
            // "EAN13" is written "EAN-13", "UPCA" "UPC-A".
            const QString shown = kind.left(3) + QLatin1Char('-') + kind.mid(3);
            if (*m->barcode_bar_height_mm < needed - 0.005)
                found.push_back(
                    finding(Severity::Aviso,
                            QStringLiteral("As barras do código %1 medem %2 mm de altura; com o módulo "
                                           "de %3 mm (ampliação de %4%), o mínimo do GS1 é %5 mm. O "
                                           "leitor do caixa pode não ler: aumente a altura do código.")
                                .arg(shown, number(*m->barcode_bar_height_mm, 2), number(*m->barcode_module_mm, 3),
                                     number(*m->barcode_module_mm / GS1_NOMINAL_MODULE_MM * 100, 0), number(needed, 2)),
                            {int(i)}));
        }
        if (settings.dpi <= 0)
            continue;
        if (m->barcode_module_dots) {
            const double module = *m->barcode_module_dots;
            if (module < MIN_MODULE_DOTS - 1e-9) {
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("A barra estreita do código de barras mede %1 pontos a %2 "
                                                       "dpi; o mínimo é 2. Aumente a largura do código para %3 "
                                                       "vezes a atual.")
                                            .arg(number(module))
                                            .arg(settings.dpi)
                                            .arg(number(MIN_MODULE_DOTS / module, 2)),
                                        {int(i)}));
            } else if (std::abs(module - std::round(module)) > 0.05 && !m->barcode_bars_lost
                       && !(m->barcode_bar_spread_dots && *m->barcode_bar_spread_dots > 1)) {
                // (What the printed bars show, below, says it more precisely.)
                const double whole = std::round(module);
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("O módulo do código de barras mede %1 pontos a %2 dpi, não "
                                                       "um número inteiro: barras iguais sairão com larguras "
                                                       "diferentes (%3 ou %4 pontos). Ajuste a largura do código "
                                                       "para %5 vezes a atual (módulo de %6 pontos).")
                                            .arg(number(module, 2))
                                            .arg(settings.dpi)
                                            .arg(int(std::floor(module)))
                                            .arg(int(std::ceil(module)))
                                            .arg(number(whole / module, 3))
                                            .arg(int(whole)),
                                        {int(i)}));
            }
        }
        if (m->barcode_bars_lost)
            found.push_back(finding(Severity::Aviso,
                                    QStringLiteral("Barras do código de barras se juntam ou somem a %1 dpi: o leitor "
                                                   "pode não ler. Aumente a largura do código.")
                                        .arg(settings.dpi),
                                    {int(i)}));
        else if (m->barcode_bar_spread_dots && *m->barcode_bar_spread_dots > 1)
            found.push_back(finding(Severity::Aviso,
                                    QStringLiteral("Barras iguais do código de barras saem com larguras que variam "
                                                   "%1 pontos a %2 dpi. Ajuste a largura do código.")
                                        .arg(*m->barcode_bar_spread_dots)
                                        .arg(settings.dpi),
                                    {int(i)}));
        if (m->qr_module_dots) {
            const double module = *m->qr_module_dots;
            if (module < MIN_MODULE_DOTS - 1e-9)
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("O módulo do QR code mede %1 pontos a %2 dpi; o mínimo é "
                                                       "2 (o leitor pode não ler). Aumente o QR code.")
                                            .arg(number(module))
                                            .arg(settings.dpi),
                                        {int(i)}));
            else if (module < GOOD_QR_MODULE_DOTS - 1e-9)
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("O módulo do QR code mede %1 pontos a %2 dpi; recomenda-se "
                                                       "ao menos 3. Aumente o QR code se houver espaço.")
                                            .arg(number(module))
                                            .arg(settings.dpi),
                                        {int(i)}));
        }
    }
    return found;
}

std::optional<double> gs1_nominal_bar_height_mm(const QString &kind)
{
    if (kind == QLatin1String("EAN13") || kind == QLatin1String("UPCA") || kind == QLatin1String("UPCE"))
        return 22.85;
    if (kind == QLatin1String("EAN8"))
        return 18.23;
    return std::nullopt;
}

double gs1_min_bar_height_mm(double nominal_height_mm, double module_mm)
{
    return nominal_height_mm * std::max(GS1_MIN_MAGNIFICATION, module_mm / GS1_NOMINAL_MODULE_MM);
}

std::vector<Finding> check_strokes(const Document &document, const CheckSettings &settings, const Measurements &measurements)
{
    std::vector<Finding> found;
    if (settings.dpi <= 0)
        return found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m)
            continue;
        if (m->frame_line_dots && *m->frame_line_dots < 1.0 - 1e-9)
            found.push_back(finding(Severity::Aviso,
                                    QStringLiteral("A linha da moldura mede %1 ponto a %2 dpi e pode sair falhada "
                                                   "ou sumir. Engrosse a linha.")
                                        .arg(number(*m->frame_line_dots))
                                        .arg(settings.dpi),
                                    {int(i)}));
        const QStringList paths = symbol_paths_of(document.items[i]);
        auto names = [&](const QList<int> &indices) {
            QStringList list;
            for (int index : indices)
                list << (index >= 0 && index < paths.size() ? file_name_of(paths[index]) : QString::number(index + 1));
            return list.join(QStringLiteral(", "));
        };
        if (!m->vanishing_symbols.isEmpty())
            found.push_back(finding(Severity::Aviso,
                                    QStringLiteral("Traços de símbolos de cuidados somem a %1 dpi: %2. Aumente o "
                                                   "grupo de símbolos.")
                                        .arg(settings.dpi)
                                        .arg(names(m->vanishing_symbols)),
                                    {int(i)}));
        if (!m->merging_symbols.isEmpty())
            found.push_back(finding(Severity::Aviso,
                                    QStringLiteral("Traços de símbolos de cuidados se juntam em manchas a %1 dpi: "
                                                   "%2. Aumente o grupo de símbolos.")
                                        .arg(settings.dpi)
                                        .arg(names(m->merging_symbols)),
                                    {int(i)}));
    }
    return found;
}

} // namespace label_check
