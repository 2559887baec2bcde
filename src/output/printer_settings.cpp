#include "output/printer_settings.h"

#include "base/app_settings.h"

#include <QLocale>
#include <QSettings>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

const QString KEY_DARKNESS = QStringLiteral("darkness");
const QString KEY_SPEED = QStringLiteral("speed_ips");
const QString KEY_MEDIA = QStringLiteral("media");
const QString KEY_GAP = QStringLiteral("continuous_gap_mm");
const QString KEY_AFTER = QStringLiteral("after_printing");
const QString KEY_TOP = QStringLiteral("top_offset_mm");
const QString KEY_LEFT = QStringLiteral("left_offset_mm");
const QString KEY_UPSIDE_DOWN = QStringLiteral("upside_down");
const QString KEY_CHECK_STATUS = QStringLiteral("check_status");

// ^LT takes -120 … 120 dot rows at any resolution.
constexpr int LABEL_TOP_MAX_DOTS = 120;

QLocale pt_br() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

QString mm_text(double mm) { return pt_br().toString(mm, 'g', 6) + QStringLiteral(" mm"); }

QString signed_mm_text(double mm) { return (mm > 0 ? QStringLiteral("+") : QString()) + mm_text(mm); }

// To hundredths of a millimetre: what the dialog shows and stores.
double hundredths(double mm) { return std::round(mm * 100.0) / 100.0; }

// Millimetres as dots of either sign, rounded to the nearest (ties to even).
int signed_dots(double mm, int dpi) { return int(std::nearbyint(mm / 25.4 * dpi)); }

template <typename T> T clamp_noted(T value, T low, T high, const QString &name, const QString &shown, QStringList *notes)
{
    const T result = std::clamp(value, low, high);
    if (result != value && notes)
        notes->append(QStringLiteral("%1 fora do intervalo: ajustado para %2.").arg(name, shown.arg(result)));
    return result;
}

double clamp_mm(double value, double low, double high, const QString &name, QStringList *notes)
{
    if (!std::isfinite(value))
        value = 0.0;
    const double result = hundredths(std::clamp(value, low, high));
    if (std::abs(result - hundredths(value)) > 1e-9 && notes)
        notes->append(QStringLiteral("%1 fora do intervalo: ajustado para %2.").arg(name, mm_text(result)));
    return result;
}

QString media_key(MediaTracking media)
{
    switch (media) {
    case MediaTracking::Mark:
        return QStringLiteral("mark");
    case MediaTracking::Continuous:
        return QStringLiteral("continuous");
    case MediaTracking::Gap:
        break;
    }
    return QStringLiteral("gap");
}

QString after_key(AfterPrinting after)
{
    switch (after) {
    case AfterPrinting::CutEach:
        return QStringLiteral("cut_each");
    case AfterPrinting::CutAtEnd:
        return QStringLiteral("cut_end");
    case AfterPrinting::Rewind:
        return QStringLiteral("rewind");
    case AfterPrinting::TearOff:
        break;
    }
    return QStringLiteral("tear_off");
}

std::optional<MediaTracking> media_from_key(const QString &key)
{
    for (MediaTracking media : {MediaTracking::Gap, MediaTracking::Mark, MediaTracking::Continuous})
        if (media_key(media) == key)
            return media;
    return std::nullopt;
}

std::optional<AfterPrinting> after_from_key(const QString &key)
{
    for (AfterPrinting after : {AfterPrinting::TearOff, AfterPrinting::CutEach, AfterPrinting::CutAtEnd, AfterPrinting::Rewind})
        if (after_key(after) == key)
            return after;
    return std::nullopt;
}

// A whole number stored as a number or as text that spells one.
std::optional<int> stored_int(const QVariantMap &map, const QString &key)
{
    if (!map.contains(key))
        return std::nullopt;
    bool ok = false;
    const double value = map.value(key).toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e6)
        return std::nullopt;
    return int(std::lround(value));
}

