// The label check: findings, the label's faces and seam bands, CNPJ check
// digits, and the rules about the label's content; the rules about printing
// are in label_check_print.cpp.
#include "rules/label_check.h"

#include "base/units.h"
#include "model/data_fields.h"
#include "rules/care_symbol_rules.h"
#include "rules/composition_text.h"
#include "rules/label_check_records.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

namespace label_check {

using namespace detail;

QString severity_text(Severity severity) { return severity == Severity::Erro ? QStringLiteral("Erro") : QStringLiteral("Aviso"); }

QString finding_line(const Finding &finding) { return severity_text(finding.severity) + QStringLiteral(": ") + finding.message; }

bool has_error(const std::vector<Finding> &findings)
{
    for (const Finding &f : findings)
        if (f.severity == Severity::Erro)
            return true;
    return false;
}

QList<QRectF> face_rects(const LabelConfig &config)
{
    const double w = config.width_mm * MM_TO_PX;
    const double h = config.height_mm * MM_TO_PX;
    if (!config.duplex_mode)
        return {QRectF(0, 0, w, h)};
    const double face_h = std::max(1.0, h / 2);
    return {QRectF(0, 0, w, face_h), QRectF(w + FACE_GAP_MM * MM_TO_PX, 0, w, face_h)};
}

QList<QRectF> seam_bands(const LabelConfig &config)
{
    QList<QRectF> bands;
    const double margin = std::max(0.0, config.seam_margin_mm);
    if (!(margin > 0))
        return bands;
    const QList<QRectF> faces = face_rects(config);
    for (int i = 0; i < faces.size(); ++i) {
        const QRectF r = faces[i];
        const double depth = std::min(margin * MM_TO_PX, std::max(1.0, r.height()));
        bands << (i == 0 ? QRectF(r.left(), r.top(), r.width(), depth) : QRectF(r.left(), r.bottom() - depth, r.width(), depth));
    }
    return bands;
}

// ---------------------------------------------------------------- CNPJ

int cnpj_char_value(QChar c) { return int(c.unicode()) - 48; }

QString cnpj_check_digits(const QString &base)
{
    static const QRegularExpression base_pattern(QStringLiteral("^[0-9A-Z]{12}$"));
    if (!base_pattern.match(base).hasMatch())
        return QString();
    auto digit = [](const QString &chars) {
        // Weights 2 … 9 from the right, starting again at 2 after 9.
        int sum = 0;
        int weight = 2;
        for (int i = chars.size() - 1; i >= 0; --i) {
            sum += cnpj_char_value(chars[i]) * weight;
            weight = weight == 9 ? 2 : weight + 1;
        }
        const int rest = sum % 11;
        return rest < 2 ? 0 : 11 - rest;
    };
    const int first = digit(base);
    const int second = digit(base + QString::number(first));
    return QString::number(first) + QString::number(second);
}

bool cnpj_is_valid(const QString &cnpj)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
    if (!pattern.match(cnpj).hasMatch())
        return false;
    return cnpj_check_digits(cnpj.left(12)) == cnpj.right(2);
}

std::optional<QString> find_cnpj(const QString &text)
{
    const QString upper = text.toUpper();
    // 00.000.000/0000-00, with any of its separators left out.
    static const QRegularExpression pattern(QStringLiteral(
        "(?<![0-9A-Z./-])([0-9A-Z]{2})(\\.?)([0-9A-Z]{3})(\\.?)([0-9A-Z]{3})(/?)([0-9A-Z]{4})(-?)([0-9]{2})(?![0-9A-Z])"));
    QRegularExpressionMatchIterator it = pattern.globalMatch(upper);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString cnpj = m.captured(1) + m.captured(3) + m.captured(5) + m.captured(7) + m.captured(9);
        const bool punctuated = !(m.captured(2) + m.captured(4) + m.captured(6) + m.captured(8)).isEmpty();
        // Fourteen characters in one piece: a word of letters is no CNPJ, so
        // at least half of the twelve base characters must be digits.
        int digits = 0;
        for (int i = 0; i < 12; ++i)
            digits += cnpj[i].isDigit() ? 1 : 0;
        if (punctuated || digits >= 6)
            return cnpj;
    }
    return std::nullopt;
}

