#pragma once

#include "rules/label_check.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

// A finding drawn over the preview: a rectangle in image pixels (printer dots).
struct PreviewMark {
    QRectF rect;
    label_check::Severity severity = label_check::Severity::Aviso;
    QString message;
};

// The image drawn pixel for pixel at a zoom factor (no smoothing), with the
// marks over it.
class DotImageView : public QWidget {
    Q_OBJECT
public:
    DotImageView(const QImage &image, QList<PreviewMark> marks, QWidget *parent = nullptr);

    const QImage &image() const { return _image; }
    double zoom() const { return _zoom; }
    void set_zoom(double zoom);
    void set_marks_visible(bool visible);
    bool marks_visible() const { return _marks_visible; }
    const QList<PreviewMark> &marks() const { return _marks; }

    QSize sizeHint() const override;

signals:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QImage _image;
    QList<PreviewMark> _marks;
    double _zoom = 1.0;
    bool _marks_visible = true;
};

// "Visualizar impressão": what goes to the printer, dot for dot, with the
// label check's findings drawn over it.
class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr double MIN_ZOOM = 0.125;
    static constexpr double MAX_ZOOM = 32.0;

    // `caption` describes the image (mode, dpi, size in dots).
    PrintPreviewDialog(const QImage &image, const QString &caption, QList<PreviewMark> marks, QWidget *parent = nullptr);

    // The zoom that shows one printer dot on one screen pixel.
    double one_to_one_zoom() const;
    void zoom_in();
    void zoom_out();
    void zoom_one_to_one();
    void zoom_to_fit();

    DotImageView *view = nullptr;
    QScrollArea *scroll = nullptr;
    QLabel *caption_label = nullptr;
    QLabel *zoom_label = nullptr;
    QCheckBox *marks_check = nullptr;
    QPushButton *zoom_in_button = nullptr;
    QPushButton *zoom_out_button = nullptr;
    QPushButton *one_to_one_button = nullptr;
    QPushButton *fit_button = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _open_fitted();
    void _update_zoom_label();
    bool _shown = false;
};
