#include "dialogs/preset_text_choice_dialog.h"

#include "base/app_paths.h"
#include "base/app_settings.h"
#include "dialogs/confirm_delete_dialog.h"
#include "dialogs/dialog_style.h"
#include "dialogs/preset_option_button.h"
#include "dialogs/text_length_limit.h"
#include "rules/content_text.h"
#include "rules/text_rules.h"

#include <QApplication>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString OPTION_MAIN_STYLE =
    QStringLiteral("QPushButton { text-align: center; background-color: white; border: 1px solid #d0d7de; border-radius: 12px;"
                   " padding: 12px 14px; font-size: 14px; font-weight: 600; }"
                   " QPushButton:hover { border: 1px solid #6aa9ff; background-color: #f8fbff; }"
                   " QPushButton:checked { border: 2px solid #2d7ff9; background-color: #eef5ff; }");

// The focused button shows a dark frame in place of two pixels of its padding.
const QString OPTION_DELETE_STYLE =
    QStringLiteral("QPushButton { background-color: #dc2626; border: none; border-radius: 9px; padding: 7px 12px;"
                   " color: white; font-size: 12px; font-weight: 700; }"
                   " QPushButton:hover { background-color: #b91c1c; }"
                   " QPushButton:focus { border: 2px solid #111827; padding: 5px 10px; }");

const QString FREE_TEXT_STYLE =
    QStringLiteral("QPlainTextEdit { background-color: white; border: 1px solid #c5cbd3; border-radius: 6px; padding: 3px; }"
                   " QPlainTextEdit:focus { border: 2px solid #2563eb; padding: 2px; }");

// The delete question names the text: on one line, shortened when long.
constexpr int NAMED_TEXT_CHARS = 80;

QString named_text(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QStringLiteral(" / "));
    if (shown.size() > NAMED_TEXT_CHARS)
        shown = shown.left(NAMED_TEXT_CHARS - 1).trimmed() + QStringLiteral("…");
    // A long word wraps in the question's fixed width instead of being cut.
    return dialog_style::_breakable_words(shown);
}

// The free-text box asks for no more than its minimum height, so that the
// spare height of the dialog goes to the list of cards.
class FreeTextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override { return QSize(QPlainTextEdit::sizeHint().width(), minimumHeight()); }
};

} // namespace

PresetTextChoiceDialog::PresetTextChoiceDialog(QWidget *parent, const QString &initial_text)
    : PresetTextChoiceDialog(PresetTextConfig(), parent)
{
    _build(initial_text);
}

PresetTextChoiceDialog::PresetTextChoiceDialog(PresetTextConfig config, QWidget *parent)
    : QDialog(parent), _config(std::move(config))
{
    settings = open_app_settings(this);
}

PresetTextChoiceDialog::~PresetTextChoiceDialog() = default;

QString PresetTextChoiceDialog::_normalize_text(const QString &value) { return content_text::normalize_text(value); }

int PresetTextChoiceDialog::_option_height_for_text(const QString &text) { return content_text::option_height_for_text(text); }

