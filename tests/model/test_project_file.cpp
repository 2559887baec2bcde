#include "base/file_errors.h"
#include "base/nvx_error.h"
#include "model/document.h"
#include "model/json_text.h"
#include "model/project_io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

Q_DECLARE_METATYPE(LabelConfig)

namespace {

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fixture holds LF line breaks; project files use the platform's.
QByteArray platform_text(QByteArray text)
{
    text.replace("\r\n", "\n");
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

QByteArray fixture(const QString &name) { return platform_text(read_bytes(QStringLiteral(NORVIX_FIXTURES_DIR "/") + name)); }

// The design stored in tests/fixtures/project_file_sample.nvx.
Document sample_document()
{
    Document document;
    document.config.width_mm = 100.0;
    document.config.height_mm = 60.5;
    document.config.columns = 3;
    document.config.margin_left_mm = 0.0001;
    document.config.margin_right_mm = 1e-05;
    document.config.column_spacing_mm = 2.0;
    document.config.duplex_mode = true;
    document.config.seam_margin_mm = 0.25;

    Record text = Record::object();
    text["type"] = "text";
    text["x"] = 10.5;
    text["y"] = 20.0;
    text["rotation"] = 0.0;
    text["custom_role"] = "composition";
    text["text"] = "100% ALGODÃO\nFabricação: INDÚSTRIA Ç";
    text["font_size"] = 12;
    text["bold"] = true;
    text["italic"] = false;
    text["line_spacing"] = 0.8;

    Record deep = Record::object();
    deep["flag"] = true;
    deep["quote"] = "diz \"olá\" \\ fim\tok";
    Record nested = Record::object();
    nested["empty_list"] = Record::array();
    nested["empty_object"] = Record::object();
    nested["values"] = Record::array({1, 2.5, "coração", false, nullptr});
    nested["deep"] = deep;
    Record frame = Record::object();
    frame["type"] = "frame";
    frame["x"] = -3.5;
    frame["y"] = 0.0;
    frame["width"] = 1e+16;
    frame["height"] = 123456789012345.0;
    frame["nested"] = nested;

    Record symbols = Record::object();
    symbols["type"] = "laundry_symbols";
    symbols["custom_role"] = "care_symbols";
    symbols["symbols"] = Record::array();
    symbols["tiny"] = 1e-05;
    symbols["small"] = 0.0001;
    symbols["whole"] = 60 * 3.78;

    document.items = {text, frame, symbols};
    return document;
}

LabelConfig config_with(void (*change)(LabelConfig &))
{
    LabelConfig config;
    change(config);
    return config;
}

// The message of the NvxError that parsing throws, or a null text when it succeeds.
QString parse_failure(const QByteArray &bytes, Document *out = nullptr)
{
    try {
        const Document document = ProjectIO::parse(bytes);
        if (out)
            *out = document;
    } catch (const NvxError &error) {
        return error.message().isEmpty() ? QStringLiteral("(no message)") : error.message();
    }
    return QString();
}

} // namespace

class TestProjectFile : public QObject {
    Q_OBJECT

private slots:
    void file_bytes_match_fixture();
    void saved_file_matches_fixture();
    void fixture_reads_back_as_the_design();
    void write_read_write_round_trip();
    void reading_rules_data();
    void reading_rules();
    void text_that_is_not_json_is_told_in_portuguese_data();
    void text_that_is_not_json_is_told_in_portuguese();
    void nesting_depth_data();
    void nesting_depth();
    void extra_members_are_not_written_back();
    void failed_save_keeps_previous_file_data();
    void failed_save_keeps_previous_file();
    void loading_what_is_no_project_file_data();
    void loading_what_is_no_project_file();
    void special_file_targets_are_not_replaced_data();
    void special_file_targets_are_not_replaced();
    void system_errors_told_in_portuguese_data();
    void system_errors_told_in_portuguese();
    void format_real_data();
    void format_real();
    void one_line_and_canonical_data();
    void one_line_and_canonical();
    void document_equality_data();
    void document_equality();
};

void TestProjectFile::file_bytes_match_fixture()
{
    const QByteArray expected = fixture(QStringLiteral("project_file_sample.nvx"));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(ProjectIO::file_text(sample_document()), expected);
}

void TestProjectFile::saved_file_matches_fixture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("etiqueta.nvx"));
    ProjectIO::save(path, sample_document());
    const QByteArray bytes = read_bytes(path);
    QCOMPARE(bytes, fixture(QStringLiteral("project_file_sample.nvx")));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!bytes.endsWith('\n'));
    // Accented letters are written as themselves.
    QVERIFY(bytes.contains("ALGODÃO"));
    QVERIFY(bytes.contains("INDÚSTRIA Ç"));
    QVERIFY(!bytes.contains("\\u00"));
    // Saving again replaces the file.
    Document smaller;
    ProjectIO::save(path, smaller);
    QCOMPARE(read_bytes(path), ProjectIO::file_text(smaller));
}

