// norvix-zpl: writes the ZPL program that "Imprimir" in a ZPL mode would send
// for a project file, without a display, or sends it to a printer.
#include "base/app_paths.h"
#include "base/app_settings.h"
#include "base/app_version.h"
#include "base/atomic_write.h"
#include "base/file_errors.h"
#include "base/nvx_error.h"
#include "model/project_io.h"
#include "output/grade_run.h"
#include "output/grade_run_check.h"
#include "output/grade_run_output.h"
#include "output/label_image_export.h"
#include "output/order_table.h"
#include "output/print_target.h"
#include "output/printer_settings.h"
#include "output/printer_status_check.h"
#include "output/production_order.h"
#include "output/proof_sheet.h"
#include "output/row_bitmap.h"
#include "output/zpl_encoding.h"
#include "output/zpl_send_job.h"
#include "render/label_fonts.h"
#include "render/label_measure.h"
#include "render/label_renderer.h"
#include "render/print_image.h"
#include "render/row_layout.h"
#include "render/unreadable_files.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char *USAGE = "Uso: norvix-zpl PROJETO.nvx [--dpi 203|305] [--labels N] [--z64] [-o SAIDA.zpl] [--png LINHA.png]\n"
                    "                            [--send | --printer NOME | --host ENDEREÇO[:PORTA]]\n"
                    "                            [--check] [--force] [--pdf PROVA.pdf] [--image ETIQUETA.png|.svg]\n"
                    "                            [AJUSTES DA IMPRESSORA]\n"
                    "       norvix-zpl PROJETO.nvx --grade P=40,M=60 [--separator] [--dpi 203|305] [--z64]\n"
                    "                            [-o SAIDA.zpl] [--send | --printer NOME | --host ENDEREÇO[:PORTA]]\n"
                    "       norvix-zpl PROJETO.nvx --data PEDIDO.csv [--rows 2-40,45] [--full-formats]\n"
                    "                            [--dpi 203|305] [--z64] [--check] [--force] [-o SAIDA.zpl]\n"
                    "                            [--send | --printer NOME | --host ENDEREÇO[:PORTA]]\n"
                    "       norvix-zpl --status (--send | --printer NOME | --host ENDEREÇO[:PORTA])\n"
                    "\n"
                    "Gera o programa ZPL que \"Imprimir\" enviaria para o projeto PROJETO.nvx, sem precisar\n"
                    "de tela, e o escreve na saída padrão.\n"
                    "\n"
                    "Opções:\n"
                    "  --dpi 203|305     resolução da impressora térmica (padrão 203)\n"
                    "  --labels N        número de etiquetas desejadas, de 1 a 999999 (padrão 1); com várias\n"
                    "                    colunas o programa imprime as linhas que as contêm\n"
                    "  --grade P=40,M=60 imprime a grade: a etiqueta uma vez por tamanho, com o texto do seu\n"
                    "                    bloco de grade trocado pelo tamanho, na quantidade pedida (0 pula o\n"
                    "                    tamanho), num único programa com um formato de etiqueta por tamanho\n"
                    "  --separator       com --grade, uma etiqueta com o tamanho em letras grandes entre os\n"
                    "                    tamanhos\n"
                    "  -o SAIDA.zpl      grava o programa no arquivo SAIDA.zpl em vez da saída padrão\n"
                    "  --data PEDIDO.csv imprime o lote: a etiqueta uma vez por linha do arquivo de dados (CSV\n"
                    "                    com cabeçalho), cada campo {{NOME}} preenchido com a coluna NOME; a\n"
                    "                    coluna QTD dá a quantidade de cada linha (padrão 1, 0 pula a linha)\n"
                    "                    e a coluna TAMANHO preenche o bloco de grade\n"
                    "  --rows 2-40,45    com --data, só as linhas do arquivo com esses números (a linha 1 é o\n"
                    "                    cabeçalho)\n"
                    "  --full-formats    com --data, envia a etiqueta inteira em cada formato (sem guardar a\n"
                    "                    parte comum na memória da impressora)\n"
                    "  --png LINHA.png   grava também a imagem da linha de etiquetas antes da conversão\n"
                    "                    para preto e branco\n"
                    "  --z64             compacta a imagem do programa (Z64)\n"
                    "  --pdf PROVA.pdf   grava a prova da etiqueta para aprovação (A4): a etiqueta em tamanho\n"
                    "                    real e ampliada, com as medidas, os símbolos de cuidado por extenso,\n"
                    "                    a composição, a grade, a conferência e a linha para a assinatura\n"
                    "  --image ARQUIVO   grava a imagem de uma etiqueta, PNG ou SVG pela terminação do nome;\n"
                    "                    só com --image, --dpi aceita de 50 a 2400\n"
                    "  --check           confere a etiqueta e lista os problemas, um por linha, \"Erro\" ou\n"
                    "                    \"Aviso\" primeiro; termina com código 1 quando há um erro. Com -o, o\n"
                    "                    programa só é gravado quando não há erro\n"
                    "  --force           grava (-o) ou envia o programa mesmo com erros da conferência\n"
                    "                    (--check) ou com imagens e símbolos de cuidados cujos arquivos\n"
                    "                    não podem ser lidos (sem --force, cada arquivo é nomeado e nada\n"
                    "                    é gravado nem enviado: código 1)\n"
                    "  --version         mostra a versão e sai\n"
                    "  -h, --help        mostra esta ajuda e sai\n"
                    "\n"
                    "Em vez de escrever o programa, envia-o para a impressora:\n"
                    "  --send             a impressora padrão do sistema\n"
                    "  --printer NOME     uma impressora do sistema (do CUPS; no Windows, do spooler)\n"
                    "  --host ENDEREÇO    uma impressora de rede, pela porta RAW (9100 se não for dada;\n"
                    "                     IPv6 entre colchetes: [2001:db8::10]:9100)\n"
                    "Com -o o programa também é gravado no arquivo. O código de saída é 0 só quando a\n"
                    "impressora aceitou o programa inteiro. Antes e depois do envio a impressora de rede\n"
                    "(~HS) ou a fila do CUPS é consultada: uma impressora sem etiquetas, sem ribbon, com a\n"
                    "cabeça aberta, em pausa ou que não responde recusa o envio (código 1) a menos que\n"
                    "--force seja dado, e um estado de erro depois do envio também termina com código 1.\n"
                    "A consulta segue a opção \"Perguntar o estado da impressora\" dos ajustes da impressora.\n"
                    "  --status           só consulta o estado da impressora e o mostra em palavras:\n"
                    "                     código 0 se estiver pronta, 1 se não estiver ou não responder\n"
                    "\n"
                    "Ajustes da impressora (valem só para esta execução; no envio, os guardados para a\n"
                    "impressora em \"Ajustes da impressora…\" valem para o que não for dado aqui):\n"
                    "  --darkness N       escurecimento de 0 a 30 (~SD)\n"
                    "  --speed N          velocidade em polegadas por segundo, de 1 a 14 (^PR)\n"
                    "  --media gap|mark|continuous\n"
                    "                     etiquetas com espaço, marca preta ou contínuo (^MN)\n"
                    "  --gap-mm X         no contínuo, o espaço entre as etiquetas (padrão 3 mm)\n"
                    "  --cut each|end     corta cada linha de etiquetas ou só no fim do lote (^MM)\n"
                    "  --top-mm X         desloca a impressão para baixo (negativo: para cima) (^LT)\n"
                    "  --left-mm X        desloca a impressão para a direita (negativo: para a esquerda) (^LS)\n"
                    "  --upside-down      imprime de cabeça para baixo (^PO)\n"
                    "Valores fora do intervalo são ajustados ao limite, com um aviso.\n"
                    "\n"
                    "Com --pdf ou --image o programa só é escrito quando -o ou uma impressora é dada.\n"
                    "\n"
                    "Os arquivos de -o, --png, --pdf e --image são substituídos por inteiro ou não são\n"
                    "tocados: uma falha (disco cheio, pasta sem permissão) deixa o arquivo anterior como\n"
                    "estava. Nenhum deles pode ser o próprio arquivo de projeto.\n"
                    "\n"
                    "Exemplos: norvix-zpl etiqueta.nvx --labels 10 --printer zebra-expedicao\n"
                    "          norvix-zpl etiqueta.nvx --host 192.0.2.10:9100 --z64\n";

