#include "dialogs/zpl_printer_dialog.h"

#include "base/nvx_error.h"
#include "dialogs/dialog_style.h"
#include "output/cups_printing.h"
#include "output/network_status_query.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <QPrinterInfo>
#endif

namespace {

const QString OK_COLOUR = QStringLiteral("#198754");
const QString PROBLEM_COLOUR = QStringLiteral("#b02a37");

QString entry_text(const SystemPrinterEntry &entry)
{
    QString text = entry.name;
    if (!entry.description.isEmpty() && entry.description != entry.name)
        text += QStringLiteral(" — ") + entry.description;
    QStringList notes;
    if (entry.is_default)
        notes << QStringLiteral("padrão");
    if (entry.stopped)
        notes << QStringLiteral("parada");
    if (!entry.accepting)
        notes << QStringLiteral("não aceita trabalhos");
    if (!notes.isEmpty())
        text += QStringLiteral(" (%1)").arg(notes.join(QStringLiteral(", ")));
    return text;
}

void set_coloured_text(QLabel *label, const QString &colour, const QString &text)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

SystemPrinterList list_system_printers()
{
    SystemPrinterList list;
#ifdef Q_OS_WIN
    const QString default_name = QPrinterInfo::defaultPrinterName();
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        list.printers.append({name, QString(), name == default_name, false, true});
    if (list.printers.isEmpty())
        list.problem = QStringLiteral("Nenhuma impressora do Windows foi encontrada.");
#else
    try {
        for (const CupsDestination &dest : list_cups_destinations())
            list.printers.append({dest.name, dest.info, dest.is_default, dest.stopped, dest.accepting});
        if (list.printers.isEmpty())
            list.problem = QStringLiteral("Nenhuma impressora foi encontrada no CUPS (%1).").arg(cups_server_label());
    } catch (const NvxError &error) {
        list.problem = error.message();
    }
#endif
    return list;
}

ZplPrinterDialog::ZplPrinterDialog(const PrintTarget &current, const QString &stored_address, const SystemPrinterList &printers,
                                   QWidget *parent)
    : QDialog(parent), _target(current)
{
    setWindowTitle(QStringLiteral("Impressora ZPL"));
    setModal(true);
    setMinimumWidth(460);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Para onde o ZPL vai quando se imprime em um modo ZPL:"), this));

    QString default_text = QStringLiteral("Impressora padrão do sistema");
    for (const SystemPrinterEntry &entry : printers.printers)
        if (entry.is_default)
            default_text += QStringLiteral(" (%1)").arg(entry.name);
    default_choice = new QRadioButton(default_text, this);
    printer_choice = new QRadioButton(QStringLiteral("Impressora do sistema:"), this);
    network_choice = new QRadioButton(QStringLiteral("Rede (IP:porta)"), this);
    auto *choices = new QButtonGroup(this);
    for (QRadioButton *choice : {default_choice, printer_choice, network_choice})
        choices->addButton(choice);

    printer_list = new QListWidget(this);
    printer_list->setMinimumHeight(110);
    for (const SystemPrinterEntry &entry : printers.printers) {
        auto *item = new QListWidgetItem(entry_text(entry), printer_list);
        item->setData(Qt::UserRole, entry.name);
    }
    printer_list_status = new QLabel(this);
    printer_list_status->setWordWrap(true);
    set_coloured_text(printer_list_status, PROBLEM_COLOUR, printers.problem);

    address_edit = new QLineEdit(this);
    address_edit->setPlaceholderText(QStringLiteral("192.0.2.10:9100"));
    test_button = new QPushButton(QStringLiteral("Testar conexão"), this);
    test_button->setAutoDefault(false);
    test_result = new QLabel(this);
    test_result->setWordWrap(true);
    test_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    test_result->hide();

    layout->addWidget(default_choice);
    layout->addWidget(printer_choice);
    auto *list_box = new QVBoxLayout;
    list_box->setContentsMargins(24, 0, 0, 0);
    list_box->addWidget(printer_list);
    list_box->addWidget(printer_list_status);
    layout->addLayout(list_box);
    layout->addWidget(network_choice);
    auto *address_row = new QHBoxLayout;
    address_row->setContentsMargins(24, 0, 0, 0);
    address_row->addWidget(address_edit, 1);
    address_row->addWidget(test_button);
    layout->addLayout(address_row);
    auto *result_box = new QVBoxLayout;
    result_box->setContentsMargins(24, 0, 0, 0);
    result_box->addWidget(test_result);
    layout->addLayout(result_box);

    problem_label = new QLabel(this);
    problem_label->setWordWrap(true);
    problem_label->hide();
    layout->addWidget(problem_label);
    settings_button = new QPushButton(QStringLiteral("Ajustes da impressora…"), this);
    settings_button->setAutoDefault(false);
    auto *settings_row = new QHBoxLayout;
    settings_row->addWidget(settings_button);
    settings_row->addStretch(1);
    layout->addLayout(settings_row);
    layout->addWidget(ok_cancel_row(this));

    switch (current.kind) {
    case PrintTargetKind::SystemDefault:
        default_choice->setChecked(true);
        address_edit->setText(stored_address);
        break;
    case PrintTargetKind::SystemPrinter: {
        printer_choice->setChecked(true);
        address_edit->setText(stored_address);
        bool listed = false;
        for (int row = 0; row < printer_list->count(); ++row)
            if (printer_list->item(row)->data(Qt::UserRole).toString() == current.printer) {
                printer_list->setCurrentRow(row);
                listed = true;
            }
        if (!listed) {
            // A printer that is gone stays visible, so that the choice can be seen and changed.
            auto *item = new QListWidgetItem(QStringLiteral("%1 (não encontrada)").arg(current.printer), printer_list);
            item->setData(Qt::UserRole, current.printer);
            printer_list->setCurrentItem(item);
        }
        break;
    }
    case PrintTargetKind::Network:
        network_choice->setChecked(true);
        address_edit->setText(format_network_address(current.address));
        break;
    }

    connect(printer_list, &QListWidget::itemClicked, this, [this] { printer_choice->setChecked(true); });
    connect(address_edit, &QLineEdit::textEdited, this, [this] {
        network_choice->setChecked(true);
        test_result->hide();
    });
    connect(test_button, &QPushButton::clicked, this, &ZplPrinterDialog::test_connection);
    connect(settings_button, &QPushButton::clicked, this, [this] {
        QString problem;
        const std::optional<PrintTarget> target = chosen_target(&problem);
        if (!target) {
            _show_problem(problem);
            return;
        }
        _show_problem(QString());
        emit printer_settings_requested(*target);
    });
}

ZplPrinterDialog::~ZplPrinterDialog() = default;

void ZplPrinterDialog::_show_problem(const QString &text) { set_coloured_text(problem_label, PROBLEM_COLOUR, text); }

void ZplPrinterDialog::_show_test_result(bool ok, const QString &text)
{
    set_coloured_text(test_result, ok ? OK_COLOUR : PROBLEM_COLOUR, text);
}

std::optional<PrintTarget> ZplPrinterDialog::chosen_target(QString *problem) const
{
    if (network_choice->isChecked()) {
        const std::optional<NetworkAddress> address = parse_network_address(address_edit->text(), problem);
        if (!address)
            return std::nullopt;
        return PrintTarget::network(*address);
    }
    if (printer_choice->isChecked()) {
        const QListWidgetItem *item = printer_list->currentItem();
        if (!item || !item->isSelected()) {
            *problem = QStringLiteral("Escolha uma impressora da lista.");
            return std::nullopt;
        }
        return PrintTarget::system_printer(item->data(Qt::UserRole).toString());
    }
    return PrintTarget::system_default();
}

void ZplPrinterDialog::accept()
{
    QString problem;
    const std::optional<PrintTarget> target = chosen_target(&problem);
    if (!target) {
        _show_problem(problem);
        if (network_choice->isChecked())
            address_edit->setFocus();
        return;
    }
    _target = *target;
    QDialog::accept();
}

void ZplPrinterDialog::test_connection()
{
    QString problem;
    const std::optional<NetworkAddress> address = parse_network_address(address_edit->text(), &problem);
    network_choice->setChecked(true);
    if (!address) {
        _show_test_result(false, problem);
        emit connection_tested(false);
        return;
    }
    delete _probe;
    // The connection's time, then the printer's time to answer ~HS.
    _probe = new NetworkStatusQuery(*address, connection_timeouts.connect_ms + PRINTER_STATUS_TIMEOUT_MS, this);
    const QString where = format_network_address(*address);
    test_button->setEnabled(false);
    _show_test_result(true, QStringLiteral("Conectando a %1…").arg(where));
    connect(_probe, &NetworkStatusQuery::finished, this, [this, where] {
        const PrinterStatus status = _probe->status();
        const bool connected = status.state != PrinterStatus::State::Unreachable;
        test_button->setEnabled(true);
        if (connected)
            _show_test_result(status.is_ready(),
                              QStringLiteral("Conexão estabelecida com %1.\n%2").arg(where, printer_status_text(status)));
        else
            _show_test_result(false, status.detail);
        _probe->deleteLater();
        _probe = nullptr;
        emit connection_tested(connected);
    });
    _probe->start();
}