void TestProjectFile::fixture_reads_back_as_the_design()
{
    const Document loaded = ProjectIO::load(QStringLiteral(NORVIX_FIXTURES_DIR "/project_file_sample.nvx"));
    QVERIFY(loaded == sample_document());
    QCOMPARE(QString::fromStdString(loaded.items[0]["text"].get<std::string>()),
             QStringLiteral("100% ALGODÃO\nFabricação: INDÚSTRIA Ç"));
    QVERIFY(loaded.items[1]["nested"]["values"][0].is_number_integer());
    QVERIFY(loaded.items[1]["y"].is_number_float());
}

void TestProjectFile::write_read_write_round_trip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("a.nvx"));
    const QString second = dir.filePath(QStringLiteral("b.nvx"));
    const Document original = sample_document();
    ProjectIO::save(first, original);
    const Document loaded = ProjectIO::load(first);
    QVERIFY(loaded == original);
    ProjectIO::save(second, loaded);
    QCOMPARE(read_bytes(second), read_bytes(first));
}

void TestProjectFile::reading_rules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<LabelConfig>("config");
    QTest::addColumn<int>("items");

    const LabelConfig defaults;
    QTest::newRow("empty object: all defaults") << QByteArray("{}") << false << defaults << 0;
    QTest::newRow("only items") << QByteArray(R"({"items": [{"type": "text"}, {"type": "nada"}]})") << false << defaults << 2;
    QTest::newRow("columns 2.9 -> 2") << QByteArray(R"({"config": {"columns": 2.9}})") << false
                                      << config_with([](LabelConfig &c) { c.columns = 2; }) << 0;
    QTest::newRow("columns -2.9 -> -2") << QByteArray(R"({"config": {"columns": -2.9}})") << false
                                        << config_with([](LabelConfig &c) { c.columns = -2; }) << 0;
    QTest::newRow("columns text 3") << QByteArray(R"({"config": {"columns": "3"}})") << false
                                    << config_with([](LabelConfig &c) { c.columns = 3; }) << 0;
    QTest::newRow("width text 80 -> 80.0") << QByteArray(R"({"config": {"width_mm": "80"}})") << false
                                           << config_with([](LabelConfig &c) { c.width_mm = 80.0; }) << 0;
    QTest::newRow("width integer 80") << QByteArray(R"({"config": {"width_mm": 80}})") << false
                                      << config_with([](LabelConfig &c) { c.width_mm = 80.0; }) << 0;
    QTest::newRow("duplex text false -> true") << QByteArray(R"({"config": {"duplex_mode": "false"}})") << false
                                               << config_with([](LabelConfig &c) { c.duplex_mode = true; }) << 0;
    QTest::newRow("duplex 0 -> false") << QByteArray(R"({"config": {"duplex_mode": 0}})") << false << defaults << 0;
    QTest::newRow("duplex empty text -> false") << QByteArray(R"({"config": {"duplex_mode": ""}})") << false << defaults << 0;
    QTest::newRow("duplex null -> false") << QByteArray(R"({"config": {"duplex_mode": null}})") << false << defaults << 0;
    QTest::newRow("duplex [] -> false") << QByteArray(R"({"config": {"duplex_mode": []}})") << false << defaults << 0;
    QTest::newRow("duplex [0] -> true") << QByteArray(R"({"config": {"duplex_mode": [0]}})") << false
                                        << config_with([](LabelConfig &c) { c.duplex_mode = true; }) << 0;
    QTest::newRow("all keys") << QByteArray(R"({"config": {"width_mm": 50.5, "height_mm": 30, "columns": 4,
        "margin_left_mm": 1.5, "margin_right_mm": "2", "column_spacing_mm": 3.25, "duplex_mode": true,
        "seam_margin_mm": 7}, "items": []})")
                              << false << config_with([](LabelConfig &c) {
                                     c.width_mm = 50.5;
                                     c.height_mm = 30.0;
                                     c.columns = 4;
                                     c.margin_left_mm = 1.5;
                                     c.margin_right_mm = 2.0;
                                     c.column_spacing_mm = 3.25;
                                     c.duplex_mode = true;
                                     c.seam_margin_mm = 7.0;
                                 })
                              << 0;

    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << true << defaults << 0;
    QTest::newRow("top level array") << QByteArray("[]") << true << defaults << 0;
    QTest::newRow("top level number") << QByteArray("5") << true << defaults << 0;
    QTest::newRow("top level text") << QByteArray(R"("config")") << true << defaults << 0;
    QTest::newRow("top level null") << QByteArray("null") << true << defaults << 0;
    QTest::newRow("width text abc") << QByteArray(R"({"config": {"width_mm": "abc"}})") << true << defaults << 0;
    QTest::newRow("width null") << QByteArray(R"({"config": {"width_mm": null}})") << true << defaults << 0;
    QTest::newRow("seam margin list") << QByteArray(R"({"config": {"seam_margin_mm": [1]}})") << true << defaults << 0;
    QTest::newRow("columns text 2.5") << QByteArray(R"({"config": {"columns": "2.5"}})") << true << defaults << 0;
    QTest::newRow("config is a list") << QByteArray(R"({"config": [], "items": []})") << true << defaults << 0;
    QTest::newRow("config is a number") << QByteArray(R"({"config": 1})") << true << defaults << 0;
    QTest::newRow("config is null") << QByteArray(R"({"config": null})") << true << defaults << 0;
    QTest::newRow("invalid UTF-8 in a text")
        << QByteArray("{\"items\": [{\"type\": \"text\", \"text\": \"a\xC3\x28\"}]}") << true << defaults << 0;
    QTest::newRow("invalid UTF-8 lone continuation byte")
        << QByteArray("{\"items\": [{\"text\": \"\x80\"}]}") << true << defaults << 0;
    QTest::newRow("truncated JSON") << QByteArray(R"({"config": {)") << true << defaults << 0;
    QTest::newRow("empty file") << QByteArray() << true << defaults << 0;
}