struct Options {
    bool help = false;
    bool version = false;
    QString project;
    int dpi = 203;
    int labels = 1;
    QString output;
    QString png;
    QString pdf;
    QString image;
    bool check = false;
    bool force = false;
    bool z64 = false;
    std::optional<PrintTarget> target;
    bool labels_given = false;
    std::optional<QList<grade_run::GradeQuantity>> grade;
    bool separator = false;
    bool status = false;
    QString data;
    std::optional<QList<int>> rows;
    bool full_formats = false;
    // Printer settings given on the command line; they replace the stored ones.
    std::optional<int> darkness;
    std::optional<int> speed;
    std::optional<MediaTracking> media;
    std::optional<double> gap_mm;
    std::optional<AfterPrinting> cut;
    std::optional<double> top_mm;
    std::optional<double> left_mm;
    bool upside_down = false;
};

// Whether the run writes or sends the ZPL program: always, unless it only
// makes a proof or an image.
bool wants_program(const Options &options)
{
    return (options.pdf.isEmpty() && options.image.isEmpty()) || !options.output.isEmpty() || options.target.has_value();
}

// A number in millimetres, with a point or a comma.
std::optional<double> parse_mm(const QString &text)
{
    bool ok = false;
    const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void print_error(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

std::optional<Options> parse_arguments(const QStringList &args, QString *problem)
{
    Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool takes_value =
            arg == QStringLiteral("--dpi") || arg == QStringLiteral("--labels") || arg == QStringLiteral("-o")
            || arg == QStringLiteral("--png") || arg == QStringLiteral("--printer") || arg == QStringLiteral("--host")
            || arg == QStringLiteral("--grade") || arg == QStringLiteral("--pdf") || arg == QStringLiteral("--image")
            || arg == QStringLiteral("--darkness") || arg == QStringLiteral("--speed") || arg == QStringLiteral("--media")
            || arg == QStringLiteral("--gap-mm") || arg == QStringLiteral("--cut") || arg == QStringLiteral("--top-mm")
            || arg == QStringLiteral("--left-mm") || arg == QStringLiteral("--data") || arg == QStringLiteral("--rows");
        const bool names_target =
            arg == QStringLiteral("--send") || arg == QStringLiteral("--printer") || arg == QStringLiteral("--host");
        if (names_target && options.target) {
            *problem = QStringLiteral("Informe apenas um destino: --send, --printer ou --host.");
            return std::nullopt;
        }
        if (arg == QStringLiteral("--z64")) {
            options.z64 = true;
        } else if (arg == QStringLiteral("--send")) {
            options.target = PrintTarget::system_default();
        } else if (takes_value) {
            if (i + 1 >= args.size()) {
                *problem = QStringLiteral("Falta o valor de %1.").arg(arg);
                return std::nullopt;
            }
            const QString value = args[++i];
            bool ok = true;
            if (arg == QStringLiteral("--dpi")) {
                // Checked once the outputs are known: an image takes other values.
                options.dpi = value.toInt(&ok);
                if (!ok)
                    options.dpi = 0;
            } else if (arg == QStringLiteral("--labels")) {
                options.labels = value.toInt(&ok);
                if (!ok || options.labels < 1 || options.labels > 999999) {
                    *problem = QStringLiteral("--labels aceita um número inteiro de 1 a 999999.");
                    return std::nullopt;
                }
                options.labels_given = true;
            } else if (arg == QStringLiteral("--grade")) {
                QString grade_problem;
                options.grade = grade_run::parse_grade_quantities(value, &grade_problem);
                if (!options.grade) {
                    *problem = QStringLiteral("--grade: %1").arg(grade_problem);
                    return std::nullopt;
                }
                if (grade_run::printed_entries(*options.grade).isEmpty()) {
                    *problem = QStringLiteral("--grade: nenhum tamanho tem quantidade acima de 0.");
                    return std::nullopt;
                }
            } else if (arg == QStringLiteral("--darkness") || arg == QStringLiteral("--speed")) {
                const int number = value.trimmed().toInt(&ok);
                if (!ok) {
                    *problem = QStringLiteral("%1 precisa de um número inteiro.").arg(arg);
                    return std::nullopt;
                }
                (arg == QStringLiteral("--darkness") ? options.darkness : options.speed) = number;
            } else if (arg == QStringLiteral("--media")) {
                const QString media = value.trimmed().toLower();
                if (media == QStringLiteral("gap"))
                    options.media = MediaTracking::Gap;
                else if (media == QStringLiteral("mark"))
                    options.media = MediaTracking::Mark;
                else if (media == QStringLiteral("continuous"))
                    options.media = MediaTracking::Continuous;
                else {
                    *problem = QStringLiteral("--media aceita gap, mark ou continuous.");
                    return std::nullopt;
                }
            } else if (arg == QStringLiteral("--cut")) {
                const QString cut = value.trimmed().toLower();
                if (cut == QStringLiteral("each"))
                    options.cut = AfterPrinting::CutEach;
                else if (cut == QStringLiteral("end"))
                    options.cut = AfterPrinting::CutAtEnd;
                else {
                    *problem = QStringLiteral("--cut aceita each ou end.");
                    return std::nullopt;
                }
            } else if (arg == QStringLiteral("--gap-mm") || arg == QStringLiteral("--top-mm")
                       || arg == QStringLiteral("--left-mm")) {
                const std::optional<double> mm = parse_mm(value);
                if (!mm) {
                    *problem = QStringLiteral("%1 precisa de um número de milímetros (por exemplo 1,5).").arg(arg);
                    return std::nullopt;
                }
                (arg == QStringLiteral("--gap-mm")   ? options.gap_mm
                 : arg == QStringLiteral("--top-mm") ? options.top_mm
                                                     : options.left_mm) = *mm;
            } else if (arg == QStringLiteral("-o")) {
                options.output = value;
            } else if (arg == QStringLiteral("--data")) {
                options.data = value;
            } else if (arg == QStringLiteral("--rows")) {
                QString rows_problem;
                options.rows = parse_row_selection(value, &rows_problem);
                if (!options.rows) {
                    *problem = QStringLiteral("--rows: %1").arg(rows_problem);
                    return std::nullopt;
                }
            } else if (arg == QStringLiteral("--pdf")) {
                options.pdf = value;
            } else if (arg == QStringLiteral("--image")) {
                if (!label_image_export::format_of_path(value)) {
                    *problem = QStringLiteral("--image grava PNG ou SVG: o nome do arquivo termina em .png ou .svg.");
                    return std::nullopt;
                }
                options.image = value;
            } else if (arg == QStringLiteral("--printer")) {
                if (value.trimmed().isEmpty()) {
                    *problem = QStringLiteral("--printer precisa do nome de uma impressora.");
                    return std::nullopt;
                }
                options.target = PrintTarget::system_printer(value.trimmed());
            } else if (arg == QStringLiteral("--host")) {
                const std::optional<NetworkAddress> address = parse_network_address(value, problem);
                if (!address)
                    return std::nullopt;
                options.target = PrintTarget::network(*address);
            } else {
                options.png = value;
            }
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            options.help = true;
        } else if (arg == QStringLiteral("--full-formats")) {
            options.full_formats = true;
        } else if (arg == QStringLiteral("--separator")) {
            options.separator = true;
        } else if (arg == QStringLiteral("--version")) {
            options.version = true;
        } else if (arg == QStringLiteral("--check")) {
            options.check = true;
        } else if (arg == QStringLiteral("--force")) {
            options.force = true;
        } else if (arg == QStringLiteral("--status")) {
            options.status = true;
        } else if (arg == QStringLiteral("--upside-down")) {
            options.upside_down = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg != QStringLiteral("-")) {
            *problem = QStringLiteral("Opção desconhecida: %1").arg(arg);
            return std::nullopt;
        } else if (options.project.isEmpty()) {
            options.project = arg;
        } else {
            *problem = QStringLiteral("Apenas um arquivo de projeto pode ser informado.");
            return std::nullopt;
        }
    }
    if (options.grade && (options.labels_given || !options.png.isEmpty() || !options.pdf.isEmpty() || !options.image.isEmpty())) {
        *problem = QStringLiteral("--grade não pode ser usado com %1.")
                       .arg(options.labels_given     ? QStringLiteral("--labels")
                            : !options.png.isEmpty() ? QStringLiteral("--png")
                            : !options.pdf.isEmpty() ? QStringLiteral("--pdf")
                                                     : QStringLiteral("--image"));
        return std::nullopt;
    }
    if (!options.data.isEmpty()) {
        const QString other = options.grade              ? QStringLiteral("--grade: a coluna TAMANHO do arquivo de dados faz "
                                                                                       "a grade")
                              : options.labels_given     ? QStringLiteral("--labels: a coluna QTD do arquivo de dados dá as "
                                                                              "quantidades")
                              : !options.png.isEmpty()   ? QStringLiteral("--png")
                              : !options.pdf.isEmpty()   ? QStringLiteral("--pdf")
                              : !options.image.isEmpty() ? QStringLiteral("--image")
                                                         : QString();
        if (!other.isEmpty()) {
            *problem = QStringLiteral("--data não pode ser usado com %1.").arg(other);
            return std::nullopt;
        }
    } else if (options.rows || options.full_formats) {
        *problem = QStringLiteral("%1 só vale com --data.")
                       .arg(options.rows ? QStringLiteral("--rows") : QStringLiteral("--full-formats"));
        return std::nullopt;
    }
    if (wants_program(options) || !options.pdf.isEmpty()) {
        if (options.dpi != 203 && options.dpi != 305) {
            *problem = QStringLiteral("--dpi aceita apenas 203 ou 305.");
            return std::nullopt;
        }
    } else if (options.dpi < label_image_export::MIN_IMAGE_DPI || options.dpi > label_image_export::MAX_IMAGE_DPI) {
        *problem = QStringLiteral("--dpi aceita de %1 a %2 para --image.")
                       .arg(label_image_export::MIN_IMAGE_DPI)
                       .arg(label_image_export::MAX_IMAGE_DPI);
        return std::nullopt;
    }
    if (options.separator && !options.grade) {
        *problem = QStringLiteral("--separator só vale com --grade.");
        return std::nullopt;
    }
    if (options.status) {
        if (!options.target) {
            *problem = QStringLiteral("--status precisa do destino: --send, --printer NOME ou --host ENDEREÇO.");
            return std::nullopt;
        }
        if (!options.project.isEmpty()) {
            *problem = QStringLiteral("--status só consulta a impressora: não informe um arquivo de projeto.");
            return std::nullopt;
        }
        return options;
    }
    if (options.project.isEmpty() && !options.help && !options.version) {
        *problem = QStringLiteral("Informe o arquivo de projeto.");
        return std::nullopt;
    }
    return options;
}

// What a path is compared by: the file it names with links followed, or,
// for a file still to be made, its resolved folder and its name.
QString comparable_path(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

// Whether two paths name one file: through links, by another spelling, and
// on Unix also as two hard links of it; Windows names differ in case only.
bool same_file(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    struct stat first {
    }, second{};
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#endif
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return comparable_path(a).compare(comparable_path(b), cs) == 0;
}

// Why the output files cannot be the ones named, or a null string: writing
// the program or the image over the project would destroy it.
QString output_conflict(const Options &options)
{
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    if (!options.output.isEmpty() && same_file(options.output, options.project))
        return QStringLiteral("-o \"%1\" é o próprio arquivo de projeto: gravar o ZPL nele apagaria o projeto. "
                              "Escolha outro arquivo de saída.")
            .arg(shown(options.output));
    if (!options.png.isEmpty() && same_file(options.png, options.project))
        return QStringLiteral("--png \"%1\" é o próprio arquivo de projeto: gravar a imagem nele apagaria o "
                              "projeto. Escolha outro arquivo para a imagem.")
            .arg(shown(options.png));
    if (!options.output.isEmpty() && !options.png.isEmpty() && same_file(options.output, options.png))
        return QStringLiteral("-o e --png apontam para o mesmo arquivo \"%1\": a imagem e o programa não cabem "
                              "num arquivo só.")
            .arg(shown(options.output));
    const QList<QPair<QString, QString>> files{{QStringLiteral("-o"), options.output},
                                               {QStringLiteral("--png"), options.png},
                                               {QStringLiteral("--pdf"), options.pdf},
                                               {QStringLiteral("--image"), options.image}};
    for (int i = 2; i < files.size(); ++i) {
        if (files[i].second.isEmpty())
            continue;
        if (same_file(files[i].second, options.project))
            return QStringLiteral("%1 \"%2\" é o próprio arquivo de projeto: gravar nele apagaria o projeto. "
                                  "Escolha outro arquivo.")
                .arg(files[i].first, shown(files[i].second));
        for (int j = 0; j < i; ++j)
            if (!files[j].second.isEmpty() && same_file(files[i].second, files[j].second))
                return QStringLiteral("%1 e %2 apontam para o mesmo arquivo \"%3\": cada um precisa do seu arquivo.")
                    .arg(files[j].first, files[i].first, shown(files[i].second));
    }
    return QString();
}

// Replaces the file at `path` as a whole; a failure leaves the old file.
void write_file_in_pieces(const QString &path, const std::function<void(const atomic_write::Writer &)> &produce);
void write_file(const QString &path, const QByteArray &bytes)
{
    write_file_in_pieces(path, [&bytes](const atomic_write::Writer &write) { write(bytes); });
}

// The same for a file made piece by piece.
void write_file_in_pieces(const QString &path, const std::function<void(const atomic_write::Writer &)> &produce)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString kind = file_errors::special_kind(path);
    if (!kind.isNull())
        throw NvxError(QStringLiteral("Não foi possível gravar \"%1\": o caminho %2, não um arquivo comum.").arg(shown, kind));
    const bool existed = QFileInfo::exists(path);
    try {
        atomic_write::write_file_in_pieces(path, produce);
    } catch (const NvxError &error) {
        QString text = QStringLiteral("Não foi possível gravar \"%1\": %2").arg(shown, error.message());
        if (existed)
            text += QStringLiteral(" O arquivo que já existia ficou como estava.");
        throw NvxError(text);
    }
}

void write_standard_output(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    // The program's lines end in LF alone: a standard output left in text
    // mode would turn each into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::fflush(stdout);
    int error_number = 0;
#ifdef Q_OS_UNIX
    // Written on the descriptor so that the cause keeps its errno.
    for (qsizetype written = 0; written < bytes.size() && error_number == 0;) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error_number = n < 0 ? errno : ENOSPC;
        else
            written += n;
    }
#else
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) || std::fflush(stdout) != 0)
        error_number = errno != 0 ? errno : EIO;
