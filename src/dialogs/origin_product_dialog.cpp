#include "dialogs/origin_product_dialog.h"

#include "base/app_settings.h"
#include "dialogs/assistant_button_look.h"

PresetTextConfig OriginProductDialog::origin_config()
{
    PresetTextConfig config;
    config.PRESET_OPTIONS = {QStringLiteral("FEITO NO BRASIL"), QStringLiteral("FEITO NO\nBRASIL"),
                             QStringLiteral("FABRICADO\nNO BRASIL"), QStringLiteral("PRODUZIDO\nNO BRASIL")};
    config.SETTINGS_KEY = settings_keys::ORIGIN_PRODUCT_OPTIONS;
    config.WINDOW_TITLE = QStringLiteral("Inserir Origem do Produto");
    config.TITLE_TEXT = QStringLiteral("Escolha a origem do produto");
    config.SUBTITLE_TEXT =
        QStringLiteral("Selecione uma opção pronta ou escreva uma origem personalizada. O texto será inserido em letras "
                       "maiúsculas e manterá exatamente as quebras de linha digitadas.");
    config.CUSTOM_LABEL = QStringLiteral("Adicionar Origem Personalizada");
    config.CUSTOM_PLACEHOLDER = QStringLiteral("Digite o texto desejado. Você pode usar Enter para criar várias linhas.");
    config.INSERT_LABEL = QStringLiteral("Inserir");
    config.DELETE_TITLE = QStringLiteral("Excluir origem personalizada");
    config.DELETE_MESSAGE = QStringLiteral("Deseja apagar esta origem personalizada salva?");
    config.SAVED_LABEL = QStringLiteral("Origens personalizadas salvas");
    config.DEFAULT_LINE_HEIGHT = 0.8;
    return config;
}

OriginProductDialog::OriginProductDialog(QWidget *parent, const QString &initial_text)
    : PresetTextChoiceDialog(origin_config(), parent)
{
    _build(initial_text);
    _set_icon_from_assets(QStringLiteral("origem.png"));
    apply_assistant_button_look(insert_button, cancel_button);
}