void TestProjectFile::reading_rules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fails);
    QFETCH(LabelConfig, config);
    QFETCH(int, items);

    Document document;
    const QString failure = parse_failure(bytes, &document);
    if (fails) {
        QVERIFY2(!failure.isNull(), "reading should fail");
        return;
    }
    QVERIFY2(failure.isNull(), qPrintable(failure));
    QVERIFY(document.config == config);
    QCOMPARE(int(document.items.size()), items);

    // load goes through the same rules as parse.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("p.nvx"));
    QVERIFY(write_bytes(path, bytes));
    QVERIFY(ProjectIO::load(path) == document);
}

void TestProjectFile::text_that_is_not_json_is_told_in_portuguese_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const auto at = [](int line, int column) {
        return QStringLiteral("O arquivo não contém JSON válido (erro na linha %1, coluna %2).").arg(line).arg(column);
    };
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("O arquivo está vazio.");
    QTest::newRow("only blanks") << QByteArray(" \n\t\r\n") << QStringLiteral("O arquivo está vazio.");
    QTest::newRow("plain words") << QByteArray("hello") << at(1, 1);
    QTest::newRow("second line") << QByteArray("{\n  \"config\": x}") << at(2, 13);
    QTest::newRow("column counts characters") << QByteArray("{\"ção\": x}") << at(1, 9);
    QTest::newRow("ends too early") << QByteArray("{\"config\": {") << at(1, 13);
    QTest::newRow("number out of range") << QByteArray(R"({"config": {"width_mm": 1e400}})")
                                         << QStringLiteral("O arquivo contém um número grande demais.");
}

void TestProjectFile::text_that_is_not_json_is_told_in_portuguese()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(parse_failure(bytes), message);
}

