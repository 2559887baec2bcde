// Binds the spooler table to winspool.drv. No Qt here: this file is also
// compile-checked with mingw-w64 on Linux (scripts/check-windows).

#include "output/spooler_api.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

namespace spooler {
namespace {

// The last-error value, taken right after each spooler call so that
// nothing in between can overwrite it.
thread_local DWORD captured_error = 0;

template <typename Result> Result captured(Result result)
{
    captured_error = GetLastError();
    return result;
}

bool get_default_printer(wchar_t *buffer, std::uint32_t *size)
{
    DWORD chars = *size;
    const BOOL ok = captured(::GetDefaultPrinterW(buffer, &chars));
    *size = chars;
    return ok != FALSE;
}

bool open_printer(const wchar_t *name, Handle *printer)
{
    HANDLE handle = nullptr;
    const BOOL ok = captured(::OpenPrinterW(const_cast<LPWSTR>(name), &handle, nullptr));
    *printer = handle;
    return ok != FALSE;
}

std::uint32_t start_doc(Handle printer, std::uint32_t level, const DOCINFOW *info)
{
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(info->pDocName);
    doc.pOutputFile = const_cast<LPWSTR>(info->pOutputFile);
    doc.pDatatype = const_cast<LPWSTR>(info->pDatatype);
    return captured(::StartDocPrinterW(printer, level, reinterpret_cast<LPBYTE>(&doc)));
}

bool start_page(Handle printer) { return captured(::StartPagePrinter(printer)) != FALSE; }

bool write_printer(Handle printer, const void *data, std::uint32_t count, std::uint32_t *written)
{
    DWORD accepted = 0;
    const BOOL ok = captured(::WritePrinter(printer, const_cast<void *>(data), count, &accepted));
    *written = accepted;
    return ok != FALSE;
}

bool end_page(Handle printer) { return captured(::EndPagePrinter(printer)) != FALSE; }
bool end_doc(Handle printer) { return captured(::EndDocPrinter(printer)) != FALSE; }
bool close_printer(Handle printer) { return captured(::ClosePrinter(printer)) != FALSE; }

std::uint32_t last_error() { return captured_error; }

std::wstring error_message(std::uint32_t code)
{
    wchar_t *text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message;
    if (length != 0 && text != nullptr)
        message.assign(text, length);
    if (text != nullptr)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    return message;
}

} // namespace

const Api &_winspool()
{
    static const Api api{get_default_printer, open_printer, start_doc,    start_page, write_printer, end_page, end_doc,
                         close_printer,       last_error,   error_message};
    return api;
}

} // namespace spooler
