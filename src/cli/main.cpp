// norvix-zpl: writes the ZPL program that "Imprimir" in a ZPL mode would send
// for a project file, without a display.
#include "core/app_paths.h"
#include "core/app_version.h"
#include "core/grade_run.h"
#include "core/nvx_error.h"
#include "core/zpl_encoding.h"
#include "services/project_io.h"
#include "ui/canvas/grade_run_output.h"
#include "ui/canvas/label_rasterizer.h"
#include "ui/items/label_scene.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

const char *USAGE =
    "Uso: norvix-zpl PROJETO.nvx [--dpi 203|305] [--labels N | --grade P=40,M=60 [--separator]]\n"
    "                [-o SAIDA.zpl] [--png LINHA.png]\n"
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
    "  --png LINHA.png   grava também a imagem da linha de etiquetas antes da conversão\n"
    "                    para preto e branco\n"
    "  --version         mostra a versão e sai\n"
    "  -h, --help        mostra esta ajuda e sai\n"
    "\n"
    "Exemplo: norvix-zpl etiqueta.nvx --labels 10 | lp -d IMPRESSORA -o raw\n";

struct Options {
    bool help = false;
    bool version = false;
    QString project;
    int dpi = 203;
    int labels = 1;
    QString output;
    QString png;
    bool labels_given = false;
    std::optional<QList<grade_run::GradeQuantity>> grade;
    bool separator = false;
};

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
        const bool takes_value = arg == QStringLiteral("--dpi") || arg == QStringLiteral("--labels")
                                 || arg == QStringLiteral("-o") || arg == QStringLiteral("--png")
                                 || arg == QStringLiteral("--grade");
        if (takes_value) {
            if (i + 1 >= args.size()) {
                *problem = QStringLiteral("Falta o valor de %1.").arg(arg);
                return std::nullopt;
            }
            const QString value = args[++i];
            bool ok = true;
            if (arg == QStringLiteral("--dpi")) {
                options.dpi = value.toInt(&ok);
                if (!ok || (options.dpi != 203 && options.dpi != 305)) {
                    *problem = QStringLiteral("--dpi aceita apenas 203 ou 305.");
                    return std::nullopt;
                }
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
            } else if (arg == QStringLiteral("-o")) {
                options.output = value;
            } else {
                options.png = value;
            }
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            options.help = true;
        } else if (arg == QStringLiteral("--separator")) {
            options.separator = true;
        } else if (arg == QStringLiteral("--version")) {
            options.version = true;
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
    if (options.grade && (options.labels_given || !options.png.isEmpty())) {
        *problem = QStringLiteral("--grade não pode ser usado com %1.")
                       .arg(options.labels_given ? QStringLiteral("--labels") : QStringLiteral("--png"));
        return std::nullopt;
    }
    if (options.separator && !options.grade) {
        *problem = QStringLiteral("--separator só vale com --grade.");
        return std::nullopt;
    }
    if (options.project.isEmpty() && !options.help && !options.version) {
        *problem = QStringLiteral("Informe o arquivo de projeto.");
        return std::nullopt;
    }
    return options;
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    // The program's lines end in LF alone: a standard output left in text
    // mode would turn each into CR LF.
    if (path.isEmpty())
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    QFile file;
    const bool ok = path.isEmpty() ? file.open(stdout, QIODevice::WriteOnly) : (file.setFileName(path), file.open(QIODevice::WriteOnly));
    if (!ok || file.write(bytes) != bytes.size() || !file.flush())
        throw NvxError(QStringLiteral("Não foi possível gravar \"%1\": %2")
                           .arg(path.isEmpty() ? QStringLiteral("saída padrão") : path, file.errorString()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The label scene and its items belong to Qt's graphics view framework,
    // which needs a QApplication (it reads the application's style, palette
    // and fonts); the offscreen platform gives one without a display.
    QApplication app(argc, argv);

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

    LabelScene scene;
    try {
        scene.load_document(ProjectIO::load(options->project));
    } catch (const NvxError &error) {
        print_error(QStringLiteral("Não foi possível abrir o arquivo.\n\n") + error.message());
        return 1;
    }

    try {
        QByteArray zpl;
        if (options->grade) {
            // Fails, with the reason, unless the design holds exactly one grade block.
            const Document design = scene.to_document();
            const grade_run::GradeRunPlan plan =
                grade_run::plan_grade_run(design.config, *options->grade, options->separator);
            zpl = build_grade_run_zpl(grade_run_steps(design, plan), options->dpi);
        } else {
            const QImage row = compose_full_label_row(scene, options->dpi);
            const int rows = requested_labels_to_print_rows(scene.config(), options->labels).rows;
            zpl = build_zpl_program(row, rows);
            if (!options->png.isEmpty() && !row.save(options->png, "PNG"))
                throw NvxError(QStringLiteral("Não foi possível gravar a imagem \"%1\".").arg(options->png));
        }
        write_bytes(options->output, zpl);
    } catch (const NvxError &error) {
        print_error(QStringLiteral("Não foi possível gerar o ZPL.\n\n") + error.message());
        return 1;
    }
    return 0;
}
