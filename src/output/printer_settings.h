#pragma once

#include "output/print_target.h"
#include "output/zpl_encoding.h"

#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

// How a thermal printer is set up for the material on it: darkness, speed,
// media, what happens after printing, where the print sits and which way up.
// Kept per print target in the settings store, never in the project file.
// Each setting is off until the operator sets it, and an unset setting sends
// nothing: the printer keeps what its own panel says.

enum class MediaTracking {
    Gap,        // "Etiquetas com espaço" (^MNY)
    Mark,       // "Marca preta" (^MNM)
    Continuous, // "Contínuo" (^MNN): the label's length is the format's
};

enum class AfterPrinting {
    TearOff,  // "Destacar" (^MMT)
    CutEach,  // "Cortar cada etiqueta" (^MMC): one cut per row of columns
    CutAtEnd, // "Cortar no fim do lote" (^MMC and ^PQ q,q,0,Y)
    Rewind,   // "Rebobinar" (^MMR)
};

// ~SD takes 00 … 30.
constexpr int DARKNESS_MIN = 0;
constexpr int DARKNESS_MAX = 30;
// ^PR takes 1 … 14 inches per second; each printer prints up to its own top speed.
constexpr int SPEED_MIN_IPS = 1;
constexpr int SPEED_MAX_IPS = 14;
// ^LT moves the print at most 120 dot rows: 10 mm at 305 dpi.
constexpr double TOP_OFFSET_LIMIT_MM = 10.0;
constexpr double LEFT_OFFSET_LIMIT_MM = 100.0;
// The blank between two labels on continuous media.
constexpr double CONTINUOUS_GAP_MAX_MM = 100.0;
constexpr double CONTINUOUS_GAP_DEFAULT_MM = 3.0;

struct PrinterSettings {
    std::optional<int> darkness;  // "Escurecimento"
    std::optional<int> speed_ips; // "Velocidade"
    std::optional<MediaTracking> media;
    // With continuous media: the blank added after each label's height.
    double continuous_gap_mm = CONTINUOUS_GAP_DEFAULT_MM;
    std::optional<AfterPrinting> after_printing;
    // Positive moves the print down, away from the top edge.
    std::optional<double> top_offset_mm;
    // Positive moves the print to the right, away from the left edge.
    std::optional<double> left_offset_mm;
    bool upside_down = false; // "Imprimir de cabeça para baixo" (^POI)
    // Whether the printer's state is asked before and after every send to a
    // network printer or a CUPS queue. Sends no command.
    bool check_status = true;

    bool operator==(const PrinterSettings &other) const;
    bool operator!=(const PrinterSettings &other) const { return !(*this == other); }
};

// Every value brought into its range (a gap, offset or ^LT limit beyond it
// takes the nearest end); each value that had to change is named in
// `notes`, in Portuguese, with the value it took.
PrinterSettings clamped_printer_settings(const PrinterSettings &settings, QStringList *notes = nullptr);

// The commands of `settings` at `dpi`, after clamping: one line each after
// ^XA, in the order ~SD, ^PR, ^MN, ^MM, ^LT, ^LS, ^PO; with continuous media
// the gap as blank length, and with a cut at the end of the batch the ^PQ
// that says so. No setting gives the default format.
ZplFormat zpl_format(const PrinterSettings &settings, int dpi);

// The settings that send a command, in words and in the order above:
// "Escurecimento 20 · Velocidade 4 ips · Contínuo, espaço de 3 mm · …";
// empty when none is set.
QString printer_settings_summary(const PrinterSettings &settings);

// The words of each choice, as the dialog offers them.
QString media_tracking_text(MediaTracking media);
QString after_printing_text(AfterPrinting after);

// What a positive offset does, for the dialog and the test label.
QString offset_direction_note();

// The settings of `target` in the settings store; nothing set when none are
// stored. Stored values out of range are clamped, unreadable ones ignored.
PrinterSettings load_printer_settings(const QSettings &settings, const PrintTarget &target);
void store_printer_settings(QSettings &settings, const PrintTarget &target, const PrinterSettings &printer);
