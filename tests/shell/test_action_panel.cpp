// The content action panel over the canvas, in a real main window: its look
// and place, the seven buttons and what a click on each does, the status
// borders on a new label and after every kind of change (insert, delete,
// open, close, the back face), and the insert/edit tooltips that follow the
// selection.
#include "support/modal_driver.h"
#include "support/probe_item.h"
#include "support/window_fixture.h"

#include "editor/canvas_view.h"
#include "editor/frame_item.h"
#include "editor/label_scene.h"
#include "editor/text_item.h"
#include "model/document.h"
#include "model/project_io.h"
#include "shell/content_action_panel.h"
#include "shell/main_window.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsRectItem>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

class GroupProbe : public ProbeItem {
public:
    GroupProbe() : ProbeItem(QRectF(0, 0, 30, 12), 0) {}
    int type() const override { return design_item_types::LaundrySymbols; }
};

TextItem *add_text(MainWindow &window, const QString &role, const QPointF &pos = QPointF(20, 20),
                   const QString &text = QStringLiteral("texto"))
{
    auto item = std::make_unique<TextItem>(text);
    Record values = Record::object();
    values["custom_role"] = role.toStdString();
    item->set_properties(values);
    item->setPos(pos);
    return static_cast<TextItem *>(window.canvas->scene_obj->add_design_item(std::move(item)));
}

QString status(MainWindow &window, const QString &key)
{
    return action_status_name(ContentActionPanel::status_of(window.content_panel()->button(key)));
}

QString tooltip(MainWindow &window, const QString &key) { return window.content_panel()->button(key)->toolTip(); }

void select_only(MainWindow &window, const QList<QGraphicsItem *> &items)
{
    window.canvas->scene_obj->clear_selection_of_items();
    for (QGraphicsItem *item : items)
        item->setSelected(true);
}

} // namespace

class TestActionPanel : public QObject, public WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase() { prepare_test_case(); }
    void init()
    {
        QVERIFY(set_up());
        // The application folder holds the icons, as an installation does.
        QVERIFY(QDir().mkpath(path(QStringLiteral("app"))));
        QVERIFY(QFile::link(QStringLiteral(NORVIX_SOURCE_ASSETS_DIR), path(QStringLiteral("app/Assets"))));
        open_window();
    }
    void cleanup() { tear_down(); }

    void panel_look_and_place();
    void buttons_in_order_data();
    void buttons_in_order();
    void each_button_says_when_it_is_clicked();
    void other_buttons_open_their_dialogs();
    void origin_button_opens_its_assistant();
    void statuses_on_a_new_label_data();
    void statuses_on_a_new_label();
    void statuses_follow_the_content_data();
    void statuses_follow_the_content();
    void composition_on_the_back_face_counts();
    void deleting_the_only_origin_turns_it_orange();
    void statuses_after_open_and_close();
    void free_text_never_counts();
    void tooltips_follow_the_selection_data();
    void tooltips_follow_the_selection();
    void care_symbols_tooltip_reads_the_whole_scene();
    void clicking_empty_canvas_restores_the_insert_tooltip();
};

void TestActionPanel::panel_look_and_place()
{
    auto *frame = window->findChild<QFrame *>(QStringLiteral("floatingSymbolsPanel"));
    QVERIFY(frame);
    QVERIFY(frame->styleSheet().contains(QStringLiteral("rgba(255, 255, 255, 235)")));
    QVERIFY(frame->styleSheet().contains(QStringLiteral("border: 1px solid #d9d9d9")));
    QVERIFY(frame->styleSheet().contains(QStringLiteral("border-radius: 16px")));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(frame->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), 18.0);
    QCOMPARE(shadow->offset(), QPointF(0, 4));
    const QMargins margins = frame->layout()->contentsMargins();
    QCOMPARE(margins, QMargins(10, 10, 10, 10));
    QCOMPARE(frame->layout()->spacing(), 10);

    // Over the canvas's top-right corner: 10 px from its top, 12 px from its right.
    const QRect canvas_rect(window->canvas->mapTo(window.get(), QPoint(0, 0)), window->canvas->size());
    const QRect panel_rect(window->content_panel()->mapTo(window.get(), QPoint(0, 0)), window->content_panel()->size());
    QCOMPARE(panel_rect.top(), canvas_rect.top() + 10);
    QCOMPARE(panel_rect.right(), canvas_rect.right() - 12);
    QVERIFY(window->content_panel()->isVisible());
}