static QString format_cnpj(const QString &c)
{
    return c.mid(0, 2) + QLatin1Char('.') + c.mid(2, 3) + QLatin1Char('.') + c.mid(5, 3) + QLatin1Char('/') + c.mid(8, 4)
           + QLatin1Char('-') + c.mid(12, 2);
}

// ---------------------------------------------------------------- symbols

std::optional<int> symbol_process(const QString &path)
{
    const QString folder = care_symbol_rules::parent_folder_name(path);
    const QStringList folders = care_symbol_rules::ordered_symbol_folders();
    for (int i = 0; i < folders.size(); ++i)
        if (folder.compare(folders[i], Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

namespace {

// Drying, ironing and professional cleaning each allow two symbols of
// different sub-kinds: tumble and natural drying; an ironing temperature and
// the steam prohibition that goes with it; dry and wet cleaning.
int symbol_sub_kind(int process, const QString &path)
{
    const QString name = folded(file_name_of(path));
    if (process == 2)
        return name.contains(QStringLiteral("secadora")) ? 1 : 0;
    if (process == 3) {
        // "Passar a ferro sem vapor" alone; "até 110 °C, sem vapor" is a
        // temperature. The file's order number is not part of its meaning.
        static const QRegularExpression order_number(QStringLiteral("^\\s*\\d+[a-z]?\\s*-\\s*"));
        static const QRegularExpression digit(QStringLiteral("\\d"));
        const QString meaning = QString(name).remove(order_number);
        return meaning.contains(QStringLiteral("sem vapor")) && !meaning.contains(digit) ? 1 : 0;
    }
    if (process == 4)
        return name.contains(QStringLiteral("umida")) ? 1 : 0;
    return 0;
}

const QStringList PROCESS_NAMES{QStringLiteral("lavagem"), QStringLiteral("alvejamento"), QStringLiteral("secagem"),
                                QStringLiteral("passadoria"), QStringLiteral("limpeza profissional")};

} // namespace

// ---------------------------------------------------------------- rules

std::vector<Finding> check_empty_design(const Document &document)
{
    if (!document.items.empty())
        return {};
    return {finding(Severity::Aviso, QStringLiteral("A etiqueta está vazia: não há nada para imprimir. "
                                                    "Insira o conteúdo antes de imprimir."))};
}

std::vector<Finding> check_fields(const Document &document, const CheckSettings &settings)
{
    if (settings.fields_filled)
        return {};
    QStringList captions;
    for (const QString &name : data_fields::document_fields(document))
        captions << QStringLiteral("{{%1}}").arg(name);
    if (captions.isEmpty())
        return {};
    QList<int> items;
    for (size_t i = 0; i < document.items.size(); ++i)
        if (data_fields::has_fields(data_fields::field_text(document.items[i])))
            items << int(i);
    const QString message =
        captions.size() == 1
            ? QStringLiteral("A etiqueta tem o campo %1, que só é preenchido em \"Imprimir lote…\"; em \"Imprimir\" ele "
                             "sai como está escrito.")
                  .arg(captions.first())
            : QStringLiteral("A etiqueta tem campos (%1) que só são preenchidos em \"Imprimir lote…\"; em \"Imprimir\" "
                             "eles saem como estão escritos.")
                  .arg(captions.join(QStringLiteral(", ")));
    return {finding(Severity::Aviso, message, items)};
}

std::vector<Finding> check_mandatory_content(const Document &document)
{
    std::vector<Finding> found;
    auto has_text = [&](ContentRole role) {
        for (const Record &record : document.items)
            if (is_text_with_role(record, role) && !text_of(record, "text").trimmed().isEmpty())
                return true;
        return false;
    };
    if (!has_text(ContentRole::ManufacturerCnpj))
        found.push_back(finding(Severity::Erro, QStringLiteral("Falta a identificação do fabricante com o CNPJ. Insira a "
                                                               "linha do fabricante pelo assistente de CNPJ.")));
    if (!has_text(ContentRole::ProductOrigin))
        found.push_back(finding(Severity::Erro, QStringLiteral("Falta o país de origem. Insira a origem do "
                                                               "produto pelo assistente de origem.")));
    if (!has_text(ContentRole::Composition))
        found.push_back(finding(Severity::Erro, QStringLiteral("Falta a composição. Insira a composição "
                                                               "pelo assistente de composição.")));
    bool has_symbols = false;
    QList<int> empty_groups;
    for (size_t i = 0; i < document.items.size(); ++i) {
        if (!kind_table::is_kind(document.items[i], Kind::LaundrySymbols))
            continue;
        if (symbol_paths_of(document.items[i]).isEmpty())
            empty_groups << int(i);
        else
            has_symbols = true;
    }
    if (!has_symbols)
        found.push_back(finding(Severity::Erro,
                                empty_groups.isEmpty() ? QStringLiteral("Faltam os símbolos de cuidados. Insira-os pelo "
                                                                        "assistente de símbolos.")
                                                       : QStringLiteral("O grupo de símbolos de cuidados está vazio. Escolha "
                                                                        "os símbolos pelo assistente de símbolos."),
                                empty_groups));
    if (!has_text(ContentRole::Grade))
        found.push_back(finding(Severity::Aviso, QStringLiteral("Falta o tamanho. Insira o tamanho pelo "
                                                                "assistente de tamanhos, se a peça tiver um.")));
    return found;
}

std::vector<Finding> check_cnpj(const Document &document)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        if (!is_text_with_role(record, ContentRole::ManufacturerCnpj))
            continue;
        const QString text = text_of(record, "text");
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<QString> cnpj = find_cnpj(text);
        if (!cnpj) {
            found.push_back(finding(Severity::Erro,
                                    QStringLiteral("A linha do fabricante não tem um CNPJ reconhecível. Escreva "
                                                   "o CNPJ como 00.000.000/0000-00."),
                                    {int(i)}));
        } else if (!cnpj_is_valid(*cnpj)) {
            found.push_back(finding(Severity::Erro,
                                    QStringLiteral("O CNPJ %1 tem dígitos verificadores errados (pelo número, "
                                                   "seriam %2). Confira o CNPJ do fabricante.")
                                        .arg(format_cnpj(*cnpj), cnpj_check_digits(cnpj->left(12))),
                                    {int(i)}));
        }
    }
    return found;
}

namespace {

// The parts of a composition: a line that ends in a colon and holds no
// percentage (other than the legend) opens a part of its own, such as
// "FORRO:"; each part totals 100 % on its own.
struct CompositionPart {
    QString name;
    QStringList lines;
};

// A line that begins with a share may hold several: "70% ALGODÃO 30%
// POLIÉSTER" (or with a comma, a semicolon, a slash or a dash between them)
// is one share after the other. A line that begins with a material is left
// whole.
QStringList shares_of_line(const QString &line)
{
    static const QRegularExpression starts_with_share(QStringLiteral("^[0-9]+(?:[.,][0-9]+)?\\s*%"));
    static const QRegularExpression next_share(
        QStringLiteral("(?<=[^\\s0-9.,])(?:\\s*[,;/+-]\\s*|\\s+)(?=[0-9]+(?:[.,][0-9]+)?\\s*%)"));
    if (!starts_with_share.match(line).hasMatch())
        return {line};
    QStringList shares;
    for (const QString &share : line.split(next_share, Qt::SkipEmptyParts))
        if (!share.trimmed().isEmpty())
            shares << share.trimmed();
    return shares;
}

QList<CompositionPart> composition_parts(const QString &text)
{
    // "FORRO: 100% POLIÉSTER": a part's name and its shares on one line.
    static const QRegularExpression named_shares(QStringLiteral("^([^:%0-9]+):\\s*([0-9]+(?:[.,][0-9]+)?\\s*%.*)$"));
    QList<CompositionPart> parts{CompositionPart{}};
    auto open_part = [&parts](const QString &name) {
        if (parts.last().lines.isEmpty() && parts.last().name.isEmpty())
            parts.last().name = name;
        else
            parts << CompositionPart{name, {}};
    };
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &raw : normalised.split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (line.isEmpty() || composition_text::_text_has_composition_legend(line))
            continue;
        if (line.endsWith(QLatin1Char(':')) && !line.contains(QLatin1Char('%'))) {
            open_part(line.chopped(1).trimmed());
            continue;
        }
        const QRegularExpressionMatch named = named_shares.match(line);
        if (named.hasMatch()) {
            // The legend before the shares ("COMPOSIÇÃO: 100% ALGODÃO") names no part.
            const QString name = named.captured(1).trimmed();
            if (!composition_text::_text_has_composition_legend(name))
                open_part(name);
            line = named.captured(2).trimmed();
        }
        parts.last().lines << shares_of_line(line);
    }
    return parts;
}

// " em espanhol": the language of a composition's block in a finding.
QString language_phrase(composition_text::Language language)
{
    return QStringLiteral(" em ") + content_languages::display_name(language).toLower();
}

} // namespace

