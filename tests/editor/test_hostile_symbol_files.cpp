// Care-symbol and picture files that are no files (FIFOs, devices, links to
// them, folders), that are far too large, or SVGs that reference other files:
// nothing hangs, reads without end or opens what the SVG names, and the
// symbols that are fine draw as they always did.
#include "support/cli_run.h"
#include "support/fifo_watch.h"

#include "editor/laundry_symbols_group_item.h"
#include "render/laundry_symbol_files.h"
#include "render/picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// 100 × 100 with a black square in the middle; `extra` goes after it.
QByteArray black_square_svg(const QByteArray &extra, const QByteArray &prolog = QByteArray())
{
    return prolog
           + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
             "width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
             "<rect x=\"30\" y=\"30\" width=\"40\" height=\"40\" fill=\"#000\"/>"
           + extra + "</svg>";
}

QByteArray red_png_data_uri()
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64();
}

bool is_black(const QImage &image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return qAlpha(pixel) == 255 && qGray(pixel) < 40;
}

} // namespace

class TestHostileSymbolFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }

    void symbol_that_is_no_regular_file_data();
    void symbol_that_is_no_regular_file();
    void svg_references_are_not_followed_data();
    void svg_references_are_not_followed();
    void svg_embedded_in_an_svg_is_left_out();
    void asset_symbols_draw_as_before();
    void norvix_zpl_ends_on_hostile_symbols();
};

void TestHostileSymbolFiles::symbol_that_is_no_regular_file_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "fifo_link";
    QTest::newRow("SVG link to /dev/zero") << "zero_link";
    QTest::newRow("PNG link to /dev/urandom") << "urandom_link";
    QTest::newRow("folder") << "folder";
    QTest::newRow("SVG padded past the size cap") << "oversized";
}

// Such a symbol shows the crossed box, like a missing file, and its path is
// kept; nothing waits for a FIFO's writer or reads a device without end.
void TestHostileSymbolFiles::symbol_that_is_no_regular_file()
{
#ifndef Q_OS_UNIX
    QSKIP("special files are a Unix test");
#else
    QFETCH(QString, kind);
    const QString folder = dir->filePath(QStringLiteral("1 Lavagem"));
    QVERIFY(QDir().mkpath(folder));
    const QString fifo = dir->filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString path = folder + QStringLiteral("/symbol.svg");
    if (kind == QLatin1String("fifo")) {
        path = folder + QStringLiteral("/fifo.svg");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("fifo_link")) {
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == QLatin1String("zero_link")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("urandom_link")) {
        path = folder + QStringLiteral("/symbol.png");
        QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        // Trailing white space is fine for the renderer: only the cap refuses it.
        const QByteArray svg = black_square_svg(QByteArray());
        write_file(path, svg);
        QVERIFY(!load_symbol_pixmap(path, 128).isNull());
        write_file(path, svg + QByteArray(int(SYMBOL_MAX_FILE_BYTES) - svg.size() + 1, ' '));
    }

    FifoWatch watch(kind == QLatin1String("fifo") ? path : fifo);
    const QImage picture = load_symbol_pixmap(path, 128);
    Record record = Record::object();
    record["type"] = "laundry_symbols";
    record["symbol_paths"] = Record::array({path.toStdString(), path.toStdString()});
    const auto group = LaundrySymbolsGroupItem::from_dict(record);
    QVERIFY2(!watch.opened(), "the FIFO was opened for reading");

    QVERIFY(picture.isNull());
    QCOMPARE(group->_pixmaps.size(), 2);
    QCOMPARE(group->_pixmaps.at(0), laundry_symbol_placeholder());
    QCOMPARE(group->_pixmaps.at(1), laundry_symbol_placeholder());
    QCOMPARE(QString::fromStdString(group->to_dict().at("symbol_paths").at(0).get<std::string>()),
             QDir::toNativeSeparators(path));
#endif
}