void TestProjectFile::nesting_depth_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Null: the file opens.
    QTest::addColumn<QString>("message");

    // `lists` arrays inside the top-level object around `inner`.
    const auto nested = [](int lists, const QByteArray &inner) {
        return "{\"items\": " + QByteArray(lists, '[') + inner + QByteArray(lists, ']') + "}";
    };
    const QString too_deep = QStringLiteral("O arquivo tem estruturas aninhadas demais.");
    QTest::newRow("a value inside 64 containers") << nested(63, "1") << QString();
    QTest::newRow("a value inside 65 containers") << nested(64, "1") << too_deep;
    QTest::newRow("an empty 65th container") << nested(64, "") << QString();
    QTest::newRow("an empty 66th container") << nested(65, "") << too_deep;
    QTest::newRow("a key inside 65 containers") << nested(63, R"({"k": 1})") << too_deep;
    QTest::newRow("brackets inside texts do not nest")
        << nested(10, "\"" + QByteArray(200, '[') + "\\\"" + QByteArray(200, '{') + "\"") << QString();
    QTest::newRow("deep and not JSON: told where it stops")
        << nested(5000, "x") << QStringLiteral("O arquivo não contém JSON válido (erro na linha 1, coluna 5011).");
    QTest::newRow("deep and a number out of range")
        << nested(5000, "1e400") << QStringLiteral("O arquivo contém um número grande demais.");
    QTest::newRow("deep and cut short") << QByteArray(100000, '[')
                                        << QStringLiteral("O arquivo não contém JSON válido (erro na linha 1, coluna 100001).");
}

void TestProjectFile::nesting_depth()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString failure = parse_failure(bytes);
    // The top level is an object whose "items" is a list: only the nesting can fail.
    QCOMPARE(failure, message);
}

void TestProjectFile::extra_members_are_not_written_back()
{
    const QByteArray opened = R"({"version": 3, "config": {"width_mm": 80, "unit": "mm", "columns": 2},
        "items": [{"type": "frame", "x": 1}], "author": "Ana"})";
    const Document document = ProjectIO::parse(opened);
    const QByteArray expected = platform_text("{\n"
                                              "  \"config\": {\n"
                                              "    \"width_mm\": 80.0,\n"
                                              "    \"height_mm\": 60.0,\n"
                                              "    \"columns\": 2,\n"
                                              "    \"margin_left_mm\": 0.0,\n"
                                              "    \"margin_right_mm\": 0.0,\n"
                                              "    \"column_spacing_mm\": 0.0,\n"
                                              "    \"duplex_mode\": false,\n"
                                              "    \"seam_margin_mm\": 0.0\n"
                                              "  },\n"
                                              "  \"items\": [\n"
                                              "    {\n"
                                              "      \"type\": \"frame\",\n"
                                              "      \"x\": 1\n"
                                              "    }\n"
                                              "  ]\n"
                                              "}");
    QCOMPARE(ProjectIO::file_text(document), expected);
}

void TestProjectFile::failed_save_keeps_previous_file_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("parent is a file") << "parent_file";
    QTest::newRow("read-only folder") << "read_only";
#ifdef Q_OS_UNIX
    QTest::newRow("no room for the new text") << "no_room";
#endif
#ifdef Q_OS_LINUX
    QTest::newRow("disk fills up part-way") << "full_disk";
#endif
}

void TestProjectFile::failed_save_keeps_previous_file()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray previous = fixture(QStringLiteral("project_file_sample.nvx"));
    const Document design = sample_document();
    Document changed = design;
    changed.config.width_mm = 42.0;

    if (how == QLatin1String("missing") || how == QLatin1String("parent_file")) {
        QString path = dir.filePath(QStringLiteral("nao_existe/etiqueta.nvx"));
        if (how == QLatin1String("parent_file")) {
            QVERIFY(write_bytes(dir.filePath(QStringLiteral("arquivo")), previous));
            path = dir.filePath(QStringLiteral("arquivo/etiqueta.nvx"));
        }
        QVERIFY_THROWS_EXCEPTION(NvxError, ProjectIO::save(path, changed));
        QVERIFY(!QFileInfo::exists(path));
        if (how == QLatin1String("parent_file"))
            QCOMPARE(read_bytes(dir.filePath(QStringLiteral("arquivo"))), previous);
        QCOMPARE(changed.config.width_mm, 42.0);
        return;
    }

    const QString folder = dir.filePath(QStringLiteral("pasta"));
    QVERIFY(QDir().mkpath(folder));
