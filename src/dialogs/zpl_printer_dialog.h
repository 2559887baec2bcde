#pragma once

#include "output/print_target.h"

#include <QDialog>
#include <QList>
#include <QString>

class NetworkZplSender;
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
    // "Testar conexão": opens and closes a connection to the address typed.
    void test_connection();

    SendTimeouts connection_timeouts; // of "Testar conexão"

    QRadioButton *default_choice = nullptr;
    QRadioButton *printer_choice = nullptr;
    QRadioButton *network_choice = nullptr;
    QListWidget *printer_list = nullptr;
    QLabel *printer_list_status = nullptr;
    QLineEdit *address_edit = nullptr;
    QPushButton *test_button = nullptr;
    QLabel *test_result = nullptr;
    QLabel *problem_label = nullptr;

signals:
    // After "Testar conexão" has an answer.
    void connection_tested(bool ok);

private:
    void _show_test_result(bool ok, const QString &text);
    void _show_problem(const QString &text);

    PrintTarget _target;
    NetworkZplSender *_probe = nullptr;
};