#endif
    if (error_number != 0)
        throw NvxError(QStringLiteral("Não foi possível gravar na saída padrão: %1").arg(file_errors::describe(error_number)));
}

// The row image as PNG bytes, made in memory so that the file is written
// whole or not at all.
QByteArray png_bytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(image))
        throw NvxError(QStringLiteral("Não foi possível montar a imagem PNG da linha de etiquetas."));
    return bytes;
}

// A row that prints band by band but is too large to exist as one image:
// only --png needs it whole, and the message says so.
void refuse_too_large_png(const LabelConfig &config, int dpi)
{
    const row_layout::RowDots layout = row_layout::row_dots(config, dpi);
    const qint64 dots = qint64(layout.row_width) * layout.row_height;
    if (dots <= MAX_PRINT_IMAGE_DOTS || dots > MAX_PRINT_BITMAP_DOTS)
        return;
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    throw NvxError(
        QStringLiteral("A imagem da linha de etiquetas (--png) é grande demais: teria %1 × %2 pontos, acima do "
                       "limite de %3 pontos de uma imagem. Sem --png o programa ZPL é gerado.")
            .arg(brazil.toString(layout.row_width), brazil.toString(layout.row_height), brazil.toString(MAX_PRINT_IMAGE_DOTS)));
}

// Qt's and its libraries' own notes (libpng, fonts, a missing runtime
// folder) would reach the operator in English among our messages, which are
// written straight to standard error; only a fatal one still ends the program.
void quiet_qt_messages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        print_error(message);
        std::abort();
    }
}

