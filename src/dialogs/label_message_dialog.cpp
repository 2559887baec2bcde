#include "dialogs/label_message_dialog.h"

#include "base/app_settings.h"
#include "dialogs/assistant_button_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QStringList ALIGNMENTS{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")};

// The focused button shows a dark frame; its padding gives way to the frame
// so that the button keeps its size.
const QString ALIGNMENT_CHOSEN_STYLE =
    QStringLiteral("QPushButton { background-color: #2563eb; color: white; font-weight: 700; border: none;"
                   " border-radius: 8px; padding: 6px 14px; }"
                   " QPushButton:focus { border: 2px solid #111827; padding: 4px 12px; }");

const QString ALIGNMENT_OTHER_STYLE =
    QStringLiteral("QPushButton { background-color: #eef2ff; color: #1e3a8a; font-weight: 700; border: 1px solid #93c5fd;"
                   " border-radius: 8px; padding: 6px 14px; }"
                   " QPushButton:hover { background-color: #dbeafe; }"
                   " QPushButton:focus { border: 2px solid #111827; padding: 5px 13px; }");

} // namespace

PresetTextConfig SpecialMessageDialog::special_message_config()
{
    PresetTextConfig config;
    config.SETTINGS_KEY = settings_keys::SPECIAL_MESSAGE_OPTIONS;
    config.WINDOW_TITLE = QStringLiteral("Adicionar Mensagem Especial");
    config.TITLE_TEXT = QStringLiteral("Escolha a mensagem especial");
    config.SUBTITLE_TEXT = QStringLiteral(
        "Serão listadas apenas as mensagens que o usuário adicionar e salvar. O texto será inserido em MAIÚSCULAS.");
    config.CUSTOM_LABEL = QStringLiteral("Adicionar Mensagem Personalizada");
    config.CUSTOM_PLACEHOLDER = QStringLiteral("Digite a mensagem desejada. Você pode usar Enter para criar várias linhas.");
    config.INSERT_LABEL = QStringLiteral("Inserir");
    config.DELETE_TITLE = QStringLiteral("Excluir mensagem salva");
    config.DELETE_MESSAGE = QStringLiteral("Deseja apagar esta mensagem especial salva?");
    config.SAVED_LABEL = QStringLiteral("Mensagens especiais salvas");
    config.DEFAULT_LINE_HEIGHT = 0.8;
    return config;
}

SpecialMessageDialog::SpecialMessageDialog(QWidget *parent, const QString &initial_text, const QString &initial_alignment)
    : PresetTextChoiceDialog(special_message_config(), parent)
{
    const QString alignment = initial_alignment.toLower();
    _alignment = ALIGNMENTS.contains(alignment) ? alignment : QStringLiteral("center");
    _build(initial_text);
    _set_icon_from_assets(QStringLiteral("message.png"));
    apply_assistant_button_look(insert_button, cancel_button);
}

void SpecialMessageDialog::_build_extra_controls(QVBoxLayout *root)
{
    auto *caption = new QLabel(QStringLiteral("Alinhamento do texto:"), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; margin-top: 4px;"));
    root->addWidget(caption);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    const QList<QPair<QString, QString>> choices{{QStringLiteral("Esquerda"), QStringLiteral("left")},
                                                 {QStringLiteral("Centro"), QStringLiteral("center")},
                                                 {QStringLiteral("Direita"), QStringLiteral("right")}};
    for (const auto &[text, value] : choices) {
        auto *button = new QPushButton(text, this);
        button->setCheckable(true);
        button->setMinimumHeight(32);
        connect(button, &QPushButton::clicked, this, [this, value = value] { _set_alignment(value); });
        alignment_buttons.insert(value, button);
        row->addWidget(button);
    }
    row->addStretch();
    root->addLayout(row);
    _refresh_alignment_buttons();
}

void SpecialMessageDialog::_set_alignment(const QString &alignment)
{
    if (ALIGNMENTS.contains(alignment))
        _alignment = alignment;
    // Also after a click on the chosen button, which unchecked it.
    _refresh_alignment_buttons();
    _refresh_preview();
}

void SpecialMessageDialog::_refresh_alignment_buttons()
{
    for (auto it = alignment_buttons.cbegin(); it != alignment_buttons.cend(); ++it) {
        const bool chosen = it.key() == _alignment;
        it.value()->setChecked(chosen);
        it.value()->setStyleSheet(chosen ? ALIGNMENT_CHOSEN_STYLE : ALIGNMENT_OTHER_STYLE);
    }
}

void SpecialMessageDialog::_refresh_preview()
{
    if (selected_text().isEmpty())
        preview_label->setText(QStringLiteral("Nenhum texto selecionado"));
    else
        preview_label->setText(_preview_html(_alignment));
}
