#include "shell/content_action_panel.h"

#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct PanelButton {
    const char *key;
    const char *tooltip;
    const char *icon;
    void (ContentActionPanel::*signal)();
};

const PanelButton PANEL_BUTTONS[] = {
    {"origin", "Inserir Origem do Produto", "origem.png", &ContentActionPanel::originRequested},
    {"cnpj", "Inserir CNPJ do Fabricante", "cnpj.png", &ContentActionPanel::cnpjRequested},
    {"composition", "Adicionar Composição", "composicao.png", &ContentActionPanel::compositionRequested},
    {"care_symbols", "Inserir Símbolos de Cuidados", "care.png", &ContentActionPanel::careSymbolsRequested},
    {"special_message", "Adicionar Mensagem Especial", "message.png", &ContentActionPanel::specialMessageRequested},
    {"grade", "Adicionar Grade", "grade.png", &ContentActionPanel::gradeRequested},
    {"store", "Modelos de Lojas", "store.png", &ContentActionPanel::storeRequested},
};

const char *const STATUS_PROPERTY = "actionStatus";

} // namespace

QString action_status_name(ActionStatus status)
{
    switch (status) {
    case ActionStatus::Like:
        return QStringLiteral("like");
    case ActionStatus::Warning:
        return QStringLiteral("warning");
    case ActionStatus::Check:
        break;
    }
    return QStringLiteral("check");
}

QString action_status_color(ActionStatus status)
{
    switch (status) {
    case ActionStatus::Like:
        return QStringLiteral("#2E7D32");
    case ActionStatus::Warning:
        return QStringLiteral("#F57C00");
    case ActionStatus::Check:
        break;
    }
    return QStringLiteral("#1565C0");
}

const QStringList ContentActionPanel::KEYS = [] {
    QStringList keys;
    for (const PanelButton &entry : PANEL_BUTTONS)
        keys << QString::fromLatin1(entry.key);
    return keys;
}();

ContentActionPanel::ContentActionPanel(std::function<QString(const QString &)> icon_path, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    _frame = new QFrame(this);
    _frame->setObjectName(QStringLiteral("floatingSymbolsPanel"));
    _frame->setStyleSheet(QStringLiteral("QFrame#floatingSymbolsPanel { background-color: rgba(255, 255, 255, 235);"
                                         " border: 1px solid #d9d9d9; border-radius: 16px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(_frame);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    _frame->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(_frame);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    for (const PanelButton &entry : PANEL_BUTTONS) {
        QPushButton *button =
            _create_right_icon_button(icon_path(QString::fromLatin1(entry.icon)), QString::fromUtf8(entry.tooltip));
        button->setParent(_frame);
        connect(button, &QPushButton::clicked, this, entry.signal);
        column->addWidget(button, 0, Qt::AlignHCenter);
        _buttons.insert(QString::fromLatin1(entry.key), button);
    }
    outer->addWidget(_frame, 0, Qt::AlignTop | Qt::AlignRight);
}

QPushButton *ContentActionPanel::_create_right_icon_button(const QString &icon_path, const QString &tooltip, ActionStatus status)
{
    auto *button = new QPushButton;
    if (QFileInfo::exists(icon_path))
        button->setIcon(QIcon(icon_path));
    button->setIconSize(QSize(30, 30));
    button->setFixedSize(58, 58);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    _apply_right_button_status(button, status);
    return button;
}

void ContentActionPanel::_apply_right_button_status(QPushButton *button, ActionStatus status)
{
    if (!button)
        return;
    const QString name = action_status_name(status);
    if (button->property(STATUS_PROPERTY).toString() == name)
        return;
    button->setProperty(STATUS_PROPERTY, name);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: #ffffff; border: 2px solid %1; border-radius: 10px;"
                                         " padding: 6px; }"
                                         " QPushButton:hover { background-color: #f0f7ff; border: 2px solid #4f86c6; }"
                                         " QPushButton:pressed { background-color: #dceeff; }")
                              .arg(action_status_color(status)));
}

ActionStatus ContentActionPanel::status_of(const QPushButton *button)
{
    const QString name = button ? button->property(STATUS_PROPERTY).toString() : QString();
    if (name == QLatin1String("warning"))
        return ActionStatus::Warning;
    if (name == QLatin1String("check"))
        return ActionStatus::Check;
    return ActionStatus::Like;
}