void PresetTextChoiceDialog::_build(const QString &initial_text)
{
    setWindowTitle(_config.WINDOW_TITLE);
    setModal(true);
    resize(620, 720);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(18, 18, 18, 18);
    root->setSpacing(12);

    title_label = add_dialog_title(root, this, _config.TITLE_TEXT);
    subtitle_label = add_dialog_subtitle(root, this, _config.SUBTITLE_TEXT);

    auto *scroll = new QScrollArea(this);
    _options_scroll = scroll;
    // The cards take the focus, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *options = new QWidget(scroll);
    options->setObjectName(QStringLiteral("presetOptions"));
    options->setStyleSheet(QStringLiteral("QWidget#presetOptions { background: transparent; }"));
    _options_layout = new QVBoxLayout(options);
    _options_layout->setContentsMargins(0, 0, 0, 0);
    _options_layout->setSpacing(10);
    scroll->setWidget(options);
    scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll, 1);

    custom_label = new QLabel(_config.CUSTOM_LABEL, this);
    custom_label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; margin-top: 4px;"));
    root->addWidget(custom_label);

    custom_edit = new FreeTextBox(this);
    custom_edit->setPlaceholderText(_config.CUSTOM_PLACEHOLDER);
    custom_edit->setMinimumHeight(104);
    // Tab moves on to the next control; a tab that is pasted becomes a space in the text.
    custom_edit->setTabChangesFocus(true);
    custom_edit->setStyleSheet(FREE_TEXT_STYLE);
    connect(custom_edit, &QPlainTextEdit::textChanged, this, &PresetTextChoiceDialog::_on_custom_text_changed);
    root->addWidget(custom_edit);
    limit_label = TextLengthLimit::make_note(this);
    new TextLengthLimit(custom_edit, text_rules::max_block_chars(), limit_label);
    root->addWidget(limit_label);

    _build_extra_controls(root);

    preview_label = new QLabel(this);
    preview_label->setAlignment(Qt::AlignCenter);
    preview_label->setWordWrap(true);
    preview_label->setTextFormat(Qt::RichText);
    preview_label->setMinimumHeight(100);
    preview_label->setStyleSheet(
        QStringLiteral("QLabel { padding: 14px; background-color: #f8f9fb; border: 1px solid #e1e4e8; border-radius: 12px;"
                       " font-size: 16px; font-weight: 700; }"));
    // A very long text must not push the dialog beyond the screen: the preview scrolls instead.
    auto *preview_scroll = new QScrollArea(this);
    preview_scroll->setWidgetResizable(true);
    preview_scroll->setFrameShape(QFrame::NoFrame);
    preview_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_scroll->setMinimumHeight(104);
    preview_scroll->setMaximumHeight(240);
    preview_scroll->setFocusPolicy(Qt::NoFocus);
    preview_scroll->setWidget(preview_label);
    root->addWidget(preview_scroll);

    auto *buttons = new QDialogButtonBox(this);
    insert_button = new QPushButton(_config.INSERT_LABEL, buttons);
    cancel_button = new QPushButton(QStringLiteral("Cancelar"), buttons);
    buttons->addButton(insert_button, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_button, QDialogButtonBox::RejectRole);
    connect(insert_button, &QPushButton::clicked, this, &PresetTextChoiceDialog::_accept_dialog);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(buttons);

    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &PresetTextChoiceDialog::_accept_dialog);
    }
    // The controls an assistant added, in the order they take the focus.
    for (QWidget *widget = custom_edit->nextInFocusChain(); widget && widget != custom_edit && widget != insert_button;
         widget = widget->nextInFocusChain())
        if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
            _extra_focus_widgets << widget;
    // A card that takes the focus is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && _options_scroll->widget()->isAncestorOf(now))
            _options_scroll->ensureWidgetVisible(now->parentWidget() ? now->parentWidget() : now, 0, 0);
    });

    custom_options = content_text::read_saved_texts(*settings, _config.SETTINGS_KEY, _config.PRESET_OPTIONS);
    _rebuild_option_cards();
    _refresh_preview();

    const QString initial = _normalize_text(initial_text);
    if (!initial.isEmpty()) {
        if (_config.PRESET_OPTIONS.contains(initial) || custom_options.contains(initial))
            _choose_option(initial);
        else
            custom_edit->setPlainText(initial);
    }
    custom_edit->setFocus();
}

void PresetTextChoiceDialog::_build_extra_controls(QVBoxLayout *) {}

void PresetTextChoiceDialog::_set_icon_from_assets(const QString &file_name)
{
    const QString path = app_paths::assets_path(QStringLiteral("icons/") + file_name);
    if (QFileInfo::exists(path))
        setWindowIcon(QIcon(path));
}

QFrame *PresetTextChoiceDialog::_build_option_card(const QString &text, bool saved)
{
    const int height = _option_height_for_text(text);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("presetOptionCard"));
    card->setFrameShape(QFrame::NoFrame);
    card->setStyleSheet(QStringLiteral("QFrame#presetOptionCard { background: transparent; border: none; }"));
    card->setMinimumHeight(height);
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *main = new PresetOptionButton(text, height, card);
    main->setProperty("role", QStringLiteral("preset-main"));
    main->setStyleSheet(OPTION_MAIN_STYLE);
    connect(main, &QPushButton::clicked, this, [this, text] { _choose_option(text); });
    layout->addWidget(main, 1);
    option_buttons.insert(text, main);

    if (saved) {
        auto *remove = new QPushButton(QStringLiteral("Excluir"), card);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setMinimumHeight(38);
        remove->setProperty("role", QStringLiteral("preset-delete"));
        remove->setStyleSheet(OPTION_DELETE_STYLE);
        connect(remove, &QPushButton::clicked, this, [this, text] { _delete_custom_option(text); });
        layout->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return card;
}

