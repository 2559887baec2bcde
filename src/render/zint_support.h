#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <zint.h>

// The few steps that every zint adapter shares: an owned symbol that is freed
// on every path, and encoding into zint's vector buffer with its failures
// turned into NvxError.
namespace zint_support {

using SymbolPtr = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// A fresh symbol of the given zint symbology with zint's defaults.
SymbolPtr create_symbol(int symbology);

// Zint's vector output places one X-dimension at twice the symbol's scale:
// the scale that makes one module `module_size` units wide.
float scale_for_module_size(double module_size);

// Encodes `data` into `symbol` and fills symbol->vector. Zint's warnings are
// accepted; an error throws NvxError with `failure_text`, a colon and zint's
// own error text.
// The generator's failure `result` (a ZINT_ERROR_… code) in Portuguese; the
// common ones say what is wrong, others give the generator's error number.
QString generator_failure_text(int result, const char *errtxt);
// Throws NvxError "<failure_text>: <the failure in Portuguese>".
void encode_vector(zint_symbol *symbol, const QByteArray &data, const QString &failure_text);

} // namespace zint_support