void TestActionPanel::buttons_in_order_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("initial_tooltip");
    QTest::addColumn<int>("order");
    QTest::newRow("origin") << QStringLiteral("origin") << QStringLiteral("Inserir Origem do Produto") << 0;
    QTest::newRow("cnpj") << QStringLiteral("cnpj") << QStringLiteral("Inserir CNPJ do Fabricante") << 1;
    QTest::newRow("composition") << QStringLiteral("composition") << QStringLiteral("Adicionar Composição") << 2;
    QTest::newRow("care_symbols") << QStringLiteral("care_symbols") << QStringLiteral("Inserir Símbolos de Cuidados") << 3;
    QTest::newRow("special_message") << QStringLiteral("special_message") << QStringLiteral("Adicionar Mensagem Especial") << 4;
    QTest::newRow("grade") << QStringLiteral("grade") << QStringLiteral("Adicionar Grade") << 5;
    QTest::newRow("store") << QStringLiteral("store") << QStringLiteral("Modelos de Lojas") << 6;
}

void TestActionPanel::buttons_in_order()
{
    QFETCH(QString, key);
    QFETCH(QString, initial_tooltip);
    QFETCH(int, order);
    QPushButton *button = window->content_panel()->button(key);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), initial_tooltip);
    QVERIFY(button->text().isEmpty());
    QCOMPARE(button->size(), QSize(58, 58));
    QCOMPARE(button->iconSize(), QSize(30, 30));
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(button->styleSheet().contains(QStringLiteral("border-radius: 10px")));
    QVERIFY(button->styleSheet().contains(
        QStringLiteral("QPushButton:hover { background-color: #f0f7ff; border: 2px solid #4f86c6; }")));

    // Top to bottom in the panel's column.
    auto *column = qobject_cast<QVBoxLayout *>(window->content_panel()->frame()->layout());
    QVERIFY(column);
    QCOMPARE(column->indexOf(button), order);
    QCOMPARE(ContentActionPanel::KEYS.indexOf(key), qsizetype(order));
}

void TestActionPanel::each_button_says_when_it_is_clicked()
{
    ContentActionPanel panel([](const QString &) { return QString(); });
    const QList<void (ContentActionPanel::*)()> signals_in_order{
        &ContentActionPanel::originRequested,         &ContentActionPanel::cnpjRequested,
        &ContentActionPanel::compositionRequested,    &ContentActionPanel::careSymbolsRequested,
        &ContentActionPanel::specialMessageRequested, &ContentActionPanel::gradeRequested,
        &ContentActionPanel::storeRequested};
    QCOMPARE(ContentActionPanel::KEYS.size(), signals_in_order.size());
    for (int i = 0; i < signals_in_order.size(); ++i) {
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (auto signal : signals_in_order)
            spies.push_back(std::make_unique<QSignalSpy>(&panel, signal));
        panel.button(ContentActionPanel::KEYS.at(i))->click();
        for (int j = 0; j < int(spies.size()); ++j)
            QCOMPARE(spies.at(j)->count(), i == j ? 1 : 0);
    }
    // A missing icon file leaves the button without an icon.
    QVERIFY(panel.button(QStringLiteral("origin"))->icon().isNull());
}