#ifdef Q_OS_LINUX
    // A 32 KiB file system: the sample fits, the changed design does not.
    bool mounted = false;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    });
    if (how == QLatin1String("full_disk")) {
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=32k") != 0)
            QSKIP("mounting a small tmpfs needs privileges that this run lacks; the errno texts are tested alone");
        mounted = true;
        Record long_text = Record::object();
        long_text["type"] = "text";
        long_text["text"] = std::string(200 * 1024, 'x');
        changed.items.push_back(long_text);
    }
#endif
    const QString path = folder + QStringLiteral("/etiqueta.nvx");
    ProjectIO::save(path, design);
    QCOMPARE(read_bytes(path), previous);

    if (how == QLatin1String("read_only")) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile probe(folder + QStringLiteral("/probe"));
        const bool still_writable = probe.open(QIODevice::WriteOnly);
        if (still_writable) {
            probe.close();
            probe.remove();
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user may write into read-only folders (root); the other rows cover the failure");
        }
        bool threw = false;
        try {
            ProjectIO::save(path, changed);
        } catch (const NvxError &error) {
            threw = !error.message().isEmpty();
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(threw, "the save into a read-only folder must fail with a message");
    }
#ifdef Q_OS_UNIX
    if (how == QLatin1String("no_room")) {
        // A file size limit makes every write past a few bytes fail, as a full disk does (also for root).
        rlimit old_limit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit;
        small.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            ProjectIO::save(path, changed);
        } catch (const NvxError &error) {
            message = error.message();
        }
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        QCOMPARE(message, QStringLiteral("O arquivo excede o tamanho máximo permitido."));
    }
#endif
#ifdef Q_OS_LINUX
    if (how == QLatin1String("full_disk")) {
        QString message;
        try {
            ProjectIO::save(path, changed);
        } catch (const NvxError &error) {
            message = error.message();
        }
        QCOMPARE(message, QStringLiteral("Não há mais espaço no dispositivo."));
    }
#endif
    QCOMPARE(read_bytes(path), previous);
    // No temporary file is left beside the project.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("etiqueta.nvx")});
}

void TestProjectFile::loading_what_is_no_project_file_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "o caminho é uma pasta, não um arquivo de projeto.";
    QTest::newRow("larger than 64 MiB") << "oversized"
                                        << "o arquivo tem mais de 64 MiB, grande demais para um projeto.";
#ifdef Q_OS_UNIX
    QTest::newRow("FIFO") << "fifo"
                          << "o caminho é um pipe nomeado (FIFO), não um arquivo de projeto.";
    QTest::newRow("endless device") << "device"
                                    << "o caminho é um dispositivo, não um arquivo de projeto.";
#endif
}

// Refused at once: opening a FIFO would wait for a writer for ever, and
// reading a device or a huge file would fill memory.
void TestProjectFile::loading_what_is_no_project_file()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("etiqueta.nvx"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("oversized")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        QVERIFY(file.resize(64LL * 1024 * 1024 + 1));
#ifdef Q_OS_UNIX
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        path = QStringLiteral("/dev/zero");
#endif
    }
    QString message;
    try {
        ProjectIO::load(path);
    } catch (const NvxError &error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("Falha ao ler \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
}

void TestProjectFile::special_file_targets_are_not_replaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::newRow("folder") << "folder"
                            << "é uma pasta";
#ifdef Q_OS_UNIX
    QTest::newRow("FIFO") << "fifo"
                          << "é um pipe nomeado (FIFO)";
    QTest::newRow("link to a FIFO") << "fifo_link"
                                    << "é um pipe nomeado (FIFO)";
    QTest::newRow("socket") << "socket"
                            << "é um socket";
#endif
}

// Refused before anything is opened or written: the node stays what it was,
// and no temporary file is left beside it.
void TestProjectFile::special_file_targets_are_not_replaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, what);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("etiqueta.nvx"));
    QString node = path;
#ifdef Q_OS_UNIX
    int socket_fd = -1;
    const auto close_socket = qScopeGuard([&socket_fd] {
        if (socket_fd >= 0)
            ::close(socket_fd);
    });
