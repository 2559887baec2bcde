#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSettings;
class QVBoxLayout;

// What each assistant built on PresetTextChoiceDialog configures; the values
// given here are those of the plain dialog.
struct PresetTextConfig {
    // Ready texts in display order, already normalised.
    QStringList PRESET_OPTIONS;
    // Settings key of the assistant's saved texts (one of settings_keys).
    QString SETTINGS_KEY;
    QString WINDOW_TITLE = QStringLiteral("Escolher texto");
    QString TITLE_TEXT = QStringLiteral("Escolha um texto");
    QString SUBTITLE_TEXT;
    QString CUSTOM_LABEL = QStringLiteral("Adicionar texto personalizado");
    QString CUSTOM_PLACEHOLDER = QStringLiteral("Digite o texto desejado.");
    QString INSERT_LABEL = QStringLiteral("Inserir");
    QString DELETE_TITLE = QStringLiteral("Excluir item personalizado");
    QString DELETE_MESSAGE = QStringLiteral("Deseja apagar este item personalizado salvo?");
    QString SAVED_LABEL = QStringLiteral("Textos personalizados salvos");
    double DEFAULT_LINE_HEIGHT = 0.8;
};

// Modal choice of one upper-case text: a ready text, a text saved earlier or
// a new one typed in. Every text is normalised (upper case, line breaks
// kept). A new text that is accepted is appended to the saved texts of the
// assistant's settings key; saved texts can be deleted here. The dialog only
// returns the text; the caller puts it on the label.
class PresetTextChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit PresetTextChoiceDialog(QWidget *parent = nullptr, const QString &initial_text = QString());
    ~PresetTextChoiceDialog() override;

    // The chosen text, normalised; empty when nothing is chosen.
    QString selected_text() const { return _selected_text; }
    const PresetTextConfig &config() const { return _config; }

    static QString _normalize_text(const QString &value);
    static int _option_height_for_text(const QString &text);

    // Deletes a saved text after the operator confirms it.
    void _delete_custom_option(const QString &text);
    // The accept procedure of the insert button.
    void _accept_dialog();

    QSettings *settings = nullptr;
    // The operator's saved texts in saved order: normalised, unique, none equal to a ready text.
    QStringList custom_options;
    // The main button of each listed card, by its text.
    QMap<QString, QPushButton *> option_buttons;
    QLabel *title_label = nullptr;
    QLabel *subtitle_label = nullptr;
    QLabel *saved_label = nullptr;
    QLabel *custom_label = nullptr;
    QPlainTextEdit *custom_edit = nullptr;
    // Shown under the free-text box while its text stands at the most a block holds.
    QLabel *limit_label = nullptr;
    QLabel *preview_label = nullptr;
    QPushButton *insert_button = nullptr;
    QPushButton *cancel_button = nullptr;

protected:
    // For assistants: the window is built by _build once the assistant is ready.
    PresetTextChoiceDialog(PresetTextConfig config, QWidget *parent);
    // Builds the window, reads the saved texts and applies the initial text.
    void _build(const QString &initial_text);
    // Room for an assistant's own controls between the free-text box and the preview.
    virtual void _build_extra_controls(QVBoxLayout *root);
    virtual void _refresh_preview();
    // The preview's rich text for the chosen text, aligned as given.
    QString _preview_html(const QString &alignment) const;
    // Sets the window icon from Assets/icons when the file exists.
    void _set_icon_from_assets(const QString &file_name);

    void _rebuild_option_cards();
    QFrame *_build_option_card(const QString &text, bool saved);
    void _refresh_buttons();
    // Tab follows the reading order: cards, free-text box, the assistant's controls, buttons.
    void _refresh_tab_order();
    // The delete confirmation's question, naming the text (plain text).
    QString _delete_question(const QString &text) const;
    void _choose_option(const QString &text);
    void _on_custom_text_changed();

private:
    enum class StoreChange { Added, Deleted };
    // Writes the saved texts; tells the operator when the store refuses them.
    void _store_custom_options(StoreChange change);

    PresetTextConfig _config;
    QString _selected_text;
    QVBoxLayout *_options_layout = nullptr;
    QScrollArea *_options_scroll = nullptr;
    QList<QWidget *> _extra_focus_widgets;
};
