#pragma once

#include "output/print_target.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class NetworkStatusQuery;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// A printer of the system as the dialog lists it.
struct SystemPrinterEntry {
    QString name;
    QString description; // may be empty
    bool is_default = false;
    bool stopped = false;
    bool accepting = true;
};

struct SystemPrinterList {
    QList<SystemPrinterEntry> printers;
    QString problem; // why the list could not be read; empty when it could
};

// The system's printers: those of the Windows spooler on Windows, the CUPS
// destinations elsewhere.
SystemPrinterList list_system_printers();

// "Impressora ZPL": where the ZPL modes send the program. The system's
// default printer, one of the system's printers, or a network printer given
// as IP:porta, whose connection can be tried with "Testar conexão" without
// blocking the dialog. Changes nothing itself: the caller reads target().
class ZplPrinterDialog : public QDialog {
    Q_OBJECT
public:
    // `stored_address` fills the network field when `current` is not a
    // network target.
    ZplPrinterDialog(const PrintTarget &current, const QString &stored_address, const SystemPrinterList &printers,
                     QWidget *parent = nullptr);
    ~ZplPrinterDialog() override;

    // The chosen target; meaningful once the dialog was accepted.
    PrintTarget target() const { return _target; }

    // Refuses to close on a printer choice without a printer or an address
    // that does not read, saying why in the dialog.
    void accept() override;
    // "Testar conexão": connects to the address typed and asks the printer
    // for its state (~HS), shown in words.
    void test_connection();
    // The target the dialog's choice names now; nothing, with the reason in
    // `problem`, when it names none.
    std::optional<PrintTarget> chosen_target(QString *problem) const;

    SendTimeouts connection_timeouts; // of "Testar conexão"

    QRadioButton *default_choice = nullptr;
    QRadioButton *printer_choice = nullptr;
    QRadioButton *network_choice = nullptr;
    QListWidget *printer_list = nullptr;
    QLabel *printer_list_status = nullptr;
    QLineEdit *address_edit = nullptr;
    QPushButton *test_button = nullptr;
    QPushButton *settings_button = nullptr; // "Ajustes da impressora…"
    QLabel *test_result = nullptr;
    QLabel *problem_label = nullptr;

signals:
    // After "Testar conexão" has an answer: whether the connection was made.
    void connection_tested(bool ok);
    // "Ajustes da impressora…" for the target chosen in the dialog.
    void printer_settings_requested(const PrintTarget &target);

private:
    void _show_test_result(bool ok, const QString &text);
    void _show_problem(const QString &text);

    PrintTarget _target;
    NetworkStatusQuery *_probe = nullptr;
};