void TestHostileSymbolFiles::svg_references_are_not_followed_data()
{
    // %1 stands for the path of a FIFO.
    QTest::addColumn<QByteArray>("svg");
    // Whether the SVG is drawn (the black square shows) or refused (no picture).
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("red_corner");

    const auto image_of = [](const QByteArray &reference) {
        return black_square_svg("<image x=\"0\" y=\"0\" width=\"100\" height=\"100\" " + reference + "/>");
    };
    QTest::newRow("image xlink:href") << image_of("xlink:href=\"%1\"") << true << false;
    QTest::newRow("image href") << image_of("href=\"%1\"") << true << false;
    QTest::newRow("image file URL") << image_of("xlink:href=\"file://%1\"") << true << false;
    QTest::newRow("image href with a prefix of its own")
        << black_square_svg("<image xmlns:l=\"http://www.w3.org/1999/xlink\" width=\"100\" height=\"100\" "
                            "l:href=\"%1\"/>")
        << true << false;
    QTest::newRow("image deep in groups") << black_square_svg("<g><g><a xlink:href=\"%1\">"
                                                              "<image width=\"9\" height=\"9\" xlink:href=\"%1\"/></a></g></g>")
                                          << true << false;
    QTest::newRow("style sheet instruction")
        << black_square_svg(QByteArray(), "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/css\" href=\"%1\"?>\n") << true
        << false;
    QTest::newRow("use of another file") << black_square_svg("<use xlink:href=\"%1#a\"/>") << true << false;
    QTest::newRow("use of a shape of its own is drawn")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"100\" height=\"100\"><defs><rect id=\"s\" x=\"30\" y=\"30\" width=\"40\" "
                      "height=\"40\" fill=\"#000\"/></defs><use xlink:href=\"#s\"/></svg>")
        << true << false;
    QTest::newRow("embedded picture is drawn")
        << black_square_svg("<image width=\"20\" height=\"20\" xlink:href=\"" + red_png_data_uri() + "\"/>") << true << true;
    QTest::newRow("plain document type") << black_square_svg(QByteArray(),
                                                             "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                                             "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n")
                                         << true << false;
    QTest::newRow("entity declarations are refused")
        << black_square_svg("<text>&e;</text>", "<!DOCTYPE svg [<!ENTITY e SYSTEM \"%1\">]>\n") << false << false;
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    for (int i = 0; i < 300; ++i)
        deep += "</g>";
    QTest::newRow("groups nested 300 deep are refused") << black_square_svg(deep) << false << false;
}

// As a care symbol and as an image item's picture, an SVG draws what it holds
// and never opens what it names.
void TestHostileSymbolFiles::svg_references_are_not_followed()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs are a Unix test");
#else
    QFETCH(QByteArray, svg);
    QFETCH(bool, drawn);
    QFETCH(bool, red_corner);
    const QString fifo = dir->filePath(QStringLiteral("picture.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString path = dir->filePath(QStringLiteral("symbol.svg"));
    write_file(path, QByteArray(svg).replace("%1", QFile::encodeName(fifo)));

    FifoWatch watch(fifo);
    const QImage symbol = load_symbol_pixmap(path, 100);
    const QImage picture = picture_files::load_picture(path);
    QVERIFY2(!watch.opened(), "the FIFO was opened for reading");

    for (const QImage &image : {symbol, picture}) {
        QCOMPARE(image.isNull(), !drawn);
        if (!drawn)
            continue;
        QCOMPARE(image.size(), QSize(100, 100));
        QVERIFY(is_black(image, 50, 50));
        if (red_corner)
            QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::red));
        else
            QCOMPARE(qAlpha(image.pixel(10, 10)), 0);
    }
#endif
}

