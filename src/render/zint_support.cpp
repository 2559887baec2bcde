#include "render/zint_support.h"

#include <QRegularExpression>

#include "base/nvx_error.h"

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

float scale_for_module_size(double module_size) { return static_cast<float>(module_size / 2.0); }

QString generator_failure_text(int result, const char *errtxt)
{
    const QString detail = QString::fromUtf8(errtxt);
    switch (result) {
    case ZINT_ERROR_TOO_LONG: {
        // zint names the limit in its own words, "(160 character maximum)" and the like.
        static const QRegularExpression maximum(QStringLiteral("\\((\\d+)[^)]*maximum"));
        const QRegularExpressionMatch match = maximum.match(detail);
        if (match.hasMatch())
            return QStringLiteral("o valor é longo demais para este código (no máximo %1 caracteres).").arg(match.captured(1));
        return QStringLiteral("o valor é longo demais para este código.");
    }
    case ZINT_ERROR_INVALID_DATA:
        return QStringLiteral("o valor tem caracteres que este código não aceita.");
    case ZINT_ERROR_INVALID_CHECK:
        return QStringLiteral("o dígito verificador do valor está errado.");
    case ZINT_ERROR_MEMORY:
        return QStringLiteral("não há memória suficiente.");
    default:
        break;
    }
    // Anything else is the generator's own fault: its number is what helps.
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch match = number.match(detail);
    return match.hasMatch() ? QStringLiteral("erro %1 do gerador de códigos.").arg(match.captured(1))
                            : QStringLiteral("erro do gerador de códigos.");
}

void encode_vector(zint_symbol *symbol, const QByteArray &data, const QString &failure_text)
{
    int result =
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<int>(data.size()));
    if (result < ZINT_ERROR) {
        result = ZBarcode_Buffer_Vector(symbol, 0);
    }
    if (result >= ZINT_ERROR || symbol->vector == nullptr)
        throw NvxError(QStringLiteral("%1: %2").arg(failure_text, generator_failure_text(result, symbol->errtxt)));
}

} // namespace zint_support
