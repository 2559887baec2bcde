#pragma once

#include <QString>

// How "Imprimir" prints: through the printer driver, or as ZPL at 203 or 305 dpi.
enum class PrintMode { Driver, Zpl203, Zpl305 };

// The stored text of a mode: "driver", "zpl_203" or "zpl_305".
QString print_mode_text(PrintMode mode);
// A stored text, trimmed and without regard to case; anything else is the driver mode.
PrintMode print_mode_from_text(const QString &text);
// The printer resolution of a ZPL mode; 0 for the driver mode.
int print_mode_dpi(PrintMode mode);
