#pragma once

#include "base/nvx_error.h"
#include "output/spooler_api.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Sending bytes unchanged to a Windows printer as a RAW print job, through
// a spooler table (spooler::_winspool() on Windows, a fake in tests).

// Bytes handed to WritePrinter per chunk (64 KiB).
constexpr int RAW_CHUNK_SIZE = 65536;

// What one send of a ZPL program did. On success bytes_sent == zpl_size.
struct RawSendResult {
    QString printer_name;
    qint64 bytes_sent = 0;
    qint64 zpl_size = 0;
};

// A failed spooler call: the text names the call and carries the system's
// last-error code and its message text.
class SpoolerError : public NvxError {
public:
    SpoolerError(const QString &function, std::uint32_t code, const QString &system_message);
    std::uint32_t code() const { return _code; }

private:
    std::uint32_t _code;
};

// "Norvix ZPL {dpi} dpi": the name the print queue shows.
QString zpl_job_name(int dpi);

// The default printer's name; throws NvxError when none is set and
// SpoolerError when the system cannot report it.
QString get_default_printer_name(const spooler::Api &api);

// Writes `data` as one RAW job of one page, in RAW_CHUNK_SIZE chunks,
// writing the rest of a chunk again when the spooler takes only part of
// it. Returns the bytes the spooler accepted. Once opened the printer is
// always closed, and once started the document is always ended.
qint64 send_raw_to_printer(const spooler::Api &api, const QString &printer_name, const QByteArray &data,
                           const QString &job_name = QStringLiteral("Norvix ZPL"));

// Looks up the default printer and sends an already built ZPL program to it
// under the job name of `dpi`.
RawSendResult send_zpl_to_default_printer(const spooler::Api &api, const QByteArray &zpl, int dpi);
