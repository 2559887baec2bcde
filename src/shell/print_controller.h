#pragma once

#include "model/document.h"
#include "output/print_mode.h"
#include "output/print_target.h"
#include "output/printer_settings.h"
#include "output/zpl_encoding.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CanvasView;
class QAction;
class QActionGroup;
class LabelCheckController;
class QDialog;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QSettings;
class QStatusBar;
class QWidget;
struct GradeRunStep;
struct OrderTable;
struct RawSendResult;
struct ZplSendRequest;
namespace grade_run {
struct GradeRunPlan;
}
namespace production_order {
struct OrderPlan;
}

// The entries of "&Config. Impressora".
struct PrinterMenuActions {
    QActionGroup *print_mode_group = nullptr;
    QAction *driver = nullptr;
    QAction *zpl_203 = nullptr;
    QAction *zpl_305 = nullptr;
    QAction *zpl_printer = nullptr;
    QAction *zpl_z64 = nullptr;
    QAction *printer_settings = nullptr; // "Ajustes da impressora…"
};

// Printing: the print modes, "Imprimir" through the driver or as ZPL sent to
// the chosen print target, "Imprimir grade…" and "Visualizar impressão".
// Both print commands run the label check first (LabelCheckController).
// Printing renders the scene or copies of the design; it never changes the
// design.
class PrintController : public QObject {
    Q_OBJECT
public:
    PrintController(QWidget *window, CanvasView *canvas, QStatusBar *status_bar, QSettings *settings);

    PrintMode _normalized_print_mode(const std::optional<QString> &mode = std::nullopt) const;
    void _set_default_print_mode(PrintMode mode);
    PrintMode _current_print_mode() const;
    void print_project();
    QPrinter *_create_print_printer();
    int _printer_dpi(QPrinter *printer) const;
    QSize _label_image_size_px(int dpi) const;
    QImage _render_label_to_image(int dpi);
    void _render_print_page(QPrinter *printer);
    std::optional<int> _ask_zpl_quantity();
    void _send_project_zpl(int dpi);

    // Grade run ("Imprimir grade…"): one job for every size of the grade,
    // rendered from copies of the design; the canvas is not changed. The
    // quantities are remembered per project file.
    void print_grade_run(const std::optional<QString> &project_path);
    // One page per row, in step order, as one job; false when it did not print.
    bool _print_grade_run_pages(QPrinter *printer, const QList<GradeRunStep> &steps);

    // Production order ("Imprimir lote…"): a data file chosen, its rows
    // ticked in the order dialog, the order refused while it has blocking
    // findings, checked, and printed as one job from filled copies of the
    // design; the canvas is not changed. The data file is remembered per
    // project file.
    void print_production_order(const std::optional<QString> &project_path);
    // One page per printed row, in the order's order, as one job; every label
    // is rendered before the job starts. False when it did not print.
    bool _print_order_pages(QPrinter *printer, const Document &design, const OrderTable &table,
                            const production_order::OrderPlan &plan);

    // The label check before printing and its findings window.
    LabelCheckController *label_check() const { return _label_check; }
    void open_print_preview();

    // Adds the print modes, "Impressora ZPL…" and "Compactar ZPL (Z64)" to
    // "&Config. Impressora" and keeps their checks; the current mode is
    // applied (and written) once they exist.
    PrinterMenuActions _build_printer_menu(QMenu *menu);
    // Where the ZPL modes send ("Impressora ZPL…") and the Z64 option.
    void _open_zpl_printer_dialog();
    // "Ajustes da impressora…" for `target` (the chosen one by default),
    // stored for it once accepted. "Imprimir etiqueta de teste" in it prints
    // the test label with the settings as they stand in the dialog.
    void _open_printer_settings_dialog(const std::optional<PrintTarget> &target = std::nullopt, QWidget *parent = nullptr);
    // One test label of the configured size sent to `target` with `printer`'s settings.
    void _print_test_label(const PrintTarget &target, const PrinterSettings &printer);
    void _set_zpl_z64(bool enabled);
    void _update_print_target_status();
    // How long a network or CUPS send may wait.
    void set_zpl_send_timeouts(const SendTimeouts &timeouts) { _zpl_send_timeouts = timeouts; }

private:
    // Begins painting a driver page: no smoothing, images sent losslessly.
    bool _begin_label_page(QPainter &painter, QPrinter *printer) const;
    // Draws `label` (rendered at `dpi`) once per column at its size in millimetres.
    void _draw_label_row(QPainter &painter, QPrinter *printer, const QImage &label, int dpi) const;
    void _send_grade_run_zpl(const QList<GradeRunStep> &steps, const grade_run::GradeRunPlan &plan, int dpi);
    void _print_grade_run_driver(const QList<GradeRunStep> &steps, const grade_run::GradeRunPlan &plan);
    // The printer of a grade run or an order, chosen in the print dialog
    // without a page range (the run decides the pages); null when cancelled.
    std::unique_ptr<QPrinter> _ask_run_printer(const QString &title);
    // Where a run prints, as the grade and order dialogs say it.
    static QString _output_text(PrintMode mode, const PrintTarget &target);
    void _send_order_zpl(const Document &design, const OrderTable &table, const production_order::OrderPlan &plan, int dpi,
                         bool full_formats);
    void _print_order_driver(const Document &design, const OrderTable &table, const production_order::OrderPlan &plan);
    QImage _render_driver_page_image(int dpi);
    // Builds the program with the chosen bitmap encoding and sends it to the
    // chosen target; a failure is shown and gives nothing.
    // The printer is asked for its state before (a question when it is in
    // trouble) and after (a send after which it is in trouble is no success),
    // unless its settings turn the question off.
    std::optional<RawSendResult> _send_zpl_program(
        int dpi, const std::function<QByteArray(ZplBitmapEncoding, const ZplFormat &)> &build_program,
        const std::optional<PrintTarget> &target = std::nullopt, const std::optional<PrinterSettings> &printer = std::nullopt);
    // " | Escurecimento 20 · …" for the chosen target's settings; empty without any.
    QString _printer_settings_note() const;
    // Sends with a progress dialog and "Cancelar", the window's event loop
    // running; nothing when the operator cancelled. Throws NvxError.
    std::optional<RawSendResult> _run_zpl_send(const ZplSendRequest &request);
    // After a send cancelled halfway: asks, and sends ~JA to the same target.
    void _offer_to_clear_printer(const ZplSendRequest &cancelled, const QString &cancel_message);

    QWidget *_window;
    CanvasView *_canvas;
    QStatusBar *_status_bar;
    QSettings *_settings;
    PrintMode _default_print_mode = PrintMode::Driver;
    SendTimeouts _zpl_send_timeouts;
    LabelCheckController *_label_check;
    QPointer<QDialog> _last_print_preview;
    QLabel *_zpl_target_status = nullptr;
    PrinterMenuActions _menu;
};