std::vector<Finding> check_composition(const Document &document)
{
    static const QRegularExpression percent_only(QStringLiteral("^[0-9]+(?:[.,][0-9]+)?\\s*%$"));
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        if (!is_text_with_role(record, ContentRole::Composition))
            continue;
        const QString text = text_of(record, "text");
        if (text.trimmed().isEmpty())
            continue;
        // A composition written one language after the other is checked language by language.
        const std::vector<composition_text::LanguageBlock> blocks = composition_text::language_blocks(text);
        for (const composition_text::LanguageBlock &block : blocks) {
            const QString in_language = blocks.size() > 1 && block.language ? language_phrase(*block.language) : QString();
            for (const CompositionPart &part : composition_parts(block.lines.join(QLatin1Char('\n')))) {
                const QString where =
                    (part.name.isEmpty() ? QStringLiteral("A composição") : QStringLiteral("A composição de %1").arg(part.name))
                    + in_language;
                const std::vector<composition_text::CompositionRow> rows =
                    composition_text::_parse_initial_text(part.lines.join(QLatin1Char('\n')));
                if (rows.empty()) {
                    if (!part.name.isEmpty())
                        found.push_back(finding(Severity::Erro,
                                                QStringLiteral("%1 não tem materiais. Informe os materiais e seus "
                                                               "percentuais.")
                                                    .arg(where),
                                                {int(i)}));
                    continue;
                }
                double total = 0.0;
                bool empty_material = false;
                bool has_percent = false;
                bool in_order = true;
                double previous = 1e9;
                for (const composition_text::CompositionRow &row : rows) {
                    if (percent_only.match(row.material).hasMatch()) {
                        empty_material = true;
                        continue;
                    }
                    if (row.percent > 0) {
                        has_percent = true;
                        total += row.percent;
                        if (row.percent > previous + 1e-9)
                            in_order = false;
                        previous = row.percent;
                    }
                }
                total = composition_text::round_percent(total);
                if (!has_percent && !empty_material) {
                    found.push_back(finding(Severity::Erro,
                                            QStringLiteral("%1 não tem percentuais legíveis. Escreva cada material "
                                                           "com seu percentual na frente (ex.: 100% ALGODÃO), de "
                                                           "preferência pelo assistente de composição.")
                                                .arg(where),
                                            {int(i)}));
                    continue;
                }
                if (empty_material)
                    found.push_back(finding(Severity::Erro,
                                            QStringLiteral("%1 tem um percentual sem material. Informe o material "
                                                           "de cada percentual.")
                                                .arg(where),
                                            {int(i)}));
                if (!has_percent)
                    continue;
                if (std::abs(total - 100.0) > 0.009)
                    found.push_back(finding(Severity::Erro,
                                            QStringLiteral("%1 totaliza %2%; precisa totalizar 100%. Corrija os "
                                                           "percentuais pelo assistente de composição.")
                                                .arg(where, composition_text::_format_percent(total)),
                                            {int(i)}));
                if (!in_order)
                    found.push_back(finding(Severity::Erro,
                                            QStringLiteral("%1 não está em ordem decrescente de percentual. Abra o "
                                                           "assistente de composição e insira de novo: ele ordena "
                                                           "os materiais.")
                                                .arg(where),
                                            {int(i)}));
            }
        }
    }
    return found;
}

