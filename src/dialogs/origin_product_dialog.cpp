#include "dialogs/origin_product_dialog.h"

#include "base/app_settings.h"
#include "dialogs/assistant_button_look.h"
#include "dialogs/content_languages_box.h"
#include "dialogs/dialog_style.h"
#include "rules/origin_texts.h"

#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include <memory>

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

OriginProductDialog::OriginProductDialog(QWidget *parent, const QString &initial_text,
                                         std::optional<content_languages::Choice> languages)
    : PresetTextChoiceDialog(origin_config(), parent)
{
    if (languages) {
        _initial_languages = *languages;
    } else {
        const std::unique_ptr<QSettings> remembered(open_app_settings(nullptr));
        _initial_languages = content_languages::read_choice(*remembered);
    }
    _build(initial_text);
    _set_icon_from_assets(QStringLiteral("origem.png"));
    apply_assistant_button_look(insert_button, cancel_button);
}

void OriginProductDialog::_build_extra_controls(QVBoxLayout *root)
{
    languages_box = new ContentLanguagesBox(_initial_languages, this);
    connect(languages_box, &ContentLanguagesBox::choiceChanged, this, &OriginProductDialog::_refresh_preview);
    root->addWidget(languages_box);
}

QString OriginProductDialog::text_for_label() const
{
    return languages_box ? origin_texts::translated(selected_text(), languages_box->choice()) : selected_text();
}

void OriginProductDialog::_refresh_preview()
{
    if (selected_text().isEmpty()) {
        preview_label->setText(QStringLiteral("Nenhum texto selecionado"));
        return;
    }
    preview_label->setText(QStringLiteral("<div style=\"text-align:center; line-height:%1;\">%2</div>")
                               .arg(QString::number(config().DEFAULT_LINE_HEIGHT, 'f', 2),
                                    dialog_style::_html_wrapping_preview_lines(text_for_label())));
}
