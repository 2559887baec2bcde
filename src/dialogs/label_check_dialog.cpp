#include "dialogs/label_check_dialog.h"

#include "dialogs/dialog_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using label_check::Finding;
using label_check::Severity;

namespace {

constexpr int ITEMS_ROLE = Qt::UserRole + 1;

QString count_text(int count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

QString findings_summary(const std::vector<Finding> &findings)
{
    int errors = 0;
    int warnings = 0;
    for (const Finding &f : findings)
        (f.severity == Severity::Erro ? errors : warnings) += 1;
    if (errors == 0 && warnings == 0)
        return QStringLiteral("Nenhum problema encontrado.");
    QStringList parts;
    if (errors > 0)
        parts << count_text(errors, QStringLiteral("erro"), QStringLiteral("erros"));
    if (warnings > 0)
        parts << count_text(warnings, QStringLiteral("aviso"), QStringLiteral("avisos"));
    return parts.join(QStringLiteral(" e ")) + QLatin1Char('.');
}

LabelCheckDialog::LabelCheckDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Conferir etiqueta"));
    setModal(false);
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    summary_label = new QLabel(this);
    summary_label->setWordWrap(true);
    summary_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #222;"));
    layout->addWidget(summary_label);

    findings_list = new QListWidget(this);
    findings_list->setWordWrap(true);
    findings_list->setSelectionMode(QAbstractItemView::SingleSelection);
    findings_list->setStyleSheet(QStringLiteral("QListWidget { font-size: 13px; } "
                                                "QListWidget::item { padding: 6px 4px; border-bottom: 1px solid #eee; } "
                                                // The chosen finding stays readable: dark text
                                                // on a light blue row, marked at its left.
                                                "QListWidget::item:selected { color: #111; background: #dbeafe; "
                                                "border-left: 4px solid #2563eb; }"));
    layout->addWidget(findings_list, 1);
    auto activate = [this](QListWidgetItem *item) {
        if (!item)
            return;
        QList<int> items;
        for (const QVariant &v : item->data(ITEMS_ROLE).toList())
            items << v.toInt();
        emit findingActivated(items);
    };
    connect(findings_list, &QListWidget::itemClicked, this, activate);
    connect(findings_list, &QListWidget::itemActivated, this, activate);

    ask_before_printing_check = new QCheckBox(QStringLiteral("Perguntar antes de imprimir uma etiqueta com erros"), this);
    ask_before_printing_check->setChecked(true);
    connect(ask_before_printing_check, &QCheckBox::toggled, this, &LabelCheckDialog::askBeforePrintingChanged);
    layout->addWidget(ask_before_printing_check);
    auto *row = new QHBoxLayout;
    row->addStretch();
    recheck_button = new QPushButton(QStringLiteral("Conferir de novo"), this);
    // The style's bold text is wider than the size the button computes for it.
    recheck_button->setStyleSheet(BUTTON_OK_STYLE + QStringLiteral(" QPushButton { min-width: 150px; }"));
    recheck_button->setAutoDefault(false);
    close_button = new QPushButton(QStringLiteral("Fechar"), this);
    close_button->setStyleSheet(BUTTON_CANCEL_STYLE);
    close_button->setAutoDefault(false);
    row->addWidget(recheck_button);
    row->addWidget(close_button);
    layout->addLayout(row);
    connect(recheck_button, &QPushButton::clicked, this, &LabelCheckDialog::recheckRequested);
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
}

void LabelCheckDialog::set_findings(const std::vector<Finding> &findings, const QString &context)
{
    _findings = findings;
    summary_label->setText(context.isEmpty() ? findings_summary(findings)
                                             : findings_summary(findings) + QStringLiteral("  (") + context + QLatin1Char(')'));
    findings_list->clear();
    for (const Finding &f : findings) {
        auto *item = new QListWidgetItem(label_check::finding_line(f), findings_list);
        const bool error = f.severity == Severity::Erro;
        item->setForeground(error ? QColor(0xb9, 0x1c, 0x1c) : QColor(0x92, 0x40, 0x0e));
        item->setBackground(error ? QColor(0xfe, 0xf2, 0xf2) : QColor(0xff, 0xfb, 0xeb));
        QVariantList items;
        for (int index : f.items)
            items << index;
        item->setData(ITEMS_ROLE, items);
        if (!f.items.isEmpty())
            item->setToolTip(QStringLiteral("Clique para selecionar o item na etiqueta."));
    }
}
