#pragma once

#include "output/spooler_api.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

// A spooler that follows a script: which call fails and with which code,
// how many bytes each write accepts. It logs every call and checks that
// only the handle it gave out is used.
class FakeSpooler {
public:
    std::wstring default_printer = L"ZDesigner GK420t";
    bool report_size_only = false; // size reported, but the second call fails
    QString failing_call;          // "OpenPrinterW", "StartDocPrinterW", …
    std::uint32_t failure_code = 1801;
    int write_limit = 0;         // > 0: at most this many bytes per write
    bool accept_nothing = false; // WritePrinter succeeds but takes 0 bytes

    QStringList calls;
    QList<std::uint32_t> write_requests;
    QByteArray received;
    int open_handles = 0;
    int open_documents = 0;
    bool foreign_handle_used = false;
    std::wstring doc_name;
    bool output_file_null = false;
    std::wstring datatype;
    std::uint32_t doc_level = 0;

    // A table whose entries call back into this object; it must outlive the table.
    spooler::Api api();

private:
    spooler::Handle const _handle = reinterpret_cast<spooler::Handle>(0x5eed);
    std::uint32_t _error = 0;

    bool fail()
    {
        _error = failure_code;
        return false;
    }
    void check(spooler::Handle printer)
    {
        if (printer != _handle)
            foreign_handle_used = true;
    }
    bool step(spooler::Handle printer, const QString &name)
    {
        check(printer);
        calls << name;
        return failing_call == name ? fail() : true;
    }
};
