// "Exportar prova (PDF)…" and "Exportar imagem…" from the file menu: the
// files they write, the choices of the image dialog, and the message when a
// file cannot be written.
#include "support/care_label_fixture.h"
#include "support/modal_driver.h"
#include "support/window_fixture.h"

#include "dialogs/image_export_dialog.h"
#include "editor/canvas_view.h"
#include "shell/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QtTest>

namespace {

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestExportWindow : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { prepare_test_case(); }
    void init()
    {
        QVERIFY(set_up());
        open_window();
        window->canvas->load_document(complete_care_label("FABRICANTE LTDA CNPJ 11.222.333/0001-81"));
    }
    void cleanup() { tear_down(); }

    void proof_from_the_file_menu()
    {
        QString asked_title;
        QString suggested;
        window->exports()->ask_save_path = [&](const QString &title, const QString &offered, const QString &) {
            asked_title = title;
            suggested = offered;
            return path(QStringLiteral("aprovacao"));
        };
        QAction *action = menu_action(window->menuBar(), QStringLiteral("Exportar prova (PDF)…"));
        QVERIFY(action);
        action->trigger();
        QCOMPARE(asked_title, QStringLiteral("Exportar prova (PDF)"));
        QVERIFY(suggested.endsWith(QStringLiteral("etiqueta_prova.pdf")));
        // The ending is added when the operator leaves it out.
        QVERIFY(read_bytes(path(QStringLiteral("aprovacao.pdf"))).startsWith("%PDF-"));
        QVERIFY(window->statusBar()->currentMessage().startsWith(QStringLiteral("Prova exportada: ")));
    }

    void image_with_its_choices()
    {
        window->exports()->ask_save_path = [&](const QString &, const QString &, const QString &filter) {
            return filter.contains(QStringLiteral("*.svg")) ? path(QStringLiteral("etiqueta.svg"))
                                                            : path(QStringLiteral("etiqueta.png"));
        };
        QAction *action = menu_action(window->menuBar(), QStringLiteral("Exportar imagem…"));
        QVERIFY(action);

        // PNG of the printed dots at 305 dpi.
        when_modal_appears([](QWidget *modal) {
            auto *dialog = qobject_cast<ImageExportDialog *>(modal);
            QVERIFY(dialog);
            QVERIFY(!dialog->faces_combo->isEnabled());
            dialog->dpi_combo->setCurrentIndex(dialog->dpi_combo->findData(305));
            dialog->print_dots_check->setChecked(true);
            click_button(dialog, QStringLiteral("OK"));
        });
        action->trigger();
        QImage png;
        QVERIFY(png.loadFromData(read_bytes(path(QStringLiteral("etiqueta.png"))), "PNG"));
        QCOMPARE(png.size(), QSize(720, 600));
        QCOMPARE(png.depth(), 1);

        // SVG: the dots are no choice of a vector picture.
        when_modal_appears([](QWidget *modal) {
            auto *dialog = qobject_cast<ImageExportDialog *>(modal);
            QVERIFY(dialog);
            dialog->print_dots_check->setChecked(true);
            dialog->format_combo->setCurrentIndex(dialog->format_combo->findData(int(label_image_export::ImageFormat::Svg)));
            QVERIFY(!dialog->print_dots_check->isEnabled());
            QVERIFY(!dialog->print_dots_check->isChecked());
            click_button(dialog, QStringLiteral("OK"));
        });
        action->trigger();
        QSvgRenderer svg(read_bytes(path(QStringLiteral("etiqueta.svg"))));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox().size(), QSize(480, 400));
        QVERIFY(window->statusBar()->currentMessage().startsWith(QStringLiteral("Imagem exportada: ")));

        // Cancelled: nothing is asked or written.
        bool asked = false;
        window->exports()->ask_save_path = [&](const QString &, const QString &, const QString &) {
            asked = true;
            return QString();
        };
        when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Cancelar")); });
        action->trigger();
        QVERIFY(!asked);
    }

    void unwritable_proof_is_reported()
    {
        window->exports()->ask_save_path = [&](const QString &, const QString &, const QString &) {
            return path(QStringLiteral("nao/existe/prova.pdf"));
        };
        QString shown;
        when_modal_appears([&shown](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            shown = box->text();
            box->accept();
        });
        window->export_proof();
        QVERIFY2(shown.startsWith(QStringLiteral("Não foi possível exportar a prova \"")), qPrintable(shown));
        QVERIFY(!QFile::exists(path(QStringLiteral("nao/existe/prova.pdf"))));
    }
};

QTEST_MAIN(TestExportWindow)
#include "test_export_window.moc"
