#include "output/print_target.h"

#include "base/app_settings.h"
#include "output/ip_address_text.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace {

const QString &KEY_TARGET = settings_keys::PRINT_TARGET;
const QString &KEY_PRINTER = settings_keys::PRINT_PRINTER_NAME;
const QString &KEY_ADDRESS = settings_keys::PRINT_NETWORK_ADDRESS;
const QString &KEY_Z64 = settings_keys::PRINT_Z64;

const QString TARGET_DEFAULT = QStringLiteral("default");
const QString TARGET_PRINTER = QStringLiteral("printer");
const QString TARGET_NETWORK = QStringLiteral("network");

const QString EXAMPLE = QStringLiteral("192.0.2.10:9100");

std::optional<NetworkAddress> refuse(QString *problem, const QString &why)
{
    if (problem)
        *problem = why;
    return std::nullopt;
}

std::optional<quint16> parse_port(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// A host name (international names in their ASCII form) or an IPv4 address.
bool is_host_name_or_ipv4(const QString &host)
{
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (numeric.match(host).hasMatch())
        return ipv4_address_text(host).has_value();
    static const QRegularExpression name(QStringLiteral(
        "^[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?(\\.[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?)*\\.?$"));
    const QByteArray ace = QUrl::toAce(host);
    return !ace.isEmpty() && ace.size() <= 253 && name.match(QString::fromLatin1(ace)).hasMatch();
}

std::optional<QString> ipv6_text(const QString &text) { return ipv6_address_text(text); }

} // namespace

std::optional<NetworkAddress> parse_network_address(const QString &input, QString *problem)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return refuse(problem, QStringLiteral("Informe o endereço da impressora de rede: o IP ou o nome, "
                                              "com a porta se não for 9100 (por exemplo %1).")
                                   .arg(EXAMPLE));
    const QString bad_port = QStringLiteral("A porta de \"%1\" não é válida: use um número de 1 a 65535 "
                                            "(por exemplo %2).")
                                 .arg(text, EXAMPLE);
    const QString bad_host = QStringLiteral("\"%1\" não é um endereço de impressora válido: use o IP ou o "
                                            "nome da impressora, com a porta se não for 9100 (por exemplo %2; "
                                            "IPv6 entre colchetes: [2001:db8::10]:9100).")
                                 .arg(text, EXAMPLE);

    NetworkAddress address;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refuse(problem, bad_host);
        const std::optional<QString> host = ipv6_text(text.mid(1, close - 1));
        if (!host)
            return refuse(problem, bad_host);
        address.host = *host;
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return refuse(problem, bad_host);
            const std::optional<quint16> port = parse_port(rest.mid(1));
            if (!port)
                return refuse(problem, bad_port);
            address.port = *port;
        }
        return address;
    }

    if (text.count(QLatin1Char(':')) > 1) {
        // A bare IPv6 address: it cannot carry a port without brackets.
        const std::optional<QString> host = ipv6_text(text);
        if (!host)
            return refuse(problem, bad_host);
        address.host = *host;
        return address;
    }

    QString host = text;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = text.left(colon);
        const std::optional<quint16> port = parse_port(text.mid(colon + 1));
        if (!port)
            return refuse(problem, bad_port);
        address.port = *port;
    }
    if (!is_host_name_or_ipv4(host))
        return refuse(problem, bad_host);
    address.host = host;
    return address;
}

QString format_network_address(const NetworkAddress &address)
{
    const QString host = address.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(address.host) : address.host;
    return QStringLiteral("%1:%2").arg(host).arg(address.port);
}

QString print_target_label(const PrintTarget &target)
{
    switch (target.kind) {
    case PrintTargetKind::SystemPrinter:
        return target.printer;
    case PrintTargetKind::Network:
        return format_network_address(target.address);
    case PrintTargetKind::SystemDefault:
        break;
    }
    return QStringLiteral("padrão do sistema");
}

QString zpl_send_failure_heading(const PrintTarget &target, PrintBackend backend)
{
    if (backend == PrintBackend::Network || target.kind == PrintTargetKind::Network)
        return QStringLiteral("Não foi possível enviar o ZPL para a impressora de rede %1.")
            .arg(format_network_address(target.address));
    const QString system = backend == PrintBackend::WindowsSpooler ? QStringLiteral("Windows") : QStringLiteral("CUPS");
    if (target.kind == PrintTargetKind::SystemPrinter)
        return QStringLiteral("Não foi possível enviar o ZPL para a impressora \"%1\" do %2.").arg(target.printer, system);
    return QStringLiteral("Não foi possível enviar o ZPL para a impressora padrão do %1.").arg(system);
}

QString zpl_send_failure_remark(const PrintTarget &target)
{
    switch (target.kind) {
    case PrintTargetKind::SystemPrinter:
        return QStringLiteral("Observação: esse envio funciona corretamente apenas quando a impressora "
                              "aceita ZPL em modo RAW.");
    case PrintTargetKind::Network:
        return QStringLiteral("Observação: esse envio funciona corretamente apenas quando a impressora "
                              "aceita ZPL em modo RAW nessa porta.");
    case PrintTargetKind::SystemDefault:
        break;
    }
    return QStringLiteral("Observação: esse envio funciona corretamente apenas quando a impressora padrão "
                          "aceita ZPL em modo RAW.");
}

PrintTarget load_print_target(const QSettings &settings)
{
    const QString kind = settings.value(KEY_TARGET).toString().trimmed().toLower();
    if (kind == TARGET_PRINTER) {
        const QString name = settings.value(KEY_PRINTER).toString().trimmed();
        if (!name.isEmpty())
            return PrintTarget::system_printer(name);
    } else if (kind == TARGET_NETWORK) {
        if (const std::optional<NetworkAddress> address = parse_network_address(settings.value(KEY_ADDRESS).toString()))
            return PrintTarget::network(*address);
    }
    return PrintTarget::system_default();
}

void store_print_target(QSettings &settings, const PrintTarget &target)
{
    switch (target.kind) {
    case PrintTargetKind::SystemPrinter:
        settings.setValue(KEY_TARGET, TARGET_PRINTER);
        settings.setValue(KEY_PRINTER, target.printer);
        break;
    case PrintTargetKind::Network:
        settings.setValue(KEY_TARGET, TARGET_NETWORK);
        settings.setValue(KEY_ADDRESS, format_network_address(target.address));
        break;
    case PrintTargetKind::SystemDefault:
        settings.setValue(KEY_TARGET, TARGET_DEFAULT);
        break;
    }
}

QString load_stored_network_address(const QSettings &settings) { return settings.value(KEY_ADDRESS).toString().trimmed(); }

bool load_zpl_z64(const QSettings &settings) { return settings.value(KEY_Z64, false).toBool(); }

void store_zpl_z64(QSettings &settings, bool enabled) { settings.setValue(KEY_Z64, enabled); }
