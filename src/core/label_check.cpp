#include "core/label_check.h"

#include "core/care_symbol_rules.h"
#include "core/composition_text.h"
#include "core/units.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTransform>

#include <cmath>
#include <map>

namespace label_check {

namespace {

const QString ROLE_ORIGIN = QStringLiteral("product_origin");
const QString ROLE_CNPJ = QStringLiteral("manufacturer_cnpj");
const QString ROLE_COMPOSITION = QStringLiteral("composition");
const QString ROLE_GRADE = QStringLiteral("grade");

QString text_of(const Record &record, const char *key)
{
    try {
        return record_values::text_or(record, key, QString());
    } catch (...) {
        return QString();
    }
}

double real_of(const Record &record, const char *key, double fallback)
{
    try {
        return record_values::real_or(record, key, fallback);
    } catch (...) {
        return fallback;
    }
}

QString kind_of(const Record &record)
{
    return record.is_object() ? text_of(record, "type") : QString();
}

QString role_of(const Record &record)
{
    return text_of(record, "custom_role").trimmed();
}

bool is_text_with_role(const Record &record, const QString &role)
{
    return kind_of(record) == QLatin1String("text") && role_of(record) == role;
}

QStringList symbol_paths_of(const Record &record)
{
    QStringList paths;
    const auto it = record.find("symbol_paths");
    if (it == record.end() || !it->is_array())
        return paths;
    for (const Record &path : *it)
        paths << (path.is_string() ? QString::fromStdString(path.get<std::string>()) : QString());
    return paths;
}

QString number(double value, int decimals = 1)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', decimals);
}

QString role_name(const QString &role)
{
    if (role == ROLE_ORIGIN)
        return QStringLiteral("a origem do produto");
    if (role == ROLE_CNPJ)
        return QStringLiteral("a linha do fabricante (CNPJ)");
    if (role == ROLE_COMPOSITION)
        return QStringLiteral("a composição");
    if (role == ROLE_GRADE)
        return QStringLiteral("o tamanho");
    return QStringLiteral("o texto");
}

QString kind_name(const QString &kind)
{
    if (kind == QLatin1String("text"))
        return QStringLiteral("O texto");
    if (kind == QLatin1String("frame"))
        return QStringLiteral("A moldura");
    if (kind == QLatin1String("image"))
        return QStringLiteral("A imagem");
    if (kind == QLatin1String("barcode"))
        return QStringLiteral("O código de barras");
    if (kind == QLatin1String("qrcode"))
        return QStringLiteral("O QR code");
    if (kind == QLatin1String("laundry_symbols"))
        return QStringLiteral("O grupo de símbolos de cuidados");
    return QStringLiteral("O item");
}

// The kind's name, and for a text its first line, so that two findings of
// the same kind can be told apart: O texto "INDÚSTRIA BRASILEIRA".
QString item_name(const Record &record)
{
    const QString kind = kind_of(record);
    if (kind != QLatin1String("text"))
        return kind_name(kind);
    QString first = text_of(record, "text").trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.isEmpty())
        return kind_name(kind);
    if (first.size() > 32)
        first = first.left(30).trimmed() + QStringLiteral("…");
    return QStringLiteral("O texto \"%1\"").arg(first);
}

QString file_name_of(const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.section(QLatin1Char('/'), -1);
}

QString folded(const QString &text)
{
    return composition_text::folded_for_matching(text);
}

const ItemMeasurement *measurement_at(const Measurements &measurements, size_t index)
{
    return index < measurements.size() ? &measurements[index] : nullptr;
}

// Where an item lies in scene units: measured, or from the record of the
// kinds that store their size (rotation about the item's origin).
std::optional<QRectF> item_scene_rect(const Record &record, const ItemMeasurement *measured)
{
    if (measured && measured->scene_rect)
        return measured->scene_rect;
    if (!record.is_object() || !record.contains("w") || !record.contains("h"))
        return std::nullopt;
    const QRectF local(0, 0, real_of(record, "w", 0), real_of(record, "h", 0));
    QTransform transform;
    transform.translate(real_of(record, "x", 0), real_of(record, "y", 0));
    transform.rotate(real_of(record, "rotation", 0));
    return transform.mapRect(local);
}

Finding finding(Severity severity, const QString &message, QList<int> items = {})
{
    return Finding{severity, message, std::move(items)};
}

void append(std::vector<Finding> &to, std::vector<Finding> from)
{
    for (Finding &f : from)
        to.push_back(std::move(f));
}

} // namespace

QString severity_text(Severity severity)
{
    return severity == Severity::Erro ? QStringLiteral("Erro") : QStringLiteral("Aviso");
}

QString finding_line(const Finding &finding)
{
    return severity_text(finding.severity) + QStringLiteral(": ") + finding.message;
}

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
        bands << (i == 0 ? QRectF(r.left(), r.top(), r.width(), depth)
                         : QRectF(r.left(), r.bottom() - depth, r.width(), depth));
    }
    return bands;
}

// ---------------------------------------------------------------- CNPJ