// Says why the label's texts would print in a font of other widths than the
// label was drawn with; true when they would.
bool report_unavailable_fonts(const LabelRenderer &label)
{
    bool found = false;
    for (const QString &family : label_fonts::families_of_shapes(label.shapes())) {
        const QString problem = label_fonts::unavailable_family_text(family);
        if (!problem.isEmpty()) {
            print_error(problem);
            found = true;
        }
    }
    return found;
}

// Names every picture and care-symbol file that prints as a placeholder;
// true when there is one.
bool report_unreadable_files(const LabelRenderer &label)
{
    const std::vector<unreadable_files::UnreadableFile> files = unreadable_files::of_shapes(label.shapes());
    for (const unreadable_files::UnreadableFile &file : files)
        print_error(unreadable_files::describe(file));
    return !files.empty();
}

// Prints the findings, one a line; true when one is an error.
bool print_findings(const std::vector<label_check::Finding> &findings)
{
    QByteArray out;
    for (const label_check::Finding &finding : findings) {
        QString line = label_check::finding_line(finding).simplified();
        if (!finding.items.isEmpty()) {
            QStringList numbers;
            for (int index : finding.items)
                numbers << QString::number(index + 1);
            line += QStringLiteral(" [item %1]").arg(numbers.join(QStringLiteral(", ")));
        }
        out += line.toUtf8() + '\n';
    }
    if (findings.empty())
        print_error(QStringLiteral("Nenhum problema encontrado."));
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return label_check::has_error(findings);
}

