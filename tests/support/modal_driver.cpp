#include "modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

void when_modal_appears(std::function<void(QWidget *)> act, int timeout_ms)
{
    when_modal_appears_matching([](QWidget *) { return true; }, std::move(act), timeout_ms);
}

void when_modal_appears_matching(std::function<bool(QWidget *)> wanted, std::function<void(QWidget *)> act, int timeout_ms)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(0);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, clock, wanted = std::move(wanted), act = std::move(act), timeout_ms]() {
                         QWidget *modal = QApplication::activeModalWidget();
                         if (!modal || !wanted(modal)) {
                             // Poll gently once the first zero-delay try has missed.
                             timer->setInterval(10);
                             if (clock->elapsed() > timeout_ms) {
                                 timer->stop();
                                 timer->deleteLater();
                             }
                             return;
                         }
                         timer->stop();
                         timer->deleteLater();
                         act(modal);
                     });
    timer->start();
}

QAbstractButton *find_button(QWidget *root, const QString &text)
{
    if (!root)
        return nullptr;
    const auto matches = [&text](const QAbstractButton *button) {
        return QString(button->text()).remove(QLatin1Char('&')) == text;
    };
    if (auto *self = qobject_cast<QAbstractButton *>(root); self && matches(self))
        return self;
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (matches(button))
            return button;
    }
    return nullptr;
}

bool click_button(QWidget *root, const QString &text)
{
    QAbstractButton *button = find_button(root, text);
    if (!button)
        return false;
    button->click();
    return true;
}

void answer_modals(QList<std::function<void(QWidget *)>> steps)
{
    if (steps.isEmpty())
        return;
    std::function<void(QWidget *)> first = steps.takeFirst();
    when_modal_appears([first, steps](QWidget *modal) {
        answer_modals(steps);
        first(modal);
    });
}