// The buttons whose flows live elsewhere open their own dialogs; closing
// each changes nothing.
void TestActionPanel::other_buttons_open_their_dialogs()
{
    const Document before = window->canvas->to_document();
    const QList<QPair<const char *, QString>> buttons{{"composition", QStringLiteral("Adicionar Composição")},
                                                      {"care_symbols", QString()},
                                                      {"grade", QString()},
                                                      {"store", QStringLiteral("Selecione a Magazine")}};
    for (const auto &button : buttons) {
        QString title;
        when_modal_appears([&title](QWidget *modal) {
            title = modal->windowTitle();
            modal->close();
        });
        window->content_panel()->button(QString::fromLatin1(button.first))->click();
        QVERIFY2(!title.isEmpty(), button.first);
        if (!button.second.isEmpty())
            QCOMPARE(title, button.second);
        QVERIFY(window->canvas->to_document() == before);
    }
}

void TestActionPanel::origin_button_opens_its_assistant()
{
    QString title;
    when_modal_appears([&title](QWidget *modal) {
        title = modal->windowTitle();
        click_button(modal, QStringLiteral("Cancelar"));
    });
    window->content_panel()->button(QStringLiteral("origin"))->click();
    QCOMPARE(title, QStringLiteral("Inserir Origem do Produto"));
    QVERIFY(window->canvas->design_items().isEmpty());
}

void TestActionPanel::statuses_on_a_new_label_data()
{
    QTest::addColumn<bool>("duplex");
    QTest::newRow("front only") << false;
    QTest::newRow("front and back") << true;
}

void TestActionPanel::statuses_on_a_new_label()
{
    QFETCH(bool, duplex);
    add_text(*window, QStringLiteral("product_origin"));
    window->document_mark_changed();
    answer_modals({[](QWidget *modal) { click_button(modal, QStringLiteral("Sim")); },
                   [duplex](QWidget *modal) {
                       click_button(modal, duplex ? QStringLiteral("Frente e Verso") : QStringLiteral("Apenas Frente"));
                   }});
    window->new_project();
    QCOMPARE(window->canvas->config().duplex_mode, duplex);
    const QMap<QString, QString> expected{{QStringLiteral("origin"), QStringLiteral("warning")},
                                          {QStringLiteral("cnpj"), QStringLiteral("warning")},
                                          {QStringLiteral("composition"), QStringLiteral("warning")},
                                          {QStringLiteral("care_symbols"), QStringLiteral("warning")},
                                          {QStringLiteral("special_message"), QStringLiteral("like")},
                                          {QStringLiteral("grade"), QStringLiteral("like")},
                                          {QStringLiteral("store"), QStringLiteral("like")}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QCOMPARE(status(*window, it.key()), it.value());
        const QString colour = it.value() == QLatin1String("warning") ? QStringLiteral("#F57C00") : QStringLiteral("#2E7D32");
        QVERIFY2(window->content_panel()->button(it.key())->styleSheet().contains(QStringLiteral("border: 2px solid ") + colour),
                 qPrintable(it.key()));
    }
}

void TestActionPanel::statuses_follow_the_content_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("key");
    QTest::newRow("origin") << QStringLiteral("product_origin") << QStringLiteral("origin");
    QTest::newRow("cnpj") << QStringLiteral("manufacturer_cnpj") << QStringLiteral("cnpj");
    QTest::newRow("composition") << QStringLiteral("composition") << QStringLiteral("composition");
    QTest::newRow("special message") << QStringLiteral("special_message") << QStringLiteral("special_message");
    QTest::newRow("grade") << QStringLiteral("grade") << QStringLiteral("grade");
    QTest::newRow("care symbols") << QStringLiteral("care_symbols") << QStringLiteral("care_symbols");
}

void TestActionPanel::statuses_follow_the_content()
{
    QFETCH(QString, role);
    QFETCH(QString, key);
    const QString absent = status(*window, key);
    QVERIFY(absent == QLatin1String("warning") || absent == QLatin1String("like"));
    if (key == QLatin1String("care_symbols")) {
        window->canvas->push_undo_state();
        window->canvas->scene_obj->add_design_item(std::make_unique<GroupProbe>());
        window->canvas->notify_document_changed();
    } else {
        window->canvas->add_centered_text_item(QStringLiteral("x"), 8, false, role);
    }
    QCOMPARE(status(*window, key), QStringLiteral("check"));
    QVERIFY(window->content_panel()->button(key)->styleSheet().contains(QStringLiteral("border: 2px solid #1565C0")));
    // Only that button changed.
    for (const QString &other : ContentActionPanel::KEYS)
        if (other != key)
            QVERIFY2(status(*window, other) != QLatin1String("check"), qPrintable(other));
}