// The renderer would draw an SVG embedded as a data: URI as it is, references
// and all: such a picture is left out, the rest is drawn.
void TestHostileSymbolFiles::svg_embedded_in_an_svg_is_left_out()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs are a Unix test");
#else
    const QString fifo = dir->filePath(QStringLiteral("picture.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray inner = black_square_svg("<image width=\"9\" height=\"9\" xlink:href=\"" + QFile::encodeName(fifo) + "\"/>");
    const QString path = dir->filePath(QStringLiteral("symbol.svg"));
    // Named a PNG: the renderer goes by the contents.
    write_file(path, black_square_svg("<image width=\"20\" height=\"20\" xlink:href=\"data:image/png;base64," + inner.toBase64()
                                      + "\"/>"));

    FifoWatch watch(fifo);
    const QImage symbol = load_symbol_pixmap(path, 100);
    const QImage picture = picture_files::load_picture(path);
    QVERIFY2(!watch.opened(), "the FIFO was opened for reading");
    for (const QImage &image : {symbol, picture}) {
        QVERIFY(is_black(image, 50, 50));
        QCOMPARE(qAlpha(image.pixel(10, 10)), 0);
    }
#endif
}

// Every care symbol supplied draws pixel for pixel as Qt draws the file as it is.
void TestHostileSymbolFiles::asset_symbols_draw_as_before()
{
    int compared = 0;
    QDirIterator files(QStringLiteral(NORVIX_SOURCE_ASSETS_DIR), {QStringLiteral("*.svg")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QSvgRenderer renderer(file.readAll());
        QVERIFY2(renderer.isValid(), qPrintable(path));
        const QImage drawn = load_symbol_pixmap(path, LaundrySymbolsGroupItem::PIXMAP_SIZE_HINT);
        QVERIFY2(!drawn.isNull(), qPrintable(path));
        QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(drawn.size())));
        painter.end();
        QVERIFY2(drawn == expected, qPrintable(path));
        ++compared;
    }
    QVERIFY(compared > 0);
}

// The command line, which opens and renders the project as the window does,
// ends with its program for a project full of hostile symbols (a hang would
// be killed and reported as a crash).
void TestHostileSymbolFiles::norvix_zpl_ends_on_hostile_symbols()
{
#ifndef Q_OS_UNIX
    QSKIP("special files are a Unix test");
#else
    const QString folder = dir->filePath(QStringLiteral("1 Lavagem"));
    QVERIFY(QDir().mkpath(folder));
    const QString fifo = folder + QStringLiteral("/fifo.svg");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifo_link = folder + QStringLiteral("/fifo link.svg");
    QVERIFY(QFile::link(fifo, fifo_link));
    const QString zero = folder + QStringLiteral("/zero.svg");
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString referencing = folder + QStringLiteral("/referencing.svg");
    write_file(referencing, black_square_svg("<image width=\"50\" height=\"50\" xlink:href=\"" + fifo.toUtf8() + "\"/>"));

    Record group = Record::object();
    group["type"] = "laundry_symbols";
    group["symbol_paths"] =
        Record::array({fifo.toStdString(), fifo_link.toStdString(), zero.toStdString(), referencing.toStdString()});
    Record image = Record::object();
    image["type"] = "image";
    image["w"] = 50.0;
    image["h"] = 50.0;
    image["path"] = referencing.toStdString();
    Record project = Record::object();
    project["items"] = Record::array({group, image});
    const QString project_path = dir->filePath(QStringLiteral("hostil.nvx"));
    write_file(project_path, QByteArray::fromStdString(project.dump()));

    // The unreadable symbols are named and nothing is written; --force
    // prints them as crossed boxes.
    const QString out = dir->filePath(QStringLiteral("out.zpl"));
    const CliRun refused = run_norvix_zpl({project_path, QStringLiteral("-o"), out});
    QVERIFY2(!refused.crashed, qPrintable(refused.err));
    QCOMPARE(refused.exit_code, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("fifo.svg")) && refused.err.contains(QStringLiteral("zero.svg")),
             qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(out));
    const CliRun zpl = run_norvix_zpl({project_path, QStringLiteral("-o"), out, QStringLiteral("--force")});
    QVERIFY2(!zpl.crashed, qPrintable(zpl.err));
    QCOMPARE(zpl.exit_code, 0);
    QVERIFY(QFileInfo(out).size() > 0);
    const CliRun check = run_norvix_zpl({project_path, QStringLiteral("--check")});
    QVERIFY2(!check.crashed, qPrintable(check.err));
#endif
}

QTEST_MAIN(TestHostileSymbolFiles)
#include "test_hostile_symbol_files.moc"