std::optional<double> stored_real(const QVariantMap &map, const QString &key)
{
    if (!map.contains(key))
        return std::nullopt;
    bool ok = false;
    const double value = map.value(key).toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool stored_bool(const QVariantMap &map, const QString &key, bool fallback)
{
    if (!map.contains(key))
        return fallback;
    const QString text = map.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

// The target as the settings store knows it: one entry per printer.
QString target_key(const PrintTarget &target)
{
    switch (target.kind) {
    case PrintTargetKind::SystemPrinter:
        return QStringLiteral("printer:") + target.printer;
    case PrintTargetKind::Network:
        return QStringLiteral("network:") + format_network_address(target.address);
    case PrintTargetKind::SystemDefault:
        break;
    }
    return QStringLiteral("default");
}

} // namespace

bool PrinterSettings::operator==(const PrinterSettings &other) const
{
    return darkness == other.darkness && speed_ips == other.speed_ips && media == other.media
           && continuous_gap_mm == other.continuous_gap_mm && after_printing == other.after_printing
           && top_offset_mm == other.top_offset_mm && left_offset_mm == other.left_offset_mm && upside_down == other.upside_down
           && check_status == other.check_status;
}

PrinterSettings clamped_printer_settings(const PrinterSettings &settings, QStringList *notes)
{
    PrinterSettings result = settings;
    if (result.darkness)
        result.darkness = clamp_noted(*result.darkness, DARKNESS_MIN, DARKNESS_MAX, QStringLiteral("Escurecimento"),
                                      QStringLiteral("%1"), notes);
    if (result.speed_ips)
        result.speed_ips = clamp_noted(*result.speed_ips, SPEED_MIN_IPS, SPEED_MAX_IPS, QStringLiteral("Velocidade"),
                                       QStringLiteral("%1 ips"), notes);
    result.continuous_gap_mm =
        clamp_mm(result.continuous_gap_mm, 0.0, CONTINUOUS_GAP_MAX_MM, QStringLiteral("Espaço entre etiquetas"),
                 result.media == MediaTracking::Continuous ? notes : nullptr);
    if (result.top_offset_mm)
        result.top_offset_mm = clamp_mm(*result.top_offset_mm, -TOP_OFFSET_LIMIT_MM, TOP_OFFSET_LIMIT_MM,
                                        QStringLiteral("Deslocamento do topo"), notes);
    if (result.left_offset_mm)
        result.left_offset_mm = clamp_mm(*result.left_offset_mm, -LEFT_OFFSET_LIMIT_MM, LEFT_OFFSET_LIMIT_MM,
                                         QStringLiteral("Deslocamento da esquerda"), notes);
    return result;
}

ZplFormat zpl_format(const PrinterSettings &input, int dpi)
{
    const PrinterSettings settings = clamped_printer_settings(input);
    ZplFormat format;
    QByteArray &lines = format.setting_lines;
    if (settings.darkness)
        lines.append("~SD").append(QByteArray::number(*settings.darkness).rightJustified(2, '0')).append('\n');
    if (settings.speed_ips)
        lines.append("^PR").append(QByteArray::number(*settings.speed_ips)).append('\n');
    if (settings.media) {
        switch (*settings.media) {
        case MediaTracking::Gap:
            lines.append("^MNY\n");
            break;
        case MediaTracking::Mark:
            lines.append("^MNM\n");
            break;
        case MediaTracking::Continuous:
            lines.append("^MNN\n");
            format.blank_length_dots = std::max(0, signed_dots(settings.continuous_gap_mm, dpi));
            break;
        }
    }
    if (settings.after_printing) {
        switch (*settings.after_printing) {
        case AfterPrinting::TearOff:
            lines.append("^MMT\n");
            break;
        case AfterPrinting::CutEach:
            lines.append("^MMC\n");
            break;
        case AfterPrinting::CutAtEnd:
            lines.append("^MMC\n");
            format.cut_after_quantity = true;
            break;
        case AfterPrinting::Rewind:
            lines.append("^MMR\n");
            break;
        }
    }
    if (settings.top_offset_mm) {
        const int dots = std::clamp(signed_dots(*settings.top_offset_mm, dpi), -LABEL_TOP_MAX_DOTS, LABEL_TOP_MAX_DOTS);
        lines.append("^LT").append(QByteArray::number(dots)).append('\n');
    }
    if (settings.left_offset_mm) {
        // ^LS shifts the fields to the left by its value: a move to the right
        // is a negative shift.
        const int dots = signed_dots(*settings.left_offset_mm, dpi);
        lines.append("^LS").append(QByteArray::number(dots == 0 ? 0 : -dots)).append('\n');
    }
    if (settings.upside_down)
        lines.append("^POI\n");
    return format;
}

QString media_tracking_text(MediaTracking media)
{
    switch (media) {
    case MediaTracking::Mark:
        return QStringLiteral("Marca preta");
    case MediaTracking::Continuous:
        return QStringLiteral("Contínuo");
    case MediaTracking::Gap:
        break;
    }
    return QStringLiteral("Etiquetas com espaço");
}

QString after_printing_text(AfterPrinting after)
{
    switch (after) {
    case AfterPrinting::CutEach:
        return QStringLiteral("Cortar cada etiqueta");
    case AfterPrinting::CutAtEnd:
        return QStringLiteral("Cortar no fim do lote");
    case AfterPrinting::Rewind:
        return QStringLiteral("Rebobinar");
    case AfterPrinting::TearOff:
        break;
    }
    return QStringLiteral("Destacar");
}

QString offset_direction_note()
{
    return QStringLiteral("Deslocamento positivo: o topo desce a impressão, a esquerda a leva para a direita.");
}

QString printer_settings_summary(const PrinterSettings &input)
{
    const PrinterSettings settings = clamped_printer_settings(input);
    QStringList parts;
    if (settings.darkness)
        parts << QStringLiteral("Escurecimento %1").arg(*settings.darkness);
    if (settings.speed_ips)
        parts << QStringLiteral("Velocidade %1 ips").arg(*settings.speed_ips);
    if (settings.media) {
        QString text = media_tracking_text(*settings.media);
        if (*settings.media == MediaTracking::Continuous)
            text += QStringLiteral(", espaço de %1").arg(mm_text(settings.continuous_gap_mm));
        parts << text;
    }
    if (settings.after_printing)
        parts << after_printing_text(*settings.after_printing);
    if (settings.top_offset_mm)
        parts << QStringLiteral("Topo %1").arg(signed_mm_text(*settings.top_offset_mm));
    if (settings.left_offset_mm)
        parts << QStringLiteral("Esquerda %1").arg(signed_mm_text(*settings.left_offset_mm));
    if (settings.upside_down)
        parts << QStringLiteral("De cabeça para baixo");
    return parts.join(QStringLiteral(" · "));
}

PrinterSettings load_printer_settings(const QSettings &store, const PrintTarget &target)
{
    const QVariantMap map = store.value(settings_keys::PRINTER_SETTINGS).toMap().value(target_key(target)).toMap();
    PrinterSettings settings;
    settings.darkness = stored_int(map, KEY_DARKNESS);
    settings.speed_ips = stored_int(map, KEY_SPEED);
    settings.media = media_from_key(map.value(KEY_MEDIA).toString().trimmed().toLower());
    settings.continuous_gap_mm = stored_real(map, KEY_GAP).value_or(CONTINUOUS_GAP_DEFAULT_MM);
    settings.after_printing = after_from_key(map.value(KEY_AFTER).toString().trimmed().toLower());
    settings.top_offset_mm = stored_real(map, KEY_TOP);
    settings.left_offset_mm = stored_real(map, KEY_LEFT);
    settings.upside_down = stored_bool(map, KEY_UPSIDE_DOWN, false);
    settings.check_status = stored_bool(map, KEY_CHECK_STATUS, true);
    return clamped_printer_settings(settings);
}

void store_printer_settings(QSettings &store, const PrintTarget &target, const PrinterSettings &input)
{
    const PrinterSettings printer = clamped_printer_settings(input);
    QVariantMap map;
    if (printer.darkness)
        map.insert(KEY_DARKNESS, *printer.darkness);
    if (printer.speed_ips)
        map.insert(KEY_SPEED, *printer.speed_ips);
    if (printer.media)
        map.insert(KEY_MEDIA, media_key(*printer.media));
    map.insert(KEY_GAP, printer.continuous_gap_mm);
    if (printer.after_printing)
        map.insert(KEY_AFTER, after_key(*printer.after_printing));
    if (printer.top_offset_mm)
        map.insert(KEY_TOP, *printer.top_offset_mm);
    if (printer.left_offset_mm)
        map.insert(KEY_LEFT, *printer.left_offset_mm);
    map.insert(KEY_UPSIDE_DOWN, printer.upside_down);
    map.insert(KEY_CHECK_STATUS, printer.check_status);
    QVariantMap all = store.value(settings_keys::PRINTER_SETTINGS).toMap();
    all.insert(target_key(target), map);
    store.setValue(settings_keys::PRINTER_SETTINGS, all);
}