// Prints the label check's findings, one a line; true when one is an error.
// With a grade run, every size that prints is checked.
bool run_check(const Document &document, int dpi, const std::optional<QList<grade_run::GradeQuantity>> &grade)
{
    QStringList sizes;
    for (const grade_run::GradeQuantity &entry : grade_run::printed_entries(grade.value_or(QList<grade_run::GradeQuantity>())))
        sizes << entry.grade;
    const label_check::CheckSettings settings{dpi};
    return print_findings(grade ? grade_run_check::check_grade_run(document, sizes, settings)
                                : label_measure::check_document(document, settings));
}

// A production order read and planned, or why it cannot print (each
// reason already on standard error).
struct Order {
    OrderTable table;
    production_order::OrderPlan plan;
    production_order::OrderJob job;
};

std::optional<Order> read_order(const Options &options, const Document &document)
{
    QString problem;
    std::optional<OrderTable> table = read_order_table(options.data, &problem);
    if (!table) {
        print_error(problem);
        return std::nullopt;
    }
    Order order{std::move(*table), {}, {}};
    order.plan = production_order::plan_order(document.config, order.table, options.rows.value_or(QList<int>()));
    const std::vector<label_check::Finding> blocking = production_order::blocking_findings(document, order.table, order.plan);
    if (!blocking.empty()) {
        for (const label_check::Finding &finding : blocking)
            print_error(label_check::finding_line(finding));
        print_error(QStringLiteral("Nada foi gravado nem enviado: o lote tem linhas que não podem ser impressas."));
        return std::nullopt;
    }
    if (order.plan.entries.empty()) {
        print_error(options.rows ? QStringLiteral("Nada a imprimir: nenhuma linha escolhida por --rows tem quantidade acima "
                                                  "de 0 no arquivo de dados.")
                                 : QStringLiteral("Nada a imprimir: o arquivo de dados não tem linha com quantidade "
                                                  "acima de 0."));
        return std::nullopt;
    }
    return order;
}

