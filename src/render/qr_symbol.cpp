#include "render/qr_symbol.h"

#include "render/zint_support.h"

#include "base/nvx_error.h"
#include "base/parallel.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <list>
#include <mutex>
#include <optional>

namespace qr_symbol {

namespace {

constexpr int UTF8_ECI = 26;
// Encoded symbols kept for values seen before: a few megabytes, enough for
// every QR code of the largest design that opens, or for a few hundred of
// the largest symbols.
constexpr qsizetype CACHE_BUDGET_BYTES = qsizetype(24) * 1024 * 1024;
// Below this many values the threads cost more than they save.
constexpr int MIN_VALUES_PER_THREAD = 16;

bool is_ascii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

Modules encode_with_zint(const QString &data)
{
    zint_support::SymbolPtr symbol = zint_support::create_symbol(BARCODE_QRCODE);
    symbol->input_mode = UNICODE_MODE;
    // Without an ECI zint would pick Latin-1, Shift JIS or another single-byte
    // set on its own; UTF-8, announced, reads back the same everywhere.
    if (!is_ascii(data)) {
        symbol->eci = UTF8_ECI;
    }
    symbol->scale = zint_support::scale_for_module_size(1.0);
    const QByteArray bytes = data.toUtf8();
    const int result =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<int>(bytes.size()));
    const int side = symbol->width;
    if (result >= ZINT_ERROR || side <= 0 || side != symbol->rows || side > 8 * int(sizeof symbol->encoded_data[0]))
        throw NvxError(QStringLiteral("Não foi possível gerar o QR code: %1")
                           .arg(zint_support::generator_failure_text(result, symbol->errtxt)));

    // zint keeps each row's modules as bits, the first module in the lowest bit.
    Modules modules(side, QVector<bool>(side, false));
    for (int row = 0; row < side; ++row) {
        const unsigned char *bits = symbol->encoded_data[row];
        QVector<bool> &line = modules[row];
        for (int column = 0; column < side; ++column)
            line[column] = (bits[column >> 3] >> (column & 7)) & 1;
    }
    return modules;
}

qsizetype bytes_of(const QString &data, const Modules &modules)
{
    const qsizetype side = modules.size();
    return data.size() * qsizetype(sizeof(QChar)) + side * side + side * 32 + 64;
}

// The symbols of recently encoded values, the least recently used dropped
// first when the budget is spent. Shared by every thread.
class EncodedCache {
public:
    std::optional<Modules> find(const QString &data)
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        const auto found = _entries.find(data);
        if (found == _entries.end())
            return std::nullopt;
        _order.splice(_order.begin(), _order, found->place);
        return found->modules;
    }

    void store(const QString &data, const Modules &modules)
    {
        const qsizetype bytes = bytes_of(data, modules);
        if (bytes > CACHE_BUDGET_BYTES)
            return;
        const std::lock_guard<std::mutex> lock(_mutex);
        if (_entries.contains(data))
            return;
        _order.push_front(data);
        _entries.insert(data, Entry{modules, bytes, _order.begin()});
        _bytes += bytes;
        while (_bytes > CACHE_BUDGET_BYTES && !_order.empty()) {
            const auto oldest = _entries.find(_order.back());
            _bytes -= oldest->bytes;
            _entries.erase(oldest);
            _order.pop_back();
        }
    }

private:
    struct Entry {
        Modules modules;
        qsizetype bytes;
        std::list<QString>::iterator place;
    };
    std::mutex _mutex;
    std::list<QString> _order; // most recently used first
    QHash<QString, Entry> _entries;
    qsizetype _bytes = 0;
};

EncodedCache &cache()
{
    static EncodedCache instance;
    return instance;
}

} // namespace

Modules encode_modules(const QString &data)
{
    if (std::optional<Modules> known = cache().find(data))
        return *std::move(known);
    Modules modules = encode_with_zint(data);
    cache().store(data, modules);
    return modules;
}

void encode_ahead(const QStringList &values)
{
    QStringList missing;
    for (const QString &value : values)
        if (!value.isEmpty() && !cache().find(value))
            missing.append(value);
    missing.removeDuplicates();
    // zint keeps all of a symbol's state in its own structure, so symbols
    // encode side by side.
    parallel::for_each_index(missing.size(), MIN_VALUES_PER_THREAD, [&missing](qsizetype i) {
        try {
            cache().store(missing.at(i), encode_with_zint(missing.at(i)));
        } catch (...) {
            // The item that shows the value encodes it again and shows the failure.
        }
    });
}

QImage render_image(const Modules &modules, int pixels_per_module, int quiet_zone_modules)
{
    const int side = (static_cast<int>(modules.size()) + 2 * quiet_zone_modules) * pixels_per_module;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < modules.size(); ++row) {
        for (int column = 0; column < modules[row].size(); ++column) {
            if (modules[row][column]) {
                painter.fillRect((column + quiet_zone_modules) * pixels_per_module,
                                 (row + quiet_zone_modules) * pixels_per_module, pixels_per_module, pixels_per_module, Qt::black);
            }
        }
    }
    return image;
}

} // namespace qr_symbol
