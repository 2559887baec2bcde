#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QSettings;

// Where a ZPL program goes: the system's default printer, a printer of the
// system chosen by name, or a printer reached over the network on its raw
// TCP port. On Windows the system's printers are those of the Windows
// spooler; elsewhere they are the destinations of the CUPS server.

// The raw (JetDirect) port of label printers.
constexpr quint16 DEFAULT_RAW_PORT = 9100;

// How long a send may wait: for the connection (name lookup included), and
// for any progress while the program is written. Label printers answer in
// milliseconds; a printer that is off or unplugged must fail within seconds.
struct SendTimeouts {
    int connect_ms = 5000;
    int write_ms = 10000;
};

enum class PrintTargetKind {
    SystemDefault,
    SystemPrinter,
    Network,
};

struct NetworkAddress {
    QString host; // a host name, an IPv4 address or an IPv6 address (no brackets)
    quint16 port = DEFAULT_RAW_PORT;

    bool operator==(const NetworkAddress &other) const { return host == other.host && port == other.port; }
};

struct PrintTarget {
    PrintTargetKind kind = PrintTargetKind::SystemDefault;
    QString printer;        // SystemPrinter: the printer's name
    NetworkAddress address; // Network

    static PrintTarget system_default() { return {}; }
    static PrintTarget system_printer(const QString &name) { return {PrintTargetKind::SystemPrinter, name, {}}; }
    static PrintTarget network(const NetworkAddress &address) { return {PrintTargetKind::Network, QString(), address}; }

    bool operator==(const PrintTarget &other) const
    {
        return kind == other.kind && printer == other.printer && address == other.address;
    }
    bool operator!=(const PrintTarget &other) const { return !(*this == other); }
};

// Reads "host", "host:port", "[IPv6]", "[IPv6]:port" or a bare IPv6 address
// (which takes the default port), blanks around the text ignored. Without a
// port the default raw port is used. On a text that names no address
// returns nothing and says why in Portuguese in `problem`.
std::optional<NetworkAddress> parse_network_address(const QString &text, QString *problem = nullptr);

// "host:port", an IPv6 address in brackets: "[2001:db8::1]:9100".
QString format_network_address(const NetworkAddress &address);

// What delivers the program to a target: the system's printers are the
// Windows spooler's on Windows and CUPS destinations elsewhere
// (zpl_send_backend in zpl_send_job.h decides).
enum class PrintBackend {
    WindowsSpooler,
    Cups,
    Network,
};

// The target as the status bar names it: "padrão do sistema", the printer's
// name, or the network address.
QString print_target_label(const PrintTarget &target);

// The first line of the error box of a failed send, naming the target:
// "Não foi possível enviar o ZPL para a impressora padrão do Windows.", …
QString zpl_send_failure_heading(const PrintTarget &target, PrintBackend backend);
// The closing remark of that box.
QString zpl_send_failure_remark(const PrintTarget &target);

// The target and the Z64 option in the settings store, beside the print mode
// ("print/default_mode"). A stored target that cannot be used (an unknown
// kind, an empty printer name, an address that does not read) is the
// system's default printer.
PrintTarget load_print_target(const QSettings &settings);
void store_print_target(QSettings &settings, const PrintTarget &target);
// The network address last stored, also while another target is chosen
// (the dialog offers it again); empty when none was.
QString load_stored_network_address(const QSettings &settings);
bool load_zpl_z64(const QSettings &settings);
void store_zpl_z64(QSettings &settings, bool enabled);