int cnpj_char_value(QChar c)
{
    return int(c.unicode()) - 48;
}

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
    return c.mid(0, 2) + QLatin1Char('.') + c.mid(2, 3) + QLatin1Char('.') + c.mid(5, 3) + QLatin1Char('/') +
           c.mid(8, 4) + QLatin1Char('-') + c.mid(12, 2);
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

// Drying and professional cleaning each allow two symbols of different
// sub-kinds: tumble and natural drying, dry and wet cleaning.
int symbol_sub_kind(int process, const QString &path)
{
    const QString name = folded(file_name_of(path));
    if (process == 2)
        return name.contains(QStringLiteral("secadora")) ? 1 : 0;
    if (process == 4)
        return name.contains(QStringLiteral("umida")) ? 1 : 0;
    return 0;
}

const QStringList PROCESS_NAMES{QStringLiteral("lavagem"), QStringLiteral("alvejamento"),
                                QStringLiteral("secagem"), QStringLiteral("passadoria"),
                                QStringLiteral("limpeza profissional")};

} // namespace

// ---------------------------------------------------------------- rules

std::vector<Finding> check_empty_design(const Document &document)
{
    if (!document.items.empty())
        return {};
    return {finding(Severity::Aviso, QStringLiteral("A etiqueta está vazia: não há nada para imprimir. "
                                                    "Insira o conteúdo antes de imprimir."))};
}

std::vector<Finding> check_mandatory_content(const Document &document)
{
    std::vector<Finding> found;
    auto has_text = [&](const QString &role) {
        for (const Record &record : document.items)
            if (is_text_with_role(record, role) && !text_of(record, "text").trimmed().isEmpty())
                return true;
        return false;
    };
    if (!has_text(ROLE_CNPJ))
        found.push_back(finding(Severity::Erro,
                                QStringLiteral("Falta a identificação do fabricante com o CNPJ. Insira a "
                                               "linha do fabricante pelo assistente de CNPJ.")));
    if (!has_text(ROLE_ORIGIN))
        found.push_back(finding(Severity::Erro, QStringLiteral("Falta o país de origem. Insira a origem do "
                                                               "produto pelo assistente de origem.")));
    if (!has_text(ROLE_COMPOSITION))
        found.push_back(finding(Severity::Erro, QStringLiteral("Falta a composição. Insira a composição "
                                                               "pelo assistente de composição.")));
    bool has_symbols = false;
    QList<int> empty_groups;
    for (size_t i = 0; i < document.items.size(); ++i) {
        if (kind_of(document.items[i]) != QLatin1String("laundry_symbols"))
            continue;
        if (symbol_paths_of(document.items[i]).isEmpty())
            empty_groups << int(i);
        else
            has_symbols = true;
    }
    if (!has_symbols)
        found.push_back(finding(Severity::Erro,
                                empty_groups.isEmpty()
                                    ? QStringLiteral("Faltam os símbolos de cuidados. Insira-os pelo "
                                                     "assistente de símbolos.")
                                    : QStringLiteral("O grupo de símbolos de cuidados está vazio. Escolha "
                                                     "os símbolos pelo assistente de símbolos."),
                                empty_groups));
    if (!has_text(ROLE_GRADE))
        found.push_back(finding(Severity::Aviso, QStringLiteral("Falta o tamanho. Insira o tamanho pelo "
                                                                "assistente de tamanhos, se a peça tiver um.")));
    return found;
}

std::vector<Finding> check_cnpj(const Document &document)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        if (!is_text_with_role(record, ROLE_CNPJ))
            continue;
        const QString text = text_of(record, "text");
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<QString> cnpj = find_cnpj(text);
        if (!cnpj) {
            found.push_back(finding(Severity::Aviso,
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

QList<CompositionPart> composition_parts(const QString &text)
{
    QList<CompositionPart> parts{CompositionPart{}};
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &raw : normalised.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || composition_text::_text_has_composition_legend(line))
            continue;
        if (line.endsWith(QLatin1Char(':')) && !line.contains(QLatin1Char('%'))) {
            if (parts.last().lines.isEmpty() && parts.last().name.isEmpty())
                parts.last().name = line.chopped(1).trimmed();
            else
                parts << CompositionPart{line.chopped(1).trimmed(), {}};
            continue;
        }
        parts.last().lines << line;
    }
    return parts;
}

} // namespace

std::vector<Finding> check_composition(const Document &document)
{
    static const QRegularExpression percent_only(QStringLiteral("^[0-9]+(?:[.,][0-9]+)?\\s*%$"));
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        if (!is_text_with_role(record, ROLE_COMPOSITION))
            continue;
        const QString text = text_of(record, "text");
        if (text.trimmed().isEmpty())
            continue;
        for (const CompositionPart &part : composition_parts(text)) {
            const QString where = part.name.isEmpty()
                                      ? QStringLiteral("A composição")
                                      : QStringLiteral("A composição de %1").arg(part.name);
            const std::vector<composition_text::CompositionRow> rows =
                composition_text::_parse_initial_text(part.lines.join(QLatin1Char('\n')));
            if (rows.empty()) {
                if (!part.name.isEmpty())
                    found.push_back(finding(Severity::Erro,
                                            QStringLiteral("%1 não tem materiais. Informe os materiais e seus "
                                                           "percentuais.").arg(where),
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
                                                       "preferência pelo assistente de composição.").arg(where),
                                        {int(i)}));
                continue;
            }
            if (empty_material)
                found.push_back(finding(Severity::Erro,
                                        QStringLiteral("%1 tem um percentual sem material. Informe o material "
                                                       "de cada percentual.").arg(where),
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
                                                       "os materiais.").arg(where),
                                        {int(i)}));
        }
    }
    return found;
}