#endif
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
#ifdef Q_OS_UNIX
    } else if (kind == QLatin1String("fifo") || kind == QLatin1String("fifo_link")) {
        if (kind == QLatin1String("fifo_link")) {
            node = dir.filePath(QStringLiteral("fila"));
            QVERIFY(QFile::link(node, path));
        }
        QCOMPARE(::mkfifo(QFile::encodeName(node).constData(), 0600), 0);
    } else {
        socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socket_fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::copy(name.cbegin(), name.cend(), address.sun_path);
        QCOMPARE(::bind(socket_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
#endif
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    QString message;
    try {
        ProjectIO::save(path, sample_document());
    } catch (const NvxError &error) {
        message = error.message();
    }
    QCOMPARE(
        message,
        QStringLiteral("\"%1\" %2, não um arquivo comum; ele não foi substituído.").arg(QDir::toNativeSeparators(path), what));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), before);
#ifdef Q_OS_UNIX
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &status), 0);
    QVERIFY(!S_ISREG(status.st_mode));
    if (kind != QLatin1String("folder")) {
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QVERIFY(kind == QLatin1String("socket") ? S_ISSOCK(status.st_mode) : S_ISFIFO(status.st_mode));
    }
#endif
}

void TestProjectFile::system_errors_told_in_portuguese_data()
{
    QTest::addColumn<int>("error_number");
    QTest::addColumn<QString>("text");
    QTest::newRow("full disk") << int(ENOSPC) << QStringLiteral("Não há mais espaço no dispositivo.");
#ifdef EDQUOT
    QTest::newRow("quota") << int(EDQUOT) << QStringLiteral("A cota de disco foi excedida.");
#endif
    QTest::newRow("read-only file system") << int(EROFS) << QStringLiteral("O sistema de arquivos é somente leitura.");
    QTest::newRow("no text of its own: the number") << int(EXDEV) << QStringLiteral("Erro do sistema %1: ").arg(EXDEV);
}

void TestProjectFile::system_errors_told_in_portuguese()
{
    QFETCH(int, error_number);
    QFETCH(QString, text);
    QVERIFY2(file_errors::describe(error_number).startsWith(text), qPrintable(file_errors::describe(error_number)));
}

void TestProjectFile::format_real_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("100.0") << 100.0 << QByteArray("100.0");
    QTest::newRow("0.25") << 0.25 << QByteArray("0.25");
    QTest::newRow("1e-05") << 1e-05 << QByteArray("1e-05");
    QTest::newRow("1e+16") << 1e16 << QByteArray("1e+16");
    QTest::newRow("0.0001") << 0.0001 << QByteArray("0.0001");
    QTest::newRow("123456789012345.0") << 123456789012345.0 << QByteArray("123456789012345.0");
    QTest::newRow("1e15 stays fixed") << 1e15 << QByteArray("1000000000000000.0");
    QTest::newRow("2^53") << 9007199254740992.0 << QByteArray("9007199254740992.0");
    QTest::newRow("1.2345678901234568e+17") << 123456789012345678.0 << QByteArray("1.2345678901234568e+17");
    QTest::newRow("0.00012345") << 0.00012345 << QByteArray("0.00012345");
    QTest::newRow("1.5e-07") << 1.5e-07 << QByteArray("1.5e-07");
    QTest::newRow("1e+100") << 1e100 << QByteArray("1e+100");
    QTest::newRow("smallest subnormal") << 5e-324 << QByteArray("5e-324");
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << QByteArray("1.7976931348623157e+308");
    QTest::newRow("0.0") << 0.0 << QByteArray("0.0");
    QTest::newRow("-0.0") << -0.0 << QByteArray("-0.0");
    QTest::newRow("-2.5") << -2.5 << QByteArray("-2.5");
    QTest::newRow("-1e-05") << -1e-05 << QByteArray("-1e-05");
    QTest::newRow("0.1") << 0.1 << QByteArray("0.1");
    QTest::newRow("one third") << 1.0 / 3.0 << QByteArray("0.3333333333333333");
    QTest::newRow("60 mm in scene units") << 60 * 3.78 << QByteArray("226.79999999999998");
    QTest::newRow("3.78") << 3.78 << QByteArray("3.78");
    QTest::newRow("12345678.9") << 12345678.9 << QByteArray("12345678.9");
}

void TestProjectFile::format_real()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(json_text::format_real(value), text);
    // The text reads back to the very same double.
    bool ok = false;
    const double back = text.toDouble(&ok);
    QVERIFY(ok);
    QCOMPARE(std::signbit(back), std::signbit(value));
    QVERIFY(back == value);
}