void TestActionPanel::composition_on_the_back_face_counts()
{
    LabelConfig config = window->canvas->config();
    config.duplex_mode = true;
    window->canvas->set_config(config);
    QVERIFY(window->canvas->back_label_item()->isVisible());
    const QRectF back = window->canvas->back_label_item()->rect();
    add_text(*window, QStringLiteral("composition"), back.center());
    window->document_mark_changed();
    QCOMPARE(status(*window, QStringLiteral("composition")), QStringLiteral("check"));
}

void TestActionPanel::deleting_the_only_origin_turns_it_orange()
{
    TextItem *origin =
        window->canvas->add_centered_text_item(QStringLiteral("FEITO NO BRASIL"), 8, false, QStringLiteral("product_origin"));
    QCOMPARE(status(*window, QStringLiteral("origin")), QStringLiteral("check"));
    select_only(*window, {origin});
    when_modal_appears([](QWidget *modal) { click_button(modal, QStringLiteral("Sim")); });
    window->canvas->delete_selection_confirmed();
    QVERIFY(window->canvas->design_items().isEmpty());
    QCOMPARE(status(*window, QStringLiteral("origin")), QStringLiteral("warning"));
    QCOMPARE(tooltip(*window, QStringLiteral("origin")), QStringLiteral("Inserir Origem do Produto"));
}

void TestActionPanel::statuses_after_open_and_close()
{
    Document document;
    TextItem cnpj(QStringLiteral("CNPJ 00.000.000/0001-00"));
    Record values = Record::object();
    values["custom_role"] = "manufacturer_cnpj";
    cnpj.set_properties(values);
    document.items.push_back(cnpj.to_dict());
    const QString file = path(QStringLiteral("cnpj.nvx"));
    ProjectIO::save(file, document);

    QVERIFY(window->open_project_path(file));
    QCOMPARE(status(*window, QStringLiteral("cnpj")), QStringLiteral("check"));
    window->close_label();
    QCOMPARE(status(*window, QStringLiteral("cnpj")), QStringLiteral("warning"));
}

void TestActionPanel::free_text_never_counts()
{
    add_text(*window, QString(), QPointF(10, 10), QStringLiteral("FEITO NO BRASIL"));
    add_text(*window, QString(), QPointF(10, 60), QStringLiteral("COMPOSIÇÃO: 100% ALGODÃO"));
    window->canvas->notify_document_changed();
    for (const QString &key : ContentActionPanel::KEYS)
        QVERIFY2(status(*window, key) != QLatin1String("check"), qPrintable(key));
}

void TestActionPanel::tooltips_follow_the_selection_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("insert_tip");
    QTest::addColumn<QString>("edit_tip");
    QTest::newRow("origin") << QStringLiteral("product_origin") << QStringLiteral("origin")
                            << QStringLiteral("Inserir Origem do Produto") << QStringLiteral("Editar Origem do Produto");
    QTest::newRow("cnpj") << QStringLiteral("manufacturer_cnpj") << QStringLiteral("cnpj")
                          << QStringLiteral("Inserir CNPJ do Fabricante") << QStringLiteral("Editar CNPJ do Fabricante");
    QTest::newRow("composition") << QStringLiteral("composition") << QStringLiteral("composition")
                                 << QStringLiteral("Adicionar Composição") << QStringLiteral("Editar Composição");
    QTest::newRow("special message") << QStringLiteral("special_message") << QStringLiteral("special_message")
                                     << QStringLiteral("Adicionar Mensagem Especial")
                                     << QStringLiteral("Editar Mensagem Especial");
    QTest::newRow("grade") << QStringLiteral("grade") << QStringLiteral("grade") << QStringLiteral("Adicionar Grade")
                           << QStringLiteral("Editar Grade");
}