// The printer settings of this run: those stored for the printer the
// program is sent to, with the command line's on top. Values out of range
// are clamped, and said so on standard error.
PrinterSettings run_printer_settings(const Options &options)
{
    PrinterSettings settings;
    if (options.target) {
        const std::unique_ptr<QSettings> store(open_app_settings(nullptr));
        settings = load_printer_settings(*store, *options.target);
    }
    if (options.darkness)
        settings.darkness = options.darkness;
    if (options.speed)
        settings.speed_ips = options.speed;
    if (options.media)
        settings.media = options.media;
    if (options.gap_mm)
        settings.continuous_gap_mm = *options.gap_mm;
    if (options.cut)
        settings.after_printing = options.cut;
    if (options.top_mm)
        settings.top_offset_mm = options.top_mm;
    if (options.left_mm)
        settings.left_offset_mm = options.left_mm;
    if (options.upside_down)
        settings.upside_down = true;
    QStringList notes;
    settings = clamped_printer_settings(settings, &notes);
    for (const QString &note : notes)
        print_error(QStringLiteral("Aviso: ") + note);
    return settings;
}

// --status: the printer's state in words; 0 only when it is ready.
int run_status(const PrintTarget &target)
{
    const PrinterStatus status = check_printer_status(target, platform_spooler());
    const QString text = QStringLiteral("%1: %2\n").arg(print_target_label(target), printer_status_text(status));
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return status.is_ready() ? 0 : 1;
}

