#include "dialogs/cnpj_manufacturer_dialog.h"

#include "base/app_settings.h"
#include "dialogs/assistant_button_look.h"

PresetTextConfig CNPJManufacturerDialog::cnpj_config()
{
    PresetTextConfig config;
    config.SETTINGS_KEY = settings_keys::MANUFACTURER_CNPJ_OPTIONS;
    config.WINDOW_TITLE = QStringLiteral("Inserir CNPJ do Fabricante");
    config.TITLE_TEXT = QStringLiteral("Escolha o texto do CNPJ do fabricante");
    config.SUBTITLE_TEXT = QStringLiteral(
        "Nenhuma opção será criada automaticamente. Serão listados apenas os textos que o usuário adicionar e salvar.");
    config.CUSTOM_LABEL = QStringLiteral("Adicionar Texto Personalizado");
    config.CUSTOM_PLACEHOLDER = QStringLiteral("Digite o texto desejado. Você pode usar Enter para criar várias linhas.");
    config.INSERT_LABEL = QStringLiteral("Inserir");
    config.DELETE_TITLE = QStringLiteral("Excluir texto personalizado");
    config.DELETE_MESSAGE = QStringLiteral("Deseja apagar este texto personalizado salvo?");
    config.SAVED_LABEL = QStringLiteral("Textos personalizados salvos");
    config.DEFAULT_LINE_HEIGHT = 0.8;
    return config;
}

CNPJManufacturerDialog::CNPJManufacturerDialog(QWidget *parent, const QString &initial_text)
    : PresetTextChoiceDialog(cnpj_config(), parent)
{
    _build(initial_text);
    _set_icon_from_assets(QStringLiteral("cnpj.png"));
    apply_assistant_button_look(insert_button, cancel_button);
}
