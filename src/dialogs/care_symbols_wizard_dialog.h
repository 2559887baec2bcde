#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "rules/content_languages.h"

class ContentLanguagesBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The five-step choice of care symbols: washing, bleaching, drying, ironing
// and professional cleaning, each showing the symbol files of its folder as
// large toggle buttons, at most two chosen per step. Finishing asks before
// inserting fewer than five symbols and asks how six to ten are split over
// the rows. The dialog changes nothing itself; the caller reads the result.
class CareSymbolsWizardDialog : public QDialog {
    Q_OBJECT
public:
    // Folder name → the folders to look in, in order.
    using FolderResolver = std::function<QStringList(const QString &folder_name)>;
    // Folder name → chosen paths.
    using Selection = QMap<QString, QStringList>;

    static constexpr int MAX_PER_STEP = 2;
    static constexpr int BUTTONS_PER_ROW = 4;
    static constexpr int SYMBOL_BUTTON_SIZE = 140;
    static constexpr int SYMBOL_ICON_SIZE = 92;

    struct RowLayoutAnswer {
        QList<int> counts;
        QString alignment;
    };

    CareSymbolsWizardDialog(QWidget *parent, FolderResolver folder_resolver, const Selection &initial_selection);

    // The chosen paths of the five steps in step order, each step in the order of its buttons.
    QStringList selected_paths() const;
    QList<int> row_layout_counts() const;
    QString row_alignment() const;
    int total_selected() const;

    // Offers, on the last step, the care instructions in words and their
    // languages: with `create` (the label has no block "Instruções de
    // cuidado" yet) a box to write one; the languages in every case. Call
    // before the wizard is shown.
    void offer_instructions(bool create, const content_languages::Choice &languages);
    // Whether the operator asked for a new block of instructions.
    bool write_instructions() const;
    // The languages of the instructions (the initial ones when none were offered).
    content_languages::Choice instruction_languages() const;

    // The symbol files of a step's folders: by extension, then by name; a file
    // is listed once even when several candidate folders hold it.
    QStringList _collect_files(const QString &folder_name) const;
    // The row layout question; nothing when it is cancelled.
    std::optional<RowLayoutAnswer> _ask_row_layout(const QString &title, const QString &question, int total);

    int current_step() const { return _current_step; }
    // The symbol buttons of the current step in display order, by path.
    const QList<QPair<QString, QToolButton *>> &symbol_buttons() const { return _buttons; }

    QLabel *title_label = nullptr;
    QLabel *subtitle_label = nullptr;
    QLabel *status_label = nullptr;
    QPushButton *back_button = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *next_button = nullptr;
    QPushButton *finish_button = nullptr;
    QCheckBox *instructions_check = nullptr;
    ContentLanguagesBox *languages_box = nullptr;

private:
    void _load_current_step();
    QToolButton *_make_symbol_button(const QString &path);
    void _on_symbol_button_clicked(QToolButton *button);
    void _save_current_selection();
    void _update_status_label();
    void _go_back();
    void _go_next();
    void _finish();
    bool _confirm_small_count(int total);

    FolderResolver _folder_resolver;
    Selection _selection;
    int _current_step = 0;
    QList<QPair<QString, QToolButton *>> _buttons;
    QList<int> _row_layout_counts;
    QString _row_alignment = QStringLiteral("center");
    QScrollArea *_symbols_scroll = nullptr;
    QVBoxLayout *_symbols_layout = nullptr;
    content_languages::Choice _instruction_languages;
};
