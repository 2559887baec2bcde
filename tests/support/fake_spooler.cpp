#include "support/fake_spooler.h"

#include <algorithm>

spooler::Api FakeSpooler::api()
{
    spooler::Api a;
    a.GetDefaultPrinterW = [this](wchar_t *buffer, std::uint32_t *size) {
        calls << (buffer ? QStringLiteral("GetDefaultPrinterW(buffer)") : QStringLiteral("GetDefaultPrinterW(null)"));
        const std::uint32_t needed = std::uint32_t(default_printer.size() + 1);
        if (!buffer) {
            *size = needed;
            _error = 122; // ERROR_INSUFFICIENT_BUFFER, as the system reports
            return false;
        }
        if (report_size_only || *size < needed)
            return fail();
        default_printer.copy(buffer, default_printer.size());
        buffer[default_printer.size()] = L'\0';
        return true;
    };
    a.OpenPrinterW = [this](const wchar_t *name, spooler::Handle *printer) {
        calls << QStringLiteral("OpenPrinterW(%1)").arg(QString::fromWCharArray(name));
        if (failing_call == QLatin1String("OpenPrinterW"))
            return fail();
        *printer = _handle;
        ++open_handles;
        return true;
    };
    a.StartDocPrinterW = [this](spooler::Handle printer, std::uint32_t level, const spooler::DOCINFOW *info) -> std::uint32_t {
        check(printer);
        calls << QStringLiteral("StartDocPrinterW");
        doc_level = level;
        doc_name = info->pDocName ? info->pDocName : L"(null)";
        output_file_null = info->pOutputFile == nullptr;
        datatype = info->pDatatype ? info->pDatatype : L"(null)";
        if (failing_call == QLatin1String("StartDocPrinterW")) {
            fail();
            return 0;
        }
        ++open_documents;
        return 17;
    };
    a.StartPagePrinter = [this](spooler::Handle printer) { return step(printer, QStringLiteral("StartPagePrinter")); };
    a.WritePrinter = [this](spooler::Handle printer, const void *data, std::uint32_t count, std::uint32_t *written) {
        check(printer);
        calls << QStringLiteral("WritePrinter");
        write_requests << count;
        *written = 0;
        if (failing_call == QLatin1String("WritePrinter"))
            return fail();
        if (accept_nothing)
            return true;
        const std::uint32_t taken = write_limit > 0 ? std::min<std::uint32_t>(count, write_limit) : count;
        received.append(static_cast<const char *>(data), taken);
        *written = taken;
        return true;
    };
    a.EndPagePrinter = [this](spooler::Handle printer) { return step(printer, QStringLiteral("EndPagePrinter")); };
    a.EndDocPrinter = [this](spooler::Handle printer) {
        check(printer);
        calls << QStringLiteral("EndDocPrinter");
        --open_documents;
        _error = 6; // cleanup calls may leave another code behind
        return true;
    };
    a.ClosePrinter = [this](spooler::Handle printer) {
        check(printer);
        calls << QStringLiteral("ClosePrinter");
        --open_handles;
        _error = 6;
        return true;
    };
    a.last_error = [this] { return _error; };
    a.error_message = [](std::uint32_t code) {
        return code == 1801 ? std::wstring(L"O nome da impressora é inválido.\r\n") : std::wstring();
    };
    return a;
}
