#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QFrame;
class QPushButton;

// What a panel button's border says about the label's content.
enum class ActionStatus {
    Like,    // green: optional content absent; the store button always
    Warning, // orange: mandatory content absent
    Check,   // blue: content present
};
QString action_status_name(ActionStatus status);  // "like", "warning", "check"
QString action_status_color(ActionStatus status); // "#2E7D32", "#F57C00", "#1565C0"

// The floating column of seven icon buttons over the canvas's top-right
// corner: origin, CNPJ, composition, care symbols, special message, grade and
// the model store. It draws the buttons and their status borders and says
// which one was clicked; what a click opens and which status and tooltip a
// button shows are the window's business.
class ContentActionPanel : public QWidget {
    Q_OBJECT
public:
    // The button keys, top to bottom.
    static const QStringList KEYS;

    // `icon_path` turns an icon file name into the path to load it from.
    explicit ContentActionPanel(std::function<QString(const QString &)> icon_path, QWidget *parent = nullptr);

    QPushButton *button(const QString &key) const { return _buttons.value(key); }
    const QMap<QString, QPushButton *> &buttons() const { return _buttons; }
    QFrame *frame() const { return _frame; }

    // One button: the icon (none when the file is missing), the tooltip and the status.
    static QPushButton *_create_right_icon_button(const QString &icon_path, const QString &tooltip,
                                                  ActionStatus status = ActionStatus::Like);
    // The style sheet of a button with the border colour of the status.
    static void _apply_right_button_status(QPushButton *button, ActionStatus status);
    // The status a button shows (Like for a button this panel did not style).
    static ActionStatus status_of(const QPushButton *button);

signals:
    void originRequested();
    void cnpjRequested();
    void compositionRequested();
    void careSymbolsRequested();
    void specialMessageRequested();
    void gradeRequested();
    void storeRequested();

private:
    QFrame *_frame = nullptr;
    QMap<QString, QPushButton *> _buttons;
};
