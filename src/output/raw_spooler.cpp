#include "output/raw_spooler.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

QString system_error_text(const QString &function, std::uint32_t code, const QString &system_message)
{
    QString text = QStringLiteral("Falha em %1 (erro do Windows %2)").arg(function).arg(code);
    if (!system_message.trimmed().isEmpty())
        text += QStringLiteral(": ") + system_message.trimmed();
    else
        text += QLatin1Char('.');
    return text;
}

[[noreturn]] void fail_with_last_error(const spooler::Api &api, const char *function)
{
    const std::uint32_t code = api.last_error();
    throw SpoolerError(QString::fromLatin1(function), code, QString::fromStdWString(api.error_message(code)));
}

// Ends the document and closes the printer, then fails: every failure
// after the job has started goes this way.
[[noreturn]] void end_close_and_fail(const spooler::Api &api, spooler::Handle printer, const char *function)
{
    const std::uint32_t code = api.last_error();
    const std::wstring message = api.error_message(code);
    api.EndDocPrinter(printer);
    api.ClosePrinter(printer);
    throw SpoolerError(QString::fromLatin1(function), code, QString::fromStdWString(message));
}

} // namespace

SpoolerError::SpoolerError(const QString &function, std::uint32_t code, const QString &system_message)
    : NvxError(system_error_text(function, code, system_message)), _code(code)
{
}

QString zpl_job_name(int dpi) { return QStringLiteral("Norvix ZPL %1 dpi").arg(dpi); }

QString get_default_printer_name(const spooler::Api &api)
{
    std::uint32_t needed = 0;
    api.GetDefaultPrinterW(nullptr, &needed);
    if (needed <= 1)
        throw NvxError(QStringLiteral("Nenhuma impressora padrão do Windows foi encontrada."));

    std::vector<wchar_t> buffer(needed, L'\0');
    std::uint32_t size = needed;
    if (!api.GetDefaultPrinterW(buffer.data(), &size))
        fail_with_last_error(api, "GetDefaultPrinterW");
    const auto end = std::find(buffer.begin(), buffer.end(), L'\0');
    return QString::fromWCharArray(buffer.data(), int(end - buffer.begin()));
}

qint64 send_raw_to_printer(const spooler::Api &api, const QString &printer_name, const QByteArray &data, const QString &job_name)
{
    const std::wstring name = printer_name.toStdWString();
    const std::wstring document = job_name.toStdWString();
    const std::wstring datatype = L"RAW";

    spooler::Handle printer = nullptr;
    if (!api.OpenPrinterW(name.c_str(), &printer))
        fail_with_last_error(api, "OpenPrinterW");

    spooler::DOCINFOW info;
    info.pDocName = document.c_str();
    info.pOutputFile = nullptr;
    info.pDatatype = datatype.c_str();
    if (api.StartDocPrinterW(printer, 1, &info) == 0) {
        const std::uint32_t code = api.last_error();
        const std::wstring message = api.error_message(code);
        api.ClosePrinter(printer);
        throw SpoolerError(QStringLiteral("StartDocPrinterW"), code, QString::fromStdWString(message));
    }

    if (!api.StartPagePrinter(printer))
        end_close_and_fail(api, printer, "StartPagePrinter");

    qint64 total = 0;
    const char *bytes = data.constData();
    for (qsizetype start = 0; start < data.size(); start += RAW_CHUNK_SIZE) {
        const std::uint32_t chunk = std::uint32_t(std::min<qsizetype>(RAW_CHUNK_SIZE, data.size() - start));
        std::uint32_t offset = 0;
        while (offset < chunk) {
            std::uint32_t written = 0;
            if (!api.WritePrinter(printer, bytes + start + offset, chunk - offset, &written))
                end_close_and_fail(api, printer, "WritePrinter");
            if (written == 0) {
                api.EndDocPrinter(printer);
                api.ClosePrinter(printer);
                throw NvxError(QStringLiteral("O spooler do Windows não aceitou os dados ZPL."));
            }
            offset += written;
            total += written;
        }
    }

    if (!api.EndPagePrinter(printer))
        end_close_and_fail(api, printer, "EndPagePrinter");
    api.EndDocPrinter(printer);
    api.ClosePrinter(printer);
    return total;
}

RawSendResult send_zpl_to_default_printer(const spooler::Api &api, const QByteArray &zpl, int dpi)
{
    RawSendResult result;
    result.printer_name = get_default_printer_name(api);
    result.bytes_sent = send_raw_to_printer(api, result.printer_name, zpl, zpl_job_name(dpi));
    result.zpl_size = zpl.size();
    return result;
}