void PresetTextChoiceDialog::_rebuild_option_cards()
{
    // The delete button that asked for this rebuild is still running its
    // click: the old widgets leave the dialog now and are destroyed later.
    while (QLayoutItem *entry = _options_layout->takeAt(0)) {
        if (QWidget *widget = entry->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete entry;
    }
    option_buttons.clear();
    saved_label = nullptr;

    for (const QString &text : _config.PRESET_OPTIONS)
        _options_layout->addWidget(_build_option_card(text, false));
    if (!custom_options.isEmpty()) {
        saved_label = new QLabel(_config.SAVED_LABEL);
        saved_label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: #444; margin-top: 6px;"));
        _options_layout->addWidget(saved_label);
        for (const QString &text : custom_options)
            _options_layout->addWidget(_build_option_card(text, true));
    }
    _options_layout->addStretch();
    _refresh_tab_order();
    _refresh_buttons();
}

void PresetTextChoiceDialog::_refresh_tab_order()
{
    // Reading order: the cards top to bottom (each card's button, then its
    // "Excluir"), the free-text box, the assistant's controls, then the buttons.
    QList<QWidget *> order;
    for (int i = 0; i < _options_layout->count(); ++i)
        if (QWidget *card = _options_layout->itemAt(i)->widget())
            for (QPushButton *button : card->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
                order << button;
    order << custom_edit << _extra_focus_widgets << insert_button << cancel_button;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void PresetTextChoiceDialog::_refresh_buttons()
{
    for (auto it = option_buttons.cbegin(); it != option_buttons.cend(); ++it)
        it.value()->setChecked(!_selected_text.isEmpty() && _normalize_text(it.key()) == _selected_text);
    if (insert_button)
        insert_button->setEnabled(!_selected_text.isEmpty());
}

void PresetTextChoiceDialog::_choose_option(const QString &text)
{
    _selected_text = _normalize_text(text);
    {
        const QSignalBlocker quiet(custom_edit);
        custom_edit->clear();
    }
    _refresh_buttons();
    _refresh_preview();
}

void PresetTextChoiceDialog::_on_custom_text_changed()
{
    _selected_text = _normalize_text(custom_edit->toPlainText());
    _refresh_buttons();
    _refresh_preview();
}

QString PresetTextChoiceDialog::_preview_html(const QString &alignment) const
{
    return QStringLiteral("<div style=\"text-align:%1; line-height:%2;\">%3</div>")
        .arg(alignment, QString::number(_config.DEFAULT_LINE_HEIGHT, 'f', 2),
             dialog_style::_html_wrapping_preview_lines(_selected_text));
}

void PresetTextChoiceDialog::_refresh_preview()
{
    if (_selected_text.isEmpty())
        preview_label->setText(QStringLiteral("Nenhum texto selecionado"));
    else
        preview_label->setText(_preview_html(QStringLiteral("center")));
}

void PresetTextChoiceDialog::_delete_custom_option(const QString &text)
{
    const QString normalised = _normalize_text(text);
    if (!custom_options.contains(normalised))
        return;
    ConfirmDeleteDialog confirm(this, _config.DELETE_TITLE, _delete_question(normalised));
    // The operator's text is shown as typed, never read as markup.
    confirm.message_label->setTextFormat(Qt::PlainText);
    // The question has grown by the text's lines: the window, fixed in width,
    // takes the height they need at that width (its own size hint measures
    // the question on one line).
    confirm.ensurePolished();
    confirm.setMinimumHeight(confirm.layout()->totalHeightForWidth(confirm.width()));
    if (confirm.exec() != QDialog::Accepted)
        return;
    custom_options.removeAll(normalised);
    _store_custom_options(StoreChange::Deleted);
    if (_selected_text == normalised)
        _selected_text.clear();
    _rebuild_option_cards();
    _refresh_preview();
}

void PresetTextChoiceDialog::_accept_dialog()
{
    const QString text = _normalize_text(_selected_text);
    if (text.isEmpty()) {
        QMessageBox::warning(this, _config.WINDOW_TITLE, QStringLiteral("Escolha uma opção ou digite um texto personalizado."));
        return;
    }
    _selected_text = text;
    // A text the label cannot take is neither saved nor returned: the
    // operator shortens it here, where it is still in the box.
    const QString refusal = text_rules::too_long_refusal(text);
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, _config.WINDOW_TITLE, refusal);
        return;
    }
    if (!_config.PRESET_OPTIONS.contains(text) && !custom_options.contains(text)) {
        custom_options.append(text);
        _store_custom_options(StoreChange::Added);
        _rebuild_option_cards();
    }
    accept();
}

QString PresetTextChoiceDialog::_delete_question(const QString &text) const
{
    return QStringLiteral("%1\n\n“%2”").arg(_config.DELETE_MESSAGE, named_text(text));
}

void PresetTextChoiceDialog::_store_custom_options(StoreChange change)
{
    if (content_text::write_saved_texts(*settings, _config.SETTINGS_KEY, custom_options))
        return;
    const QString consequence = change == StoreChange::Added
                                    ? QStringLiteral("O texto será usado agora, mas não ficará salvo para a próxima vez.")
                                    : QStringLiteral("O texto sai da lista agora, mas voltará a aparecer na próxima vez.");
    QMessageBox::warning(this, _config.WINDOW_TITLE,
                         QStringLiteral("Não foi possível gravar os textos salvos nas configurações.\n\n") + consequence);
}
