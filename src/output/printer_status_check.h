#pragma once

#include "output/print_target.h"
#include "output/printer_status.h"
#include "output/spooler_api.h"

#include <QString>

// Asks the printer of a print target for its state, whatever serves it:
// ~HS over the network, the queue's state and reasons through CUPS; the
// Windows spooler cannot be asked (Unsupported). Waits in a local event loop
// (the window keeps painting) for at most `timeout_ms`, connection included.
PrinterStatus check_printer_status(const PrintTarget &target, const spooler::Api *spooler,
                                   int timeout_ms = PRINTER_STATUS_TIMEOUT_MS);

// The question before a send to a printer in trouble: what it said, an
// empty line, "Enviar assim mesmo?".
QString printer_status_question(const PrinterStatus &status);

// Why a send that went through is no success when the printer, asked
// again afterwards, is in trouble.
QString printer_status_after_send_text(const PrinterStatus &status);
