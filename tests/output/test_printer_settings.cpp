// Printer settings as ZPL: every setting's command on its own line after
// ^XA, in its place, read back by the test ZPL reader in hex and Z64 and in
// every format of a grade run; continuous media lengthens the format by the
// gap with the label in its middle; a cut at the end of the batch changes
// ^PQ; no setting leaves the program byte for byte as it was. Values out of
// range are clamped and named, and the settings live per print target in
// the settings store.
#include "support/test_settings.h"
#include "support/zpl_decode.h"

#include "output/grade_run_output.h"
#include "output/printer_settings.h"
#include "output/zpl_encoding.h"

#include <QPainter>
#include <QSettings>
#include <QtTest>

Q_DECLARE_METATYPE(PrinterSettings)

namespace {

// 40 × 24 dots with a black square in the top-left corner.
QImage sample_row()
{
    QImage image(40, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 8, 8, Qt::black);
    return image;
}

QList<QByteArray> setting_lines(const QByteArray &program)
{
    QList<QByteArray> lines = program.split('\n');
    QList<QByteArray> settings;
    for (int i = 1; i < lines.size() && !lines[i].startsWith("^PW"); ++i)
        settings << lines[i];
    return settings;
}

PrinterSettings everything_set()
{
    PrinterSettings s;
    s.darkness = 22;
    s.speed_ips = 4;
    s.media = MediaTracking::Mark;
    s.after_printing = AfterPrinting::CutEach;
    s.top_offset_mm = 1.0;
    s.left_offset_mm = -2.0;
    s.upside_down = true;
    return s;
}

} // namespace

class TestPrinterSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { redirect_settings_to_temporary_dir(); }

    void init()
    {
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        settings.clear();
    }

    void no_setting_keeps_the_program()
    {
        const QImage row = sample_row();
        const ZplFormat format = zpl_format(PrinterSettings{}, 203);
        QVERIFY(format.is_default());
        for (ZplBitmapEncoding encoding : {ZplBitmapEncoding::Hex, ZplBitmapEncoding::Z64})
            QCOMPARE(build_zpl_program(row, 3, encoding, format), build_zpl_program(row, 3, encoding));
        // Turning the status question off sends nothing either.
        PrinterSettings quiet;
        quiet.check_status = false;
        QVERIFY(zpl_format(quiet, 305).is_default());
        QCOMPARE(build_zpl_program(row, 1, ZplBitmapEncoding::Hex, zpl_format(quiet, 305)),
                 QByteArray("^XA\n^PW40\n^LL24\n^LH0,0\n^FO0,0^GFA,120,120,5,") + QByteArray("FF00000000").repeated(8)
                     + QByteArray("0000000000").repeated(16) + "^FS\n^PQ1\n^XZ\n");
    }

    void each_setting_has_its_command_data()
    {
        QTest::addColumn<PrinterSettings>("settings");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QByteArrayList>("lines");

        PrinterSettings s;
        s.darkness = 5;
        QTest::newRow("darkness, two digits") << s << 203 << QByteArrayList{"~SD05"};
        s = {};
        s.darkness = 30;
        QTest::newRow("darkness at the top") << s << 203 << QByteArrayList{"~SD30"};
        s = {};
        s.speed_ips = 6;
        QTest::newRow("speed") << s << 203 << QByteArrayList{"^PR6"};
        s = {};
        s.media = MediaTracking::Gap;
        QTest::newRow("gap media") << s << 203 << QByteArrayList{"^MNY"};
        s.media = MediaTracking::Mark;
        QTest::newRow("black mark") << s << 203 << QByteArrayList{"^MNM"};
        s = {};
        s.after_printing = AfterPrinting::TearOff;
        QTest::newRow("tear off") << s << 203 << QByteArrayList{"^MMT"};
        s.after_printing = AfterPrinting::CutEach;
        QTest::newRow("cut each") << s << 203 << QByteArrayList{"^MMC"};
        s.after_printing = AfterPrinting::Rewind;
        QTest::newRow("rewind") << s << 203 << QByteArrayList{"^MMR"};
        s = {};
        s.top_offset_mm = 1.0;
        QTest::newRow("top offset down, 203 dpi") << s << 203 << QByteArrayList{"^LT8"};
        s.top_offset_mm = -1.0;
        QTest::newRow("top offset up, 305 dpi") << s << 305 << QByteArrayList{"^LT-12"};
        s.top_offset_mm = 0.0;
        QTest::newRow("top offset zero") << s << 203 << QByteArrayList{"^LT0"};
        s = {};
        s.left_offset_mm = 2.0;
        QTest::newRow("left offset to the right is a negative shift") << s << 203 << QByteArrayList{"^LS-16"};
        s.left_offset_mm = -0.5;
        QTest::newRow("left offset to the left") << s << 305 << QByteArrayList{"^LS6"};
        s = {};
        s.upside_down = true;
        QTest::newRow("upside down") << s << 203 << QByteArrayList{"^POI"};
        QTest::newRow("all, in the fixed order")
            << everything_set() << 203 << QByteArrayList{"~SD22", "^PR4", "^MNM", "^MMC", "^LT8", "^LS16", "^POI"};
    }

    void each_setting_has_its_command()
    {
        QFETCH(PrinterSettings, settings);
        QFETCH(int, dpi);
        QFETCH(QByteArrayList, lines);
        const QImage row = sample_row();
        for (ZplBitmapEncoding encoding : {ZplBitmapEncoding::Hex, ZplBitmapEncoding::Z64}) {
            const QByteArray program = build_zpl_program(row, 2, encoding, zpl_format(settings, dpi));
            QCOMPARE(setting_lines(program), lines);
            ZplProgram read;
            QString problem;
            QVERIFY2(decode_zpl(program, &read, &problem), qPrintable(problem));
            QCOMPARE(read.darkness, settings.darkness);
            QCOMPARE(read.speed_ips, settings.speed_ips);
            QCOMPARE(read.inverted, settings.upside_down);
            QCOMPARE(read.width, 40);
            QCOMPARE(read.height, 24);
            QCOMPARE(read.label_length, 24);
            QCOMPARE(read.copies, 2);
            QCOMPARE(count_differing_dots(read.bitmap, threshold_to_dots(row)), qint64(0));
            // The rest of the program is the plain one.
            QByteArray plain = program;
            for (const QByteArray &line : lines)
                plain.replace(line + '\n', QByteArray());
            QCOMPARE(plain, build_zpl_program(row, 2, encoding));
        }
    }

    void continuous_media_puts_the_label_in_the_middle_of_the_gap_data()
    {
        QTest::addColumn<double>("gap_mm");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("blank");
        QTest::newRow("3 mm at 203 dpi") << 3.0 << 203 << 24;
        QTest::newRow("3 mm at 305 dpi, odd blank") << 3.0 << 305 << 36;
        QTest::newRow("1.2 mm at 203 dpi") << 1.2 << 203 << 10;
        QTest::newRow("no gap") << 0.0 << 203 << 0;
    }

    void continuous_media_puts_the_label_in_the_middle_of_the_gap()
    {
        QFETCH(double, gap_mm);
        QFETCH(int, dpi);
        QFETCH(int, blank);
        PrinterSettings settings;
        settings.media = MediaTracking::Continuous;
        settings.continuous_gap_mm = gap_mm;
        settings.after_printing = AfterPrinting::CutEach;
        const QImage row = sample_row();
        const QByteArray program = build_zpl_program(row, 5, ZplBitmapEncoding::Hex, zpl_format(settings, dpi));
        QCOMPARE(setting_lines(program), (QByteArrayList{"^MNN", "^MMC"}));
        ZplProgram read;
        QString problem;
        QVERIFY2(decode_zpl(program, &read, &problem), qPrintable(problem));
        QCOMPARE(read.media, 'N');
        QCOMPARE(read.print_mode, 'C');
        QCOMPARE(read.height, 24);
        QCOMPARE(read.label_length, 24 + blank);
        QCOMPARE(read.home_y, blank / 2);
        QCOMPARE(count_differing_dots(read.bitmap, threshold_to_dots(row)), qint64(0));
    }

    void cut_at_the_end_of_the_batch_cuts_once_per_format()
    {
        PrinterSettings settings;
        settings.after_printing = AfterPrinting::CutAtEnd;
        const QByteArray program = build_zpl_program(sample_row(), 250, ZplBitmapEncoding::Z64, zpl_format(settings, 203));
        QVERIFY(program.endsWith("\n^PQ250,250,0,Y\n^XZ\n"));
        ZplProgram read;
        QString problem;
        QVERIFY2(decode_zpl(program, &read, &problem), qPrintable(problem));
        QCOMPARE(read.print_mode, 'C');
        QVERIFY(read.cut_after_quantity);
        QCOMPARE(read.copies, 250);
    }

    void every_format_of_a_grade_run_carries_the_settings()
    {
        Document design;
        design.config.width_mm = 20;
        design.config.height_mm = 10;
        QList<GradeRunStep> steps;
        steps.append({QStringLiteral("P"), false, 2, design});
        steps.append({QStringLiteral("M"), true, 1, separator_document(design.config, QStringLiteral("M"))});
        steps.append({QStringLiteral("M"), false, 3, design});
        const QByteArray run = build_grade_run_zpl(steps, 203, ZplBitmapEncoding::Hex, zpl_format(everything_set(), 203));
        int found = 0;
        for (qsizetype at = run.indexOf("^XA\n"); at >= 0; at = run.indexOf("^XA\n", at + 1)) {
            const qsizetype end = run.indexOf("^XZ\n", at) + 4;
            const QByteArray format = run.mid(at, end - at);
            ZplProgram read;
            QString problem;
            QVERIFY2(decode_zpl(format, &read, &problem), qPrintable(problem));
            QCOMPARE(read.darkness, std::optional<int>(22));
            QCOMPARE(read.label_shift, std::optional<int>(16));
            QVERIFY(read.inverted);
            ++found;
        }
        QCOMPARE(found, 3);
        QCOMPARE(build_grade_run_zpl(steps, 203, ZplBitmapEncoding::Hex, ZplFormat{}), build_grade_run_zpl(steps, 203));
    }

    void values_out_of_range_are_clamped_and_named_data()
    {
        QTest::addColumn<PrinterSettings>("settings");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("note");

        PrinterSettings s;
        s.darkness = 45;
        QTest::newRow("darkness above 30") << s << QByteArray("~SD30") << "Escurecimento fora do intervalo: ajustado para 30.";
        s.darkness = -3;
        QTest::newRow("darkness below 0") << s << QByteArray("~SD00") << "Escurecimento fora do intervalo: ajustado para 0.";
        s = {};
        s.speed_ips = 40;
        QTest::newRow("speed above 14") << s << QByteArray("^PR14") << "Velocidade fora do intervalo: ajustado para 14 ips.";
        s.speed_ips = 0;
        QTest::newRow("speed 0") << s << QByteArray("^PR1") << "Velocidade fora do intervalo: ajustado para 1 ips.";
        s = {};
        s.top_offset_mm = 25.0;
        QTest::newRow("top offset beyond ^LT")
            << s << QByteArray("^LT80") << "Deslocamento do topo fora do intervalo: ajustado para 10 mm.";
        s = {};
        s.left_offset_mm = -1e9;
        QTest::newRow("left offset far away")
            << s << QByteArray("^LS799") << "Deslocamento da esquerda fora do intervalo: ajustado para -100 mm.";
        s = {};
        s.left_offset_mm = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("left offset not a number") << s << QByteArray("^LS0") << QString();
        s = {};
        s.media = MediaTracking::Continuous;
        s.continuous_gap_mm = 500.0;
        QTest::newRow("gap beyond 100 mm") << s << QByteArray("^MNN")
                                           << "Espaço entre etiquetas fora do intervalo: ajustado para 100 mm.";
    }

    void values_out_of_range_are_clamped_and_named()
    {
        QFETCH(PrinterSettings, settings);
        QFETCH(QByteArray, line);
        QFETCH(QString, note);
        QStringList notes;
        clamped_printer_settings(settings, &notes);
        QCOMPARE(notes, note.isEmpty() ? QStringList() : QStringList{note});
        const QByteArray program = build_zpl_program(sample_row(), 1, ZplBitmapEncoding::Hex, zpl_format(settings, 203));
        QCOMPARE(setting_lines(program), QByteArrayList{line});
        ZplProgram read;
        QString problem;
        QVERIFY2(decode_zpl(program, &read, &problem), qPrintable(problem));
    }

    void summary_names_the_settings_in_words()
    {
        QCOMPARE(printer_settings_summary(PrinterSettings{}), QString());
        QCOMPARE(printer_settings_summary(everything_set()),
                 QStringLiteral("Escurecimento 22 · Velocidade 4 ips · Marca preta · Cortar cada etiqueta · Topo +1 mm · "
                                "Esquerda -2 mm · De cabeça para baixo"));
        PrinterSettings continuous;
        continuous.media = MediaTracking::Continuous;
        continuous.continuous_gap_mm = 2.5;
        continuous.after_printing = AfterPrinting::CutAtEnd;
        QCOMPARE(printer_settings_summary(continuous), QStringLiteral("Contínuo, espaço de 2,5 mm · Cortar no fim do lote"));
    }

    void settings_are_kept_per_target()
    {
        QSettings store(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        const PrintTarget network = PrintTarget::network({QStringLiteral("192.0.2.10"), 9100});
        const PrintTarget queue = PrintTarget::system_printer(QStringLiteral("zebra/expedição"));
        QCOMPARE(load_printer_settings(store, network), PrinterSettings{});

        PrinterSettings continuous;
        continuous.media = MediaTracking::Continuous;
        continuous.continuous_gap_mm = 4.25;
        continuous.check_status = false;
        store_printer_settings(store, network, everything_set());
        store_printer_settings(store, queue, continuous);
        QCOMPARE(load_printer_settings(store, network), everything_set());
        QCOMPARE(load_printer_settings(store, queue), continuous);
        QCOMPARE(load_printer_settings(store, PrintTarget::system_default()), PrinterSettings{});
        QCOMPARE(load_printer_settings(store, PrintTarget::network({QStringLiteral("192.0.2.10"), 9101})), PrinterSettings{});

        // Setting a value off again stores it off.
        PrinterSettings fewer = everything_set();
        fewer.darkness.reset();
        fewer.upside_down = false;
        store_printer_settings(store, network, fewer);
        QCOMPARE(load_printer_settings(store, network), fewer);
    }

    void stored_values_that_do_not_read_are_left_off()
    {
        QSettings store(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
        QVariantMap entry;
        entry.insert(QStringLiteral("darkness"), QStringLiteral("escuro"));
        entry.insert(QStringLiteral("speed_ips"), 99);
        entry.insert(QStringLiteral("media"), QStringLiteral("papel"));
        entry.insert(QStringLiteral("after_printing"), QStringLiteral("CUT_EACH"));
        entry.insert(QStringLiteral("top_offset_mm"), QStringLiteral("inf"));
        entry.insert(QStringLiteral("left_offset_mm"), QStringLiteral("1,5"));
        entry.insert(QStringLiteral("upside_down"), QStringLiteral("talvez"));
        entry.insert(QStringLiteral("check_status"), QStringLiteral("false"));
        QVariantMap all;
        all.insert(QStringLiteral("default"), entry);
        store.setValue(QStringLiteral("print/printer_settings"), all);

        PrinterSettings expected;
        expected.speed_ips = SPEED_MAX_IPS;
        expected.after_printing = AfterPrinting::CutEach;
        expected.check_status = false;
        QCOMPARE(load_printer_settings(store, PrintTarget::system_default()), expected);
    }
};

QTEST_MAIN(TestPrinterSettings)
#include "test_printer_settings.moc"