void TestActionPanel::tooltips_follow_the_selection()
{
    QFETCH(QString, role);
    QFETCH(QString, key);
    QFETCH(QString, insert_tip);
    QFETCH(QString, edit_tip);
    TextItem *block = add_text(*window, role, QPointF(10, 10));
    auto frame = std::make_unique<FrameItem>(QRectF(0, 0, 40, 20));
    frame->setPos(120, 80);
    BaseDesignItem *other = window->canvas->scene_obj->add_design_item(std::move(frame));
    TextItem *second = add_text(*window, role, QPointF(10, 120));

    QCOMPARE(tooltip(*window, key), insert_tip);
    select_only(*window, {block});
    QCOMPARE(tooltip(*window, key), edit_tip);
    select_only(*window, {block, other});
    QCOMPARE(tooltip(*window, key), insert_tip);
    select_only(*window, {block, second});
    QCOMPARE(tooltip(*window, key), insert_tip);
    select_only(*window, {other});
    QCOMPARE(tooltip(*window, key), insert_tip);
    select_only(*window, {second});
    QCOMPARE(tooltip(*window, key), edit_tip);

    // The lookups answer the same way.
    const auto lookup = [&]() -> TextItem * {
        if (key == QLatin1String("origin"))
            return window->_current_selected_origin_item();
        if (key == QLatin1String("cnpj"))
            return window->_current_selected_cnpj_item();
        if (key == QLatin1String("composition"))
            return window->_current_selected_composition_item();
        if (key == QLatin1String("special_message"))
            return window->_current_selected_special_message_item();
        return window->_current_selected_grade_item();
    };
    QCOMPARE(lookup(), second);
    select_only(*window, {second, other});
    QCOMPARE(lookup(), nullptr);
    QCOMPARE(window->_current_selected_laundry_item(), nullptr);
}

void TestActionPanel::care_symbols_tooltip_reads_the_whole_scene()
{
    QCOMPARE(tooltip(*window, QStringLiteral("care_symbols")), QStringLiteral("Inserir Símbolos de Cuidados"));
    BaseDesignItem *group = window->canvas->scene_obj->add_design_item(std::make_unique<GroupProbe>());
    window->canvas->notify_document_changed();
    QVERIFY(window->canvas->selected_design_items().isEmpty());
    QCOMPARE(tooltip(*window, QStringLiteral("care_symbols")), QStringLiteral("Editar Símbolos de Cuidados"));
    QCOMPARE(window->_current_selected_laundry_item(), nullptr);
    select_only(*window, {group});
    QCOMPARE(window->_current_selected_laundry_item(), group);
    // The group whatever its role.
    group->custom_role = QStringLiteral("grade");
    group->invalidate_record();
    QCOMPARE(window->_current_selected_laundry_item(), group);
    QCOMPARE(window->_current_selected_grade_item(), nullptr);
}

void TestActionPanel::clicking_empty_canvas_restores_the_insert_tooltip()
{
    TextItem *grade = add_text(*window, QStringLiteral("grade"), QPointF(30, 30));
    QWidget *viewport = window->canvas->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                      window->canvas->mapFromScene(grade->sceneBoundingRect().center()));
    QVERIFY(grade->isSelected());
    QCOMPARE(tooltip(*window, QStringLiteral("grade")), QStringLiteral("Editar Grade"));
    const QRectF sheet = window->canvas->label_item()->rect();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                      window->canvas->mapFromScene(sheet.bottomRight() - QPointF(5, 5)));
    QVERIFY(!grade->isSelected());
    QCOMPARE(tooltip(*window, QStringLiteral("grade")), QStringLiteral("Adicionar Grade"));
}

QTEST_MAIN(TestActionPanel)
#include "test_action_panel.moc"
