#pragma once

#include "rules/composition_text.h"

#include <QDialog>
#include <optional>
#include <vector>

class ContentLanguagesBox;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStandardItemModel;
class QVBoxLayout;

// The composition assistant: the operator enters rows of percentage and
// material, sees the text as it will stand on the label (upper case, largest
// share first) and can insert it only when the rows total 100 %. An existing
// composition text is read back into rows. The caller reads selected_text()
// after an accepted end.
class CompositionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr double DEFAULT_LINE_HEIGHT = 0.8;
    // The preview scrolls beyond this height, so that many rows leave room for the rows.
    static constexpr int PREVIEW_MAX_HEIGHT = 150;

    explicit CompositionDialog(QWidget *parent = nullptr, const QString &initial_text = QString());

    // The composed text (the same as composed_text()).
    QString selected_text() const { return composed_text(); }
    QString composed_text() const;

    struct Row {
        QFrame *card = nullptr;
        QDoubleSpinBox *percent_spin = nullptr;
        QLineEdit *material_edit = nullptr;
        QPushButton *remove_btn = nullptr;
    };

    // Without a percentage the new row takes the remaining percentage.
    void _add_row(std::optional<double> percent = std::nullopt, const QString &material = QString());
    void _remove_row(QFrame *card);
    void _accept_dialog();
    double _current_total() const;
    double _remaining_percent() const;

    // The rows in display order.
    std::vector<Row> rows;
    QCheckBox *legend_check = nullptr;
    // The languages the composition is written in.
    ContentLanguagesBox *languages_box = nullptr;
    QLabel *preview_label = nullptr;
    // Says when a material or the whole text reaches what a label's text can hold; hidden otherwise.
    QLabel *limit_label = nullptr;
    QPushButton *add_btn = nullptr;
    QPushButton *insert_btn = nullptr;
    QPushButton *cancel_btn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<composition_text::CompositionRow> _row_values() const;
    void _refresh_remove_buttons();
    void _refresh_preview();
    void _refresh_limit_note(const QString &text);
    void _fit_preview_height();

    QVBoxLayout *_rows_layout = nullptr;
    QScrollArea *_rows_scroll = nullptr;
    QScrollArea *_preview_scroll = nullptr;
    // True while the constructor adds the initial rows: the preview is drawn once, after the last.
    bool _building = true;
    // The fibre names offered while a material is typed, shared by every row.
    QStandardItemModel *_fibre_names = nullptr;
};
