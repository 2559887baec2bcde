#pragma once

// The Windows print spooler as Norvix uses it: eight functions of
// winspool.drv and the thread's last-error code, gathered in one table so
// that the RAW sending algorithm runs unchanged against the real spooler
// (raw_spooler_win32.cpp) or a scripted one in tests.
//
// Plain C++ only: the Win32 binding includes this header and is compiled
// with mingw-w64 on Linux, where no Qt is available for Windows.

#include <cstdint>
#include <functional>
#include <string>

namespace spooler {

// Stands for the system's printer HANDLE.
using Handle = void *;

// The document record passed to StartDocPrinterW at level 1, with the
// field order of the system's DOC_INFO_1W. (It lives in this namespace
// because <wingdi.h> already has an unrelated DOCINFOW for GDI documents.)
struct DOCINFOW {
    const wchar_t *pDocName = nullptr;
    const wchar_t *pOutputFile = nullptr;
    const wchar_t *pDatatype = nullptr;
};

// Each entry has the meaning of the system function of the same name;
// BOOL results are `bool`, DWORD values std::uint32_t.
struct Api {
    // buffer may be null; `size` is in characters, terminating null included.
    std::function<bool(wchar_t *buffer, std::uint32_t *size)> GetDefaultPrinterW;
    // Opened with no PRINTER_DEFAULTS.
    std::function<bool(const wchar_t *name, Handle *printer)> OpenPrinterW;
    // Returns the job identifier, 0 on failure.
    std::function<std::uint32_t(Handle printer, std::uint32_t level, const DOCINFOW *info)> StartDocPrinterW;
    std::function<bool(Handle printer)> StartPagePrinter;
    std::function<bool(Handle printer, const void *data, std::uint32_t count, std::uint32_t *written)> WritePrinter;
    std::function<bool(Handle printer)> EndPagePrinter;
    std::function<bool(Handle printer)> EndDocPrinter;
    std::function<bool(Handle printer)> ClosePrinter;

    // The last-error code left by the most recent call above.
    std::function<std::uint32_t()> last_error;
    // The system's message text for an error code (may be empty).
    std::function<std::wstring(std::uint32_t code)> error_message;
};

// The table bound to winspool.drv. Defined on Windows only.
const Api &_winspool();

} // namespace spooler
