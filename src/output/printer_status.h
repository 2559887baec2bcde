#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a printer says about itself before and after a send: the answer of a
// ZPL printer to ~HS, or the state and state reasons of a CUPS queue, in one
// form with its words in Portuguese.

// How long a printer has to answer the status request, connection included.
constexpr int PRINTER_STATUS_TIMEOUT_MS = 2000;

// What keeps a printer from printing.
enum class PrinterCondition {
    PaperOut,         // ~HS string 1, b; CUPS media-empty
    RibbonOut,        // ~HS string 2, p; CUPS marker-supply-empty
    HeadUp,           // ~HS string 2, o; CUPS door-open
    Paused,           // ~HS string 1, c; CUPS paused
    BufferFull,       // ~HS string 1, f
    UnderTemperature, // ~HS string 1, k
    OverTemperature,  // ~HS string 1, l
    MediaJam,         // CUPS media-jam
    Offline,          // CUPS offline
    QueueStopped,     // CUPS printer-state stopped
};

struct PrinterStatus {
    enum class State {
        Ready,       // answered, nothing keeps it from printing
        NotReady,    // answered with one or more conditions
        NoAnswer,    // connected, but no answer within the time
        Unknown,     // answered in a form that does not read
        Unreachable, // no connection (the send would fail the same way)
        Unsupported, // the target cannot be asked (the Windows spooler)
    };
    State state = State::Unsupported;
    QList<PrinterCondition> conditions;
    // Unreachable: why; Unknown: what did not read.
    QString detail;
    // From ~HS string 2, when it read: 0 rewind, 1 peel-off, 2 tear-off,
    // 3 cutter, 4 applicator, 5 delayed cut …
    std::optional<int> print_mode;
    std::optional<bool> thermal_transfer;
    // A CUPS queue in the stopped state: a send refuses it with its own
    // message, so there is nothing to ask before one.
    bool queue_stopped = false;

    bool is_ready() const { return state == State::Ready; }
    // Not ready, silent or unreadable: the operator is asked before a send,
    // and a send after which the printer says so is not a success.
    bool is_trouble() const { return state == State::NotReady || state == State::NoAnswer || state == State::Unknown; }
};

// The request: "~HS".
QByteArray host_status_request();

// Whether `answer` already holds three strings, each ended by <ETX><CR><LF>
// (the reading stops there).
bool host_status_complete(const QByteArray &answer);

// Reads the three strings of a ~HS answer:
//   <STX>aaa,b,c,dddd,eee,f,g,h,iii,j,k,l<ETX><CR><LF>
//   <STX>mmm,n,o,p,q,r,s,t,uuuuuuuu,v,www<ETX><CR><LF>
//   <STX>xxxx,y<ETX><CR><LF>
// every field digits and every flag 0 or 1. Anything else, an answer cut
// short included, is Unknown with what did not read in `detail`.
PrinterStatus parse_host_status(const QByteArray &answer);

// A CUPS queue's printer-state (3 idle, 4 processing, 5 stopped) and
// printer-state-reasons, each reason read with or without its "-error",
// "-warning" or "-report" ending. Other reasons are left out.
PrinterStatus printer_status_from_cups(int printer_state, const QStringList &reasons);

// One Portuguese sentence per condition: "A impressora está sem etiquetas.", …
QString printer_condition_text(PrinterCondition condition);

// The status as the operator reads it: the conditions one a line, or the
// sentence for no answer, an unknown state, a failed connection or a ready
// printer.
QString printer_status_text(const PrinterStatus &status);