std::vector<Finding> check_care_symbols(const Document &document)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        if (kind_of(record) != QLatin1String("laundry_symbols"))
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
            else if (process == 4)
                detail = QStringLiteral(" (um de limpeza a seco e um de limpeza úmida são permitidos)");
            found.push_back(finding(Severity::Aviso,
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
                                         "para dentro da etiqueta ou apague o item.").arg(name);
            else if (touching > 1 || (faces.size() > 1 && r.left() < faces[0].right() && r.right() > faces[1].left()))
                message = QStringLiteral("%1 atravessa o espaço entre a frente e o verso: uma parte não sai "
                                         "na impressão. Deixe o item inteiro em uma das faces.").arg(name);
            else
                message = QStringLiteral("%1 sai da borda da etiqueta: a parte de fora não será impressa. "
                                         "Arraste o item para dentro ou diminua o item.").arg(name);
            found.push_back(finding(Severity::Erro, message, {int(i)}));
            continue;
        }
        for (const QRectF &band : bands) {
            if (band.intersects(r.adjusted(TOLERANCE, TOLERANCE, -TOLERANCE, -TOLERANCE))) {
                found.push_back(finding(Severity::Aviso,
                                        QStringLiteral("%1 invade a margem de costura e ficará dentro da "
                                                       "costura. Afaste o item da margem.").arg(name),
                                        {int(i)}));
                break;
            }
        }
    }
    return found;
}

std::vector<Finding> check_legibility(const Document &document, const Measurements &measurements)
{
    static const QStringList regulated{ROLE_ORIGIN, ROLE_CNPJ, ROLE_COMPOSITION, ROLE_GRADE};
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const Record &record = document.items[i];
        const QString role = role_of(record);
        if (kind_of(record) != QLatin1String("text") || !regulated.contains(role))
            continue;
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m || !m->cap_height_mm || *m->cap_height_mm >= MIN_CAP_HEIGHT_MM - 1e-9)
            continue;
        const double cap = *m->cap_height_mm;
        const double size = real_of(record, "font_size", 12);
        const int needed = cap > 0 ? int(std::ceil(size * MIN_CAP_HEIGHT_MM / cap - 1e-9)) : 0;
        QString message = QStringLiteral("As letras de %1 medem %2 mm de altura impressas; o mínimo é 2 mm.")
                              .arg(role_name(role), number(cap, 2));
        if (needed > 0)
            message += QStringLiteral(" Aumente a fonte para %1 pt.").arg(needed);
        found.push_back(finding(Severity::Aviso, message, {int(i)}));
    }
    return found;
}

std::vector<Finding> check_barcodes(const Document &document, const CheckSettings &settings,
                                    const Measurements &measurements)
{
    std::vector<Finding> found;
    for (size_t i = 0; i < document.items.size(); ++i) {
        const ItemMeasurement *m = measurement_at(measurements, i);
        if (!m)
            continue;
        if (m->barcode_error && !m->barcode_error->isEmpty()) {
            found.push_back(finding(Severity::Erro,
                                    QStringLiteral("O código de barras não pode ser desenhado: %1 Corrija o "
                                                   "valor nas propriedades do código.")
                                        .arg(*m->barcode_error),
                                    {int(i)}));
            continue;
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
            } else if (std::abs(module - std::round(module)) > 0.05 && !m->barcode_bars_lost &&
                       !(m->barcode_bar_spread_dots && *m->barcode_bar_spread_dots > 1)) {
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

std::vector<Finding> check_strokes(const Document &document, const CheckSettings &settings,
                                   const Measurements &measurements)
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

std::vector<Finding> check_label(const Document &document, const CheckSettings &settings,
                                 const Measurements *measurements)
{
    const Measurements none;
    const Measurements &measured = measurements ? *measurements : none;
    std::vector<Finding> found;
    append(found, check_empty_design(document));
    append(found, check_mandatory_content(document));
    append(found, check_cnpj(document));
    append(found, check_composition(document));
    append(found, check_care_symbols(document));
    append(found, check_symbol_files(document, measured));
    append(found, check_placement(document, measured));
    append(found, check_legibility(document, measured));
    append(found, check_barcodes(document, settings, measured));
    append(found, check_strokes(document, settings, measured));
    // Errors first, each severity in rule order.
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        return a.severity == Severity::Erro && b.severity != Severity::Erro;
    });
    return found;
}

} // namespace label_check
