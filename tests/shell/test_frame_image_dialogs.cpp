#include "dialogs/frame_properties_dialog.h"
#include "dialogs/image_properties_dialog.h"
#include "editor/canvas_view.h"
#include "editor/frame_item.h"
#include "editor/image_item.h"
#include "editor/label_scene.h"
#include "shell/property_editor.h"
#include "support/modal_driver.h"
#include "support/test_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

QString stored_image_dir()
{
    return QSettings(QStringLiteral("Morvane"), QStringLiteral("Norvix"))
        .value(QStringLiteral("paths/last_image_dir"))
        .toString();
}

void store_image_dir(const QString &dir)
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Norvix"));
    if (dir.isNull())
        settings.remove(QStringLiteral("paths/last_image_dir"));
    else
        settings.setValue(QStringLiteral("paths/last_image_dir"), dir);
}

bool is_one_decimal(double value) { return std::abs(value * 10 - std::round(value * 10)) < 1e-9; }

void send_mouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void click(CanvasView &view, const QPointF &scene_point)
{
    const QPoint at = view.mapFromScene(scene_point);
    send_mouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send_mouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void double_click(CanvasView &view, const QPointF &scene_point)
{
    const QPoint at = view.mapFromScene(scene_point);
    click(view, scene_point);
    send_mouse(view.viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    send_mouse(view.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class TestFrameImageDialogs : public QObject {
    Q_OBJECT

public:
    QString settings_dir;

private:
    QTemporaryDir _dir;
    QString _picture_path;

private slots:
    void initTestCase();

    void frame_dialog_reads_record_data();
    void frame_dialog_reads_record();
    void frame_dialog_returns_one_decimal_widths_data();
    void frame_dialog_returns_one_decimal_widths();
    void dialogs_apply_nothing_unless_ok_data();
    void dialogs_apply_nothing_unless_ok();

    void image_dialog_reads_record_data();
    void image_dialog_reads_record();
    void image_chooser_cancel_changes_nothing();
    void image_chooser_remembers_the_folder();

    void frame_double_click_applies_dialog_values();
    void frame_tool_places_without_dialog();
    void image_tool_opens_dialog_and_applies_it_data();
    void image_tool_opens_dialog_and_applies_it();
    void image_tool_cancel_keeps_placeholder();
};

void TestFrameImageDialogs::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(QDir(_dir.path()).mkpath(QStringLiteral("fotos")));
    _picture_path = _dir.filePath(QStringLiteral("fotos/etiqueta.png"));
    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(_picture_path));
}

void TestFrameImageDialogs::frame_dialog_reads_record_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("width_h");
    QTest::addColumn<double>("width_v");
    QTest::addColumn<int>("rotation");

    QTest::newRow("defaults") << "{}" << 1.0 << 1.0 << 0;
    QTest::newRow("held to 20") << R"({"line_width_h": 25, "line_width_v": 20.04})" << 20.0 << 20.0 << 0;
    QTest::newRow("held to 0.1") << R"({"line_width_h": 0, "line_width_v": -2})" << 0.1 << 0.1 << 0;
    QTest::newRow("text widths") << R"({"line_width_h": "2.5", "line_width_v": 3})" << 2.5 << 3.0 << 0;
    QTest::newRow("rotation 90") << R"({"rotation": 90})" << 1.0 << 1.0 << 90;
    QTest::newRow("rotation text 180") << R"({"rotation": "180"})" << 1.0 << 1.0 << 180;
    QTest::newRow("rotation real 270.9") << R"({"rotation": 270.9})" << 1.0 << 1.0 << 270;
    QTest::newRow("rotation 45 not offered") << R"({"rotation": 45})" << 1.0 << 1.0 << 0;
    QTest::newRow("rotation -90 not offered") << R"({"rotation": -90})" << 1.0 << 1.0 << 0;
}

void TestFrameImageDialogs::frame_dialog_reads_record()
{
    QFETCH(QString, json);
    QFETCH(double, width_h);
    QFETCH(double, width_v);
    QFETCH(int, rotation);

    FramePropertiesDialog dialog(nullptr, Record::parse(json.toStdString()));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Propriedades da moldura"));
    QCOMPARE(dialog.width(), 320);
    QCOMPARE(dialog.line_width_h_spin->suffix(), QStringLiteral(" px"));
    QCOMPARE(dialog.line_width_h_spin->value(), width_h);
    QCOMPARE(dialog.line_width_v_spin->value(), width_v);
    QCOMPARE(dialog.rotation_combo->currentText(), QString::number(rotation));

    when_modal_appears([](QWidget *modal) { QVERIFY(click_button(modal, QStringLiteral("OK"))); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    const Record values = dialog.values();
    QCOMPARE(values.size(), std::size_t(3));
    QCOMPARE(values["line_width_h"].get<double>(), width_h);
    QCOMPARE(values["line_width_v"].get<double>(), width_v);
    QVERIFY(values["rotation"].is_number_integer());
    QCOMPARE(values["rotation"].get<int>(), rotation);
}

void TestFrameImageDialogs::frame_dialog_returns_one_decimal_widths_data()
{
    QTest::addColumn<double>("stored");
    QTest::newRow("0.25") << 0.25;
    QTest::newRow("3.14159") << 3.14159;
    QTest::newRow("7.96") << 7.96;
}

void TestFrameImageDialogs::frame_dialog_returns_one_decimal_widths()
{
    QFETCH(double, stored);
    FramePropertiesDialog dialog(nullptr, Record{{"line_width_h", stored}, {"line_width_v", stored}});
    QString shown;
    when_modal_appears([&shown](QWidget *modal) {
        shown = modal->findChildren<QDoubleSpinBox *>().first()->text();
        click_button(modal, QStringLiteral("OK"));
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    const double returned = dialog.values()["line_width_h"].get<double>();
    QVERIFY2(is_one_decimal(returned), qPrintable(QString::number(returned, 'g', 17)));
    QVERIFY(std::abs(returned - stored) <= 0.05 + 1e-9);
    QCOMPARE(shown, QString::number(returned, 'f', 1) + QStringLiteral(" px"));
}

void TestFrameImageDialogs::dialogs_apply_nothing_unless_ok_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("how");
    for (const char *dialog : {"frame", "image"})
        for (const char *how : {"Cancelar", "Escape", "close"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(dialog, how))) << dialog << how;
}

void TestFrameImageDialogs::dialogs_apply_nothing_unless_ok()
{
    QFETCH(QString, dialog);
    QFETCH(QString, how);

    CanvasView view;

    PropertyEditor properties(&view);
    BaseDesignItem *item = nullptr;
    if (dialog == QLatin1String("frame"))
        item = new FrameItem();
    else
        item = new ImageItem();
    view.scene_obj->addItem(item);
    const std::string before = item->to_dict().dump();
    const int snapshots = view.editor()->undo_stack()->index();

    bool reached = false;
    when_modal_appears([&](QWidget *modal) {
        reached = true;
        if (auto *spin = modal->findChild<QDoubleSpinBox *>())
            spin->setValue(7.0);
        if (auto *check = modal->findChild<QCheckBox *>())
            check->setChecked(false);
        modal->findChild<QComboBox *>()->setCurrentIndex(2);
        if (how == QLatin1String("Cancelar"))
            QVERIFY(click_button(modal, how));
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->close();
    });
    view.open_properties_for_item(item);
    QVERIFY(reached);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(item->to_dict().dump(), before);
    QCOMPARE(view.editor()->undo_stack()->index(), snapshots);
}

void TestFrameImageDialogs::image_dialog_reads_record_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("keep_ratio");
    QTest::addColumn<int>("rotation");

    QTest::newRow("defaults") << "{}"
                              << "" << true << 0;
    QTest::newRow("stored values") << R"({"path": "C:/fotos/a b.png", "keep_ratio": false, "rotation": 270})"
                                   << "C:/fotos/a b.png" << false << 270;
    QTest::newRow("truth of a text") << R"({"keep_ratio": "false", "rotation": 100})"
                                     << "" << true << 0;
}

void TestFrameImageDialogs::image_dialog_reads_record()
{
    QFETCH(QString, json);
    QFETCH(QString, path);
    QFETCH(bool, keep_ratio);
    QFETCH(int, rotation);

    ImagePropertiesDialog dialog(nullptr, Record::parse(json.toStdString()));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Propriedades da imagem"));
    QCOMPARE(dialog.width(), 420);
    QVERIFY(dialog.path_edit->isReadOnly());
    QCOMPARE(dialog.choose_button->text(), QStringLiteral("Escolher imagem..."));
    QCOMPARE(dialog.keep_ratio_check->text(), QStringLiteral("Manter proporção"));
    QCOMPARE(dialog.path_edit->text(), path);
    QCOMPARE(dialog.keep_ratio_check->isChecked(), keep_ratio);
    QCOMPARE(dialog.rotation_combo->currentText(), QString::number(rotation));

    // Accepting without choosing a file returns the path as it was.
    when_modal_appears([](QWidget *modal) { QVERIFY(click_button(modal, QStringLiteral("OK"))); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    const Record values = dialog.values();
    QCOMPARE(values.size(), std::size_t(3));
    QCOMPARE(QString::fromStdString(values["path"].get<std::string>()), path);
    QCOMPARE(values["keep_ratio"].get<bool>(), keep_ratio);
    QCOMPARE(values["rotation"].get<int>(), rotation);
}

void TestFrameImageDialogs::image_chooser_cancel_changes_nothing()
{
    const QString start = QDir::toNativeSeparators(_dir.filePath(QStringLiteral("fotos")));
    store_image_dir(start);
    ImagePropertiesDialog dialog(nullptr, Record{{"path", "/antes/logo.png"}});

    QString opened_in;
    QString caption;
    bool reached = false;
    when_modal_appears([&](QWidget *modal) {
        reached = true;
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        QVERIFY(chooser);
        opened_in = chooser->directory().absolutePath();
        caption = chooser->windowTitle();
        chooser->reject();
    });
    dialog.choose_button->click();
    QVERIFY(reached);
    QCOMPARE(caption, QStringLiteral("Escolher imagem"));
    QCOMPARE(QDir::toNativeSeparators(opened_in), start);
    QCOMPARE(dialog.path_edit->text(), QStringLiteral("/antes/logo.png"));
    QCOMPARE(stored_image_dir(), start);
}

void TestFrameImageDialogs::image_chooser_remembers_the_folder()
{
    store_image_dir(QString());
    ImagePropertiesDialog first(nullptr, Record::object());
    QStringList filters;
    when_modal_appears([&](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        QVERIFY(chooser);
        filters = chooser->nameFilters();
        chooser->selectFile(_picture_path);
        static_cast<QDialog *>(chooser)->accept();
    });
    first.choose_file();
    QCOMPARE(filters, QStringList{QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif *.webp)")});
    QCOMPARE(QFileInfo(first.path_edit->text()).canonicalFilePath(), QFileInfo(_picture_path).canonicalFilePath());
    const QString folder = QDir::toNativeSeparators(QFileInfo(_picture_path).absolutePath());
    QCOMPARE(stored_image_dir(), folder);

    // The folder is in the store's file, so a later run starts there too.
    QSettings on_disk(QDir(settings_dir).filePath(QStringLiteral("Morvane/Norvix.conf")), QSettings::IniFormat);
    QCOMPARE(on_disk.value(QStringLiteral("paths/last_image_dir")).toString(), folder);

    ImagePropertiesDialog second(nullptr, Record::object());
    QString opened_in;
    when_modal_appears([&](QWidget *modal) {
        opened_in = qobject_cast<QFileDialog *>(modal)->directory().absolutePath();
        qobject_cast<QFileDialog *>(modal)->reject();
    });
    second.choose_file();
    QCOMPARE(QDir::toNativeSeparators(opened_in), folder);
}

void TestFrameImageDialogs::frame_double_click_applies_dialog_values()
{
    CanvasView view;
    PropertyEditor properties(&view);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *frame = new FrameItem(QRectF(0, 0, 200, 120));
    frame->setPos(40, 30);
    view.scene_obj->addItem(frame);

    QStringList seen;
    when_modal_appears([&](QWidget *modal) {
        auto *dialog = qobject_cast<FramePropertiesDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &view);
        dialog->line_width_h_spin->setValue(3.04);
        dialog->line_width_v_spin->setValue(0.5);
        dialog->rotation_combo->setCurrentText(QStringLiteral("90"));
        click_button(dialog, QStringLiteral("OK"));
    });
    // 4 units inside the left edge.
    double_click(view, QPointF(44, 90));
    const int snapshots = view.editor()->undo_stack()->index();
    QVERIFY(snapshots >= 1);
    QCOMPARE(frame->line_width_h, 3.0);
    QCOMPARE(frame->line_width_v, 0.5);
    QCOMPARE(frame->rotation(), 90.0);

    // The last snapshot is the design as it was before the dialog's values.
    const Document top = *view.editor()->undo_restores();
    QCOMPARE(top.items.size(), std::size_t(1));
    QCOMPARE(top.items[0]["line_width_h"].get<double>(), 1.0);
    QCOMPARE(top.items[0]["rotation"].get<int>(), 0);

    // The dialog's values are one step, named in "Desfazer"'s status tip;
    // undo puts the frame back as a whole and redo applies them again.
    QCOMPARE(view.editor()->undo_stack()->undoText(), QStringLiteral("alterar"));
    view.undo();
    QCOMPARE(view.editor()->undo_stack()->index(), snapshots - 1);
    QCOMPARE(view.to_document().items, top.items);
    view.redo();
    const auto *again = qgraphicsitem_cast<FrameItem *>(view.design_items().value(0));
    QVERIFY(again);
    QCOMPARE(again->line_width_h, 3.0);
    QCOMPARE(again->line_width_v, 0.5);
    QCOMPARE(again->rotation(), 90.0);
}

void TestFrameImageDialogs::frame_tool_places_without_dialog()
{
    CanvasView view;
    PropertyEditor properties(&view);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.current_tool = Tool::Frame;

    bool dialog_opened = false;
    when_modal_appears(
        [&](QWidget *modal) {
            dialog_opened = true;
            modal->close();
        },
        200);
    click(view, QPointF(30, 20));
    QTest::qWait(300);
    QVERIFY(!dialog_opened);

    const QList<BaseDesignItem *> items = view.design_items();
    QCOMPARE(items.size(), 1);
    auto *frame = qgraphicsitem_cast<FrameItem *>(items.first());
    QVERIFY(frame);
    QVERIFY(frame->isSelected());
    QCOMPARE(frame->rect, QRectF(0, 0, 180, 80));
    QCOMPARE(view.current_tool, Tool::Select);
    QVERIFY(std::abs(frame->pos().x() - 30) <= 1 && std::abs(frame->pos().y() - 20) <= 1);
}

void TestFrameImageDialogs::image_tool_opens_dialog_and_applies_it_data()
{
    QTest::addColumn<bool>("keep_ratio");
    QTest::addColumn<QRectF>("rect");
    // The 40 x 10 picture: with its proportions kept the box keeps its width.
    QTest::newRow("proportions kept") << true << QRectF(0, 0, 120, 30);
    QTest::newRow("stretched") << false << QRectF(0, 0, 120, 80);
}

void TestFrameImageDialogs::image_tool_opens_dialog_and_applies_it()
{
    QFETCH(bool, keep_ratio);
    QFETCH(QRectF, rect);
    CanvasView view;
    PropertyEditor properties(&view);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.current_tool = Tool::Image;

    when_modal_appears([&](QWidget *modal) {
        auto *dialog = qobject_cast<ImagePropertiesDialog *>(modal);
        QVERIFY(dialog);
        // The chooser, driven for real, puts the file into the field.
        when_modal_appears([&](QWidget *chooser) {
            auto *file_dialog = qobject_cast<QFileDialog *>(chooser);
            QVERIFY(file_dialog);
            file_dialog->selectFile(_picture_path);
            static_cast<QDialog *>(file_dialog)->accept();
        });
        dialog->choose_button->click();
        dialog->keep_ratio_check->setChecked(keep_ratio);
        click_button(dialog, QStringLiteral("OK"));
    });
    click(view, QPointF(50, 40));

    const QList<BaseDesignItem *> items = view.design_items();
    QCOMPARE(items.size(), 1);
    auto *image = qgraphicsitem_cast<ImageItem *>(items.first());
    QVERIFY(image);
    QCOMPARE(QFileInfo(image->path).canonicalFilePath(), QFileInfo(_picture_path).canonicalFilePath());
    QCOMPARE(image->keep_ratio, keep_ratio);
    QCOMPARE(image->_pixmap.size(), QSize(40, 10));
    QCOMPARE(image->rect, rect);
    // One snapshot before placing, one before applying the dialog.
    QCOMPARE(view.editor()->undo_stack()->index(), 2);
    QVERIFY(view.editor()->design_before(0)->items.empty());
}

void TestFrameImageDialogs::image_tool_cancel_keeps_placeholder()
{
    CanvasView view;
    PropertyEditor properties(&view);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.current_tool = Tool::Image;

    bool reached = false;
    when_modal_appears([&](QWidget *modal) {
        reached = true;
        click_button(modal, QStringLiteral("Cancelar"));
    });
    click(view, QPointF(50, 40));
    QVERIFY(reached);

    const QList<BaseDesignItem *> items = view.design_items();
    QCOMPARE(items.size(), 1);
    auto *image = qgraphicsitem_cast<ImageItem *>(items.first());
    QVERIFY(image);
    QVERIFY(image->isSelected());
    QCOMPARE(image->path, QString());
    QVERIFY(image->keep_ratio);
    QCOMPARE(image->rect, QRectF(0, 0, 120, 80));
    QCOMPARE(QColor(image->_pixmap.pixel(0, 0)), QColor(211, 211, 211));
    QCOMPARE(view.editor()->undo_stack()->index(), 1);
}

int main(int argc, char **argv)
{
    // Redirected before the application object exists, so nothing reads the real store.
    const QString settings_dir = redirect_settings_to_temporary_dir();
    QApplication app(argc, argv);
    TestFrameImageDialogs test;
    test.settings_dir = settings_dir;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_frame_image_dialogs.moc"
