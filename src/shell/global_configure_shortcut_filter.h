#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;

// Application-wide event filter that stops Ctrl+L and opens the label configuration.
class GlobalConfigureShortcutFilter : public QObject {
    Q_OBJECT
public:
    explicit GlobalConfigureShortcutFilter(MainWindow *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

    QPointer<MainWindow> window;
};