std::vector<Finding> check_care_symbols(const Document &document)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        if (!kind_table::is_kind(record, Kind::LaundrySymbols))
            continue;
        const QStringList paths = symbol_paths_of(record);
        if (paths.isEmpty())
            continue;
        int last = -1;
        bool in_order = true;
        std::map<std::pair<int, int>, int> per_kind;
        QList<int> present;
        for (const QString &path : paths) {
            const std::optional<int> process = symbol_process(path);
            if (!process)
                continue;
            if (*process < last)
                in_order = false;
            last = std::max(last, *process);
            ++per_kind[{*process, symbol_sub_kind(*process, path)}];
            if (!present.contains(*process))
                present << *process;
        }
        if (!in_order)
            found.push_back(finding(Severity::Aviso,
                                    QStringLiteral("Os símbolos de cuidados estão fora de ordem. A ordem é "
                                                   "lavagem, alvejamento, secagem, passadoria e limpeza "
                                                   "profissional; refaça o grupo pelo assistente de símbolos."),
                                    {int(i)}));
        for (const auto &[key, count] : per_kind) {
            if (count <= 1)
                continue;
            const int process = key.first;
            QString detail;
            if (process == 2)
                detail = key.second == 1 ? QStringLiteral(" (um de secadora e um de secagem natural são permitidos)")
                                         : QStringLiteral(" (um de secagem natural e um de secadora são permitidos)");
            else if (process == 3)
                detail = QStringLiteral(" (um de temperatura e um sem vapor são permitidos)");
            else if (process == 4)
                detail = QStringLiteral(" (um de limpeza a seco e um de limpeza úmida são permitidos)");
            // Two instructions for one process contradict each other.
            found.push_back(finding(Severity::Erro,
                                    QStringLiteral("Há %1 símbolos do mesmo tipo de %2%3. Deixe apenas um.")
                                        .arg(count)
                                        .arg(PROCESS_NAMES[process], detail),
                                    {int(i)}));
        }
        for (int process = 0; process < PROCESS_NAMES.size(); ++process)
            if (!present.isEmpty() && !present.contains(process))
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("Falta o símbolo de %1. Escolha-o no assistente de "
                                                       "símbolos (também há os símbolos de proibição).")
                                            .arg(PROCESS_NAMES[process]),
                                        {int(i)}));
    }
    return found;
}

std::vector<Finding> check_label(const Document &document, const CheckSettings &settings, const Measurements *measurements)
{
    const Measurements none;
    const Measurements &measured = measurements ? *measurements : none;
    std::vector<Finding> found;
    append(found, check_empty_design(document));
    append(found, check_fields(document, settings));
    append(found, check_mandatory_content(document));
    append(found, check_cnpj(document));
    append(found, check_composition(document));
    append(found, check_content_languages(document));
    append(found, check_trade_names(document));
    append(found, check_care_symbols(document));
    append(found, check_symbol_files(document, measured));
    append(found, check_picture_files(document, measured));
    append(found, check_glyphs(document, measured));
    append(found, check_placement(document, measured));
    append(found, check_legibility(document, measured));
    append(found, check_line_contact(document, measured));
    append(found, check_barcodes(document, settings, measured));
    append(found, check_strokes(document, settings, measured));
    // Errors first, each severity in rule order.
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        return a.severity == Severity::Erro && b.severity != Severity::Erro;
    });
    return found;
}

} // namespace label_check