void TestProjectFile::one_line_and_canonical_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("one_line");
    QTest::addColumn<QByteArray>("canonical");

    QTest::newRow("records") << QByteArray(R"([{"type": "text", "x": 10, "b": [1, 2.0, []], "a": {}}, "ç"])")
                             << QByteArray(R"([{"type": "text", "x": 10, "b": [1, 2.0, []], "a": {}}, "ç"])")
                             << QByteArray(R"([{"a": {}, "b": [1, 2.0, []], "type": "text", "x": 10}, "ç"])");
    QTest::newRow("nested objects sorted") << QByteArray(R"({"z": {"y": true, "x": null}, "Z": 0.5, "a": "Ç"})")
                                           << QByteArray(R"({"z": {"y": true, "x": null}, "Z": 0.5, "a": "Ç"})")
                                           << QByteArray(R"({"Z": 0.5, "a": "Ç", "z": {"x": null, "y": true}})");
    QTest::newRow("escapes") << QByteArray(R"(["a\"b\\c\n\r\t\u0001/é"])") << QByteArray(R"(["a\"b\\c\n\r\t\u0001/é"])")
                             << QByteArray(R"(["a\"b\\c\n\r\t\u0001/é"])");
    QTest::newRow("reals") << QByteArray(R"([100.0, 1e-05, 1e16, 0.0001, -0.0])")
                           << QByteArray(R"([100.0, 1e-05, 1e+16, 0.0001, -0.0])")
                           << QByteArray(R"([100.0, 1e-05, 1e+16, 0.0001, -0.0])");
    QTest::newRow("empty array") << QByteArray("[]") << QByteArray("[]") << QByteArray("[]");
    QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}") << QByteArray("{}");
}

void TestProjectFile::one_line_and_canonical()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, one_line);
    QFETCH(QByteArray, canonical);
    const Record value = Record::parse(json.toStdString());
    QCOMPARE(json_text::one_line(value), one_line);
    QCOMPARE(json_text::canonical(value), canonical);
}

void TestProjectFile::document_equality_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same records, keys in another order")
        << QByteArray(R"({"items": [{"type": "text", "x": 1.5, "style": {"a": 1, "b": [2, {"c": 3, "d": 4}]}}]})")
        << QByteArray(R"({"items": [{"style": {"b": [2, {"d": 4, "c": 3}], "a": 1}, "x": 1.5, "type": "text"}]})") << true;
    QTest::newRow("config keys in another order") << QByteArray(R"({"config": {"width_mm": 80, "columns": 2}})")
                                                  << QByteArray(R"({"config": {"columns": 2, "width_mm": 80}})") << true;
    QTest::newRow("integer and real of the same value")
        << QByteArray(R"({"items": [{"x": 1}]})") << QByteArray(R"({"items": [{"x": 1.0}]})") << true;
    QTest::newRow("a value differs") << QByteArray(R"({"items": [{"type": "text", "x": 1}]})")
                                     << QByteArray(R"({"items": [{"type": "text", "x": 2}]})") << false;
    QTest::newRow("a key is missing") << QByteArray(R"({"items": [{"type": "text", "x": 1}]})")
                                      << QByteArray(R"({"items": [{"type": "text"}]})") << false;
    QTest::newRow("records in another order") << QByteArray(R"({"items": [{"type": "text"}, {"type": "frame"}]})")
                                              << QByteArray(R"({"items": [{"type": "frame"}, {"type": "text"}]})") << false;
    QTest::newRow("array elements in another order")
        << QByteArray(R"({"items": [{"v": [1, 2]}]})") << QByteArray(R"({"items": [{"v": [2, 1]}]})") << false;
    QTest::newRow("text and number") << QByteArray(R"({"items": [{"x": "1"}]})") << QByteArray(R"({"items": [{"x": 1}]})")
                                     << false;
    QTest::newRow("configurations differ") << QByteArray(R"({"config": {"seam_margin_mm": 1}})")
                                           << QByteArray(R"({"config": {}})") << false;
    QTest::newRow("one more record") << QByteArray(R"({"items": [{}]})") << QByteArray(R"({"items": [{}, {}]})") << false;
}

void TestProjectFile::document_equality()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, equal);
    const Document a = ProjectIO::parse(first);
    const Document b = ProjectIO::parse(second);
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    QCOMPARE(a != b, !equal);
    QVERIFY(a == a);
}

QTEST_GUILESS_MAIN(TestProjectFile)
#include "test_project_file.moc"
