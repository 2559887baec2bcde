#pragma once

#include "rules/label_check.h"

#include <QDialog>
#include <QList>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// "Conferir etiqueta": the findings of the label check, errors first, in a
// window that stays open beside the canvas. Clicking a finding asks for its
// items to be selected; "Conferir de novo" asks for a fresh check.
class LabelCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit LabelCheckDialog(QWidget *parent = nullptr);

    // Shows the findings; `context` says what they were checked for (print mode and dpi).
    void set_findings(const std::vector<label_check::Finding> &findings, const QString &context);
    const std::vector<label_check::Finding> &findings() const { return _findings; }

    QLabel *summary_label = nullptr;
    QListWidget *findings_list = nullptr;
    // "Imprimir" asks "Imprimir assim mesmo?" before printing a label with errors.
    QCheckBox *ask_before_printing_check = nullptr;
    QPushButton *recheck_button = nullptr;
    QPushButton *close_button = nullptr;

signals:
    // The document indices of the items of the clicked finding (may be empty).
    void findingActivated(const QList<int> &items);
    void recheckRequested();
    void askBeforePrintingChanged(bool ask);

private:
    std::vector<label_check::Finding> _findings;
};

// "Nenhum problema encontrado." or "2 erros e 1 aviso."
QString findings_summary(const std::vector<label_check::Finding> &findings);
