#include "model/project_io.h"

#include "base/atomic_write.h"
#include "base/file_errors.h"
#include "base/nvx_error.h"
#include "base/regular_file.h"
#include "model/json_text.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace {

// A project of the most items with the longest texts stays far below this;
// more is not read, so that a wrong choice cannot fill memory.
constexpr qint64 MAX_PROJECT_BYTES = 64LL * 1024 * 1024;

// Deeper nesting than this is no project file; refusing it keeps the
// recursive writers and comparisons safe on hostile input.
constexpr int MAX_NESTING = 64;

// Whether some value, key or container of the text lies inside more than
// MAX_NESTING containers. One pass over the bytes that steps over strings;
// exact for JSON text, and for anything else the reader's verdict decides.
bool nests_too_deep(const QByteArray &bytes)
{
    int open = 0;
    bool in_string = false;
    for (const char *p = bytes.constBegin(), *end = bytes.constEnd(); p != end; ++p) {
        const char c = *p;
        if (in_string) {
            if (c == '\\' && p + 1 != end)
                ++p;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case ',':
        case ':':
            break;
        case ']':
        case '}':
            open = std::max(0, open - 1);
            break;
        default:
            if (open > MAX_NESTING)
                return true;
            if (c == '[' || c == '{')
                ++open;
            else if (c == '"')
                in_string = true;
            break;
        }
    }
    return false;
}

// Reads the text without keeping any of it, so that a text nested too deep
// costs no memory; a text that is not JSON throws the reader's own exception,
// exactly as building the values would.
class JsonChecker : public nlohmann::json_sax<Record> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t &) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &error) override
    {
        if (const auto *parse = dynamic_cast<const nlohmann::json::parse_error *>(&error))
            throw *parse;
        if (const auto *range = dynamic_cast<const nlohmann::json::out_of_range *>(&error))
            throw *range;
        throw NvxError(QStringLiteral("O arquivo não contém JSON válido."));
    }
};

// The reader's own messages are English and technical; the user is told in
// Portuguese where the text stops being JSON. `byte` is the reader's 1-based
// position of the character it could not take (one past the end for a text
// that ends too early).
QString not_json_message(const QByteArray &bytes, std::size_t byte)
{
    if (bytes.trimmed().isEmpty())
        return QStringLiteral("O arquivo está vazio.");
    const qsizetype at = qBound<qsizetype>(0, qsizetype(byte) - 1, bytes.size());
    const qsizetype line_start = at > 0 ? bytes.lastIndexOf('\n', at - 1) + 1 : 0;
    const qsizetype line = bytes.left(at).count('\n') + 1;
    const qsizetype column = QString::fromUtf8(bytes.mid(line_start, at - line_start)).size() + 1;
    return QStringLiteral("O arquivo não contém JSON válido (erro na linha %1, coluna %2).").arg(line).arg(column);
}

// Whether the decoder takes every byte as UTF-8. Decoded a piece at a time
// into one small buffer: the text itself is not needed.
bool is_utf8(const QByteArray &bytes)
{
    constexpr qsizetype PIECE = 16 * 1024;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Room for a piece and the bytes of a character cut by the previous one.
    std::vector<QChar> buffer(std::size_t(decoder.requiredSpace(PIECE) + 8));
    for (qsizetype at = 0; at < bytes.size() && !decoder.hasError(); at += PIECE)
        decoder.appendToBuffer(buffer.data(), QByteArrayView(bytes).sliced(at, std::min(PIECE, bytes.size() - at)));
    return !decoder.hasError();
}

} // namespace

QByteArray ProjectIO::file_text(const Document &document)
{
    QByteArray text = json_text::indented(document.to_dict());
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

void ProjectIO::save(const QString &path, const Document &document) { atomic_write::write_file(path, file_text(document)); }

Document ProjectIO::parse(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        throw NvxError(QStringLiteral("O arquivo começa com uma marca de ordem de bytes (BOM) e não é JSON puro."));
    if (!is_utf8(bytes))
        throw NvxError(QStringLiteral("O arquivo não está codificado em UTF-8."));

    Record root;
    try {
        // A text that is not JSON is told as such even when it also nests too deep.
        if (nests_too_deep(bytes)) {
            JsonChecker checker;
            Record::sax_parse(bytes.constBegin(), bytes.constEnd(), &checker);
            throw NvxError(QStringLiteral("O arquivo tem estruturas aninhadas demais."));
        }
        root = Record::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::parse_error &error) {
        throw NvxError(not_json_message(bytes, error.byte));
    } catch (const nlohmann::json::out_of_range &) {
        throw NvxError(QStringLiteral("O arquivo contém um número grande demais."));
    } catch (const nlohmann::json::exception &) {
        throw NvxError(QStringLiteral("O arquivo não contém JSON válido."));
    }
    if (!root.is_object())
        throw NvxError(QStringLiteral("O projeto não é um objeto JSON."));
    return Document::from_dict(std::move(root));
}

Document ProjectIO::load(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    regular_file::Failure failure{};
    const std::optional<QByteArray> bytes = regular_file::read(path, MAX_PROJECT_BYTES, &failure);
    if (bytes)
        return parse(*bytes);
    const auto reading = [&shown](const QString &reason) {
        return NvxError(QStringLiteral("Falha ao ler \"%1\": %2").arg(shown, reason));
    };
    switch (failure.refusal) {
    case regular_file::Refusal::Missing:
        throw NvxError(QStringLiteral("Arquivo não encontrado: \"%1\"").arg(shown));
    case regular_file::Refusal::NotRegular: {
        const QString kind = file_errors::special_kind(path);
        throw reading(QStringLiteral("o caminho %1, não um arquivo de projeto.")
                          .arg(kind.isNull() ? QStringLiteral("não é um arquivo comum") : kind));
    }
    case regular_file::Refusal::TooLarge:
        throw reading(QStringLiteral("o arquivo tem mais de %1 MiB, grande demais para um projeto.")
                          .arg(MAX_PROJECT_BYTES / (1024 * 1024)));
    case regular_file::Refusal::Unreadable:
        break;
    }
    throw reading(file_errors::describe(failure.error_number));
}
