#include "ui/items/zint_support.h"

#include "core/nvx_error.h"

namespace zint_support {

SymbolPtr create_symbol(int symbology)
{
    SymbolPtr symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        throw NvxError(QStringLiteral("Memória insuficiente para gerar o código."));
    }
    symbol->symbology = symbology;
    return symbol;
}

float scale_for_module_size(double module_size)
{
    return static_cast<float>(module_size / 2.0);
}

void encode_vector(zint_symbol *symbol, const QByteArray &data, const QString &failure_text)
{
    int result = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(data.constData()),
                                 static_cast<int>(data.size()));
    if (result < ZINT_ERROR) {
        result = ZBarcode_Buffer_Vector(symbol, 0);
    }
    if (result >= ZINT_ERROR || symbol->vector == nullptr) {
        throw NvxError(QStringLiteral("%1: %2").arg(failure_text, QString::fromUtf8(symbol->errtxt)));
    }
}

} // namespace zint_support