// The program under its QGuiApplication; returns the exit code.
int run()
{
    QString problem;
    const std::optional<Options> options = parse_arguments(QCoreApplication::arguments(), &problem);
    if (!options) {
        print_error(problem);
        std::fputs(USAGE, stderr);
        return 2;
    }

    if (options->help) {
        std::fputs(USAGE, stdout);
        // Where the store models of this installation are, ready to be printed.
        const QString models = QDir::toNativeSeparators(app_paths::assets_path(QStringLiteral("magazines/modelos")));
        std::fputs(QStringLiteral("Modelos das lojas: %1\n").arg(models).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(QStringLiteral("norvix-zpl %1\n").arg(app_version()).toLocal8Bit().constData(), stdout);
        return 0;
    }

    if (options->status)
        return run_status(*options->target);

    const QString conflict = output_conflict(*options);
    if (!conflict.isNull()) {
        print_error(conflict);
        return 2;
    }

    std::optional<LabelRenderer> label;
    std::optional<Order> order;
    bool check_failed = false;
    try {
        const Document document = ProjectIO::load(options->project);
        const bool exports = !options->pdf.isEmpty() || !options->image.isEmpty();
        if (!options->data.isEmpty()) {
            order = read_order(*options, document);
            if (!order)
                return 1;
        }
        if (options->check) {
            if (order) {
                label_check::CheckSettings settings{options->dpi};
                check_failed = print_findings(*production_order::check_order(document, order->table, order->plan, settings));
            } else {
                check_failed = run_check(document, options->dpi, options->grade);
            }
            // The findings hold standard output: the program goes only to a
            // file or a printer, and only for a label without errors.
            if (options->output.isEmpty() && !options->target && !exports)
                return check_failed ? 1 : 0;
            if (check_failed && !options->force && wants_program(*options)) {
                print_error(QStringLiteral("O programa não foi gravado nem enviado: a etiqueta tem erros (use "
                                           "--force para gravar ou enviar assim mesmo)."));
                return 1;
            }
        }
        label.emplace(document);
    } catch (const NvxError &error) {
        print_error(QStringLiteral("Não foi possível abrir o arquivo.\n\n") + error.message());
        return 1;
    }
    // A label whose pictures or symbols cannot be read would print
    // placeholders in their place.
    if (report_unreadable_files(*label) && !options->force) {
        if (wants_program(*options))
            print_error(QStringLiteral("O programa não foi gravado nem enviado: a etiqueta tem arquivos que não podem "
                                       "ser lidos (use --force para gravar ou enviar assim mesmo)."));
        else
            print_error(QStringLiteral("Nada foi gravado: a etiqueta tem arquivos que não podem ser lidos (use --force "
                                       "para gravar assim mesmo)."));
        return 1;
    }
    if (report_unavailable_fonts(*label) && !options->force) {
        if (wants_program(*options))
            print_error(QStringLiteral("O programa não foi gravado nem enviado: a fonte dos textos não está instalada (use "
                                       "--force para gravar ou enviar assim mesmo)."));
        else
            print_error(QStringLiteral("Nada foi gravado: a fonte dos textos não está instalada (use --force para gravar "
                                       "assim mesmo)."));
        return 1;
    }

    const PrinterSettings printer = run_printer_settings(*options);
    const ZplFormat format = zpl_format(printer, options->dpi);
    const PrintRows rows = requested_labels_to_print_rows(label->config(), options->labels);
    std::optional<grade_run::GradeRunPlan> plan;
    QByteArray zpl;
    QByteArray png;
    QByteArray pdf;
    QByteArray image;
    try {
        if (!options->pdf.isEmpty()) {
            proof_sheet::ProofDetails details;
            details.project_name = QFileInfo(options->project).fileName();
            details.made_at = QDateTime::currentDateTime();
            details.mode = options->dpi == 305 ? PrintMode::Zpl305 : PrintMode::Zpl203;
            pdf = proof_sheet::pdf_bytes(label->document(), details);
        }
        if (!options->image.isEmpty()) {
            label_image_export::ImageOptions image_options;
            image_options.dpi = options->dpi;
            image = label_image_export::image_bytes(*label, *label_image_export::format_of_path(options->image), image_options);
        }
    } catch (const NvxError &error) {
        print_error(QStringLiteral("Não foi possível gerar a prova ou a imagem.\n\n") + error.message());
        return 1;
    }
    try {
        const ZplBitmapEncoding encoding = options->z64 ? ZplBitmapEncoding::Z64 : ZplBitmapEncoding::Hex;
        if (order) {
            order->job.dpi = options->dpi;
            order->job.encoding = encoding;
            order->job.format = format;
            order->job.full_formats = options->full_formats;
            // Without a printer the program goes out piece by piece as it is
            // made (below): an order of thousands of full formats is never
            // whole in memory.
            if (options->target)
                zpl = production_order::build_order_zpl(label->document(), order->table, order->plan, order->job);
        } else if (options->grade) {
            // Fails, with the reason, unless the design holds exactly one grade block.
            const Document design = label->document();
            plan = grade_run::plan_grade_run(design.config, *options->grade, options->separator);
            zpl = build_grade_run_zpl(grade_run_steps(design, *plan), options->dpi, encoding, format);
        } else if (!options->png.isEmpty()) {
            // The PNG shows the row image itself, before the dots are taken:
            // the program is made from that same image, which must exist whole.
            refuse_too_large_png(label->config(), options->dpi);
            const QImage row = label->row_image(options->dpi);
            zpl = build_zpl_program(row, rows.rows, encoding, format);
            png = png_bytes(row);
        } else if (wants_program(*options)) {
            // Painted band by band: only the row's bitmap is ever held whole.
            zpl = build_row_zpl_program(*label, options->dpi, rows.rows, encoding, format);
        }
    } catch (const NvxError &error) {
        print_error(QStringLiteral("Não foi possível gerar o ZPL.\n\n") + error.message());
        return 1;
    }
    try {
        if (!options->png.isEmpty())
            write_file(options->png, png);
        if (!options->pdf.isEmpty())
            write_file(options->pdf, pdf);
        if (!options->image.isEmpty())
            write_file(options->image, image);
        if (order && !options->target) {
            const Document design = label->document();
            const auto produce = [&](const atomic_write::Writer &write) {
                production_order::write_order_zpl(design, order->table, order->plan, order->job, [&](const QByteArray &piece) {
                    write(piece);
                    return true;
                });
            };
            if (!options->output.isEmpty())
                write_file_in_pieces(options->output, produce);
            else
                produce(write_standard_output);
        } else if (!options->output.isEmpty()) {
            write_file(options->output, zpl);
        } else if (!options->target && wants_program(*options)) {
            write_standard_output(zpl);
        }
    } catch (const NvxError &error) {
        print_error(error.message());
        return 1;
    }
    if (!options->target)
        return check_failed ? 1 : 0;

    ZplSendRequest request;
    request.target = *options->target;
    request.program = zpl;
    request.dpi = options->dpi;
    const PrintBackend backend = zpl_send_backend(request.target, request.spooler);
    const QString heading = zpl_send_failure_heading(request.target, backend);
    // A printer out of labels or ribbon, or with its head open, would take
    // the program and print nothing: it is asked before and after.
    const bool ask_status = printer.check_status && backend != PrintBackend::WindowsSpooler;
    if (ask_status) {
        const PrinterStatus before = check_printer_status(request.target, request.spooler);
        if (before.is_trouble() && !before.queue_stopped) {
            print_error(printer_status_text(before));
            if (!options->force) {
                print_error(QStringLiteral("Nada foi enviado (use --force para enviar assim mesmo)."));
                return 1;
            }
        }
    }
    RawSendResult result;
    try {
        result = run_zpl_send(request);
    } catch (const NvxError &error) {
        print_error(heading + QStringLiteral("\n\n") + error.message());
        return 1;
    }
    if (ask_status) {
        const PrinterStatus after = check_printer_status(request.target, request.spooler);
        if (after.is_trouble()) {
            print_error(printer_status_after_send_text(after));
            return 1;
        }
    }
    const QString summary = printer_settings_summary(printer);
    const QString settings_note = summary.isEmpty() ? QString() : QStringLiteral(" | ") + summary;
    if (order) {
        std::fputs(QStringLiteral("Lote ZPL %1 dpi enviado para %2 | %3%4\n")
                       .arg(QString::number(options->dpi), result.printer_name, production_order::plan_summary(order->plan),
                            settings_note)
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return check_failed ? 1 : 0;
    }
    if (plan) {
        std::fputs(QStringLiteral("Grade ZPL %1 dpi enviada para %2 | %3%4\n")
                       .arg(QString::number(options->dpi), result.printer_name, grade_run::plan_summary(*plan), settings_note)
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return 0;
    }
    const QString done = QStringLiteral("ZPL %1 dpi enviado para %2 | Solicitadas: %3 | Colunas: %4 | "
                                        "Linhas impressas: %5 | Total impresso: %6%7\n")
                             .arg(QString::number(options->dpi), result.printer_name, QString::number(rows.requested),
                                  QString::number(std::max(1, label->config().columns)), QString::number(rows.rows),
                                  QString::number(rows.total), settings_note);
    std::fputs(done.toLocal8Bit().constData(), stdout);
    return check_failed ? 1 : 0;
}

} // namespace

// Whether this build runs under AddressSanitizer (GCC and Clang name it apart).
#if defined(__SANITIZE_ADDRESS__)
#define NORVIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORVIX_ADDRESS_SANITIZER 1
#endif
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet_qt_messages);
    // Fonts and painting need a QGuiApplication; the offscreen platform gives
    // one without a display.
    QGuiApplication app(argc, argv);
    const int code = run();
#ifndef NORVIX_ADDRESS_SANITIZER
    // Everything is written (files committed, sends finished) once run()
    // returns: the process ends without tearing down the application, the
    // font database, the thread pool and the libraries, which took longer
    // than writing the program. Sanitizer builds end normally, so that the
    // leak check runs.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
#endif
    return code;
}
