#include "services/project_io.h"

#include "core/json_text.h"
#include "core/nvx_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Deeper nesting than this is no project file; refusing it keeps the
// recursive writers and comparisons safe on hostile input.
constexpr int MAX_NESTING = 64;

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

} // namespace

QByteArray ProjectIO::file_text(const Document &document)
{
    QByteArray text = json_text::indented(document.to_dict());
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

void ProjectIO::save(const QString &path, const Document &document)
{
    const QByteArray text = file_text(document);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw NvxError(file.errorString());
    // QSaveFile::commit does not notice a buffered write that failed when it was
    // flushed (a full disk): flush first, so such a failure keeps the old file.
    if (file.write(text) != text.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw NvxError(reason);
    }
    if (!file.commit())
        throw NvxError(file.errorString());
}

Document ProjectIO::parse(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        throw NvxError(QStringLiteral("O arquivo começa com uma marca de ordem de bytes (BOM) e não é JSON puro."));
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)QString(decoder(bytes));
    if (decoder.hasError())
        throw NvxError(QStringLiteral("O arquivo não está codificado em UTF-8."));

    Record root;
    try {
        bool too_deep = false;
        root = Record::parse(
            bytes.constBegin(), bytes.constEnd(),
            [&too_deep](int depth, Record::parse_event_t, Record &) {
                if (depth > MAX_NESTING)
                    too_deep = true;
                return !too_deep;
            });
        if (too_deep)
            throw NvxError(QStringLiteral("O arquivo tem estruturas aninhadas demais."));
    } catch (const nlohmann::json::parse_error &error) {
        throw NvxError(not_json_message(bytes, error.byte));
    } catch (const nlohmann::json::out_of_range &) {
        throw NvxError(QStringLiteral("O arquivo contém um número grande demais."));
    } catch (const nlohmann::json::exception &) {
        throw NvxError(QStringLiteral("O arquivo não contém JSON válido."));
    }
    if (!root.is_object())
        throw NvxError(QStringLiteral("O projeto não é um objeto JSON."));
    return Document::from_dict(root);
}

Document ProjectIO::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw NvxError(QStringLiteral("Arquivo não encontrado: \"%1\"").arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    const auto failure = [&path](const QString &reason) {
        return NvxError(QStringLiteral("Falha ao ler \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw failure(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw failure(file.errorString());
    return parse(bytes);
}
