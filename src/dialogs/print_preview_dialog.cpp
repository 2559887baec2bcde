#include "dialogs/print_preview_dialog.h"

#include "dialogs/dialog_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

DotImageView::DotImageView(const QImage &image, QList<PreviewMark> marks, QWidget *parent)
    : QWidget(parent), _image(image), _marks(std::move(marks))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

void DotImageView::set_zoom(double zoom)
{
    zoom = std::clamp(zoom, PrintPreviewDialog::MIN_ZOOM, PrintPreviewDialog::MAX_ZOOM);
    if (zoom == _zoom)
        return;
    _zoom = zoom;
    resize(sizeHint());
    update();
    emit zoomChanged(_zoom);
}

void DotImageView::set_marks_visible(bool visible)
{
    _marks_visible = visible;
    update();
}

QSize DotImageView::sizeHint() const
{
    return QSize(std::max(1, int(std::ceil(_image.width() * _zoom))), std::max(1, int(std::ceil(_image.height() * _zoom))));
}

void DotImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x9c, 0xa3, 0xaf));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.save();
    painter.scale(_zoom, _zoom);
    painter.drawImage(QPointF(0, 0), _image);
    painter.restore();
    if (!_marks_visible)
        return;
    for (const PreviewMark &mark : _marks) {
        const bool error = mark.severity == label_check::Severity::Erro;
        const QColor colour = error ? QColor(220, 38, 38) : QColor(234, 138, 0);
        QPen pen(colour, 2);
        pen.setCosmetic(true);
        painter.setPen(pen);
        // Outlines only: the dots inside keep their colour.
        painter.setBrush(Qt::NoBrush);
        const QRectF r(mark.rect.left() * _zoom, mark.rect.top() * _zoom, mark.rect.width() * _zoom, mark.rect.height() * _zoom);
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
    }
}

void DotImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_marks_visible || _zoom <= 0)
        return;
    const QPointF dot = event->position() / _zoom;
    QStringList texts;
    for (const PreviewMark &mark : _marks)
        if (mark.rect.adjusted(-1, -1, 1, 1).contains(dot) && !texts.contains(mark.message))
            texts << label_check::severity_text(mark.severity) + QStringLiteral(": ") + mark.message;
    if (texts.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), texts.join(QLatin1Char('\n')), this);
}

void DotImageView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    set_zoom(event->angleDelta().y() > 0 ? _zoom * 2 : _zoom / 2);
    event->accept();
}

PrintPreviewDialog::PrintPreviewDialog(const QImage &image, const QString &caption, QList<PreviewMark> marks, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Visualizar impressão"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    caption_label = new QLabel(caption, this);
    caption_label->setWordWrap(true);
    caption_label->setStyleSheet(QStringLiteral("font-weight: 600; color: #333;"));
    layout->addWidget(caption_label);

    auto *tools = new QHBoxLayout;
    zoom_out_button = new QPushButton(QStringLiteral("Diminuir"), this);
    zoom_in_button = new QPushButton(QStringLiteral("Aumentar"), this);
    one_to_one_button = new QPushButton(QStringLiteral("1 ponto = 1 pixel"), this);
    fit_button = new QPushButton(QStringLiteral("Ajustar à janela"), this);
    zoom_label = new QLabel(this);
    marks_check = new QCheckBox(QStringLiteral("Mostrar problemas"), this);
    marks_check->setChecked(true);
    for (QPushButton *b : {zoom_out_button, zoom_in_button, one_to_one_button, fit_button}) {
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addWidget(zoom_label);
    tools->addStretch();
    tools->addWidget(marks_check);
    layout->addLayout(tools);

    view = new DotImageView(image, std::move(marks));
    scroll = new QScrollArea(this);
    scroll->setWidget(view);
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(scroll, 1);

    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setStyleSheet(BUTTON_CANCEL_STYLE);
    close->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(zoom_in_button, &QPushButton::clicked, this, &PrintPreviewDialog::zoom_in);
    connect(zoom_out_button, &QPushButton::clicked, this, &PrintPreviewDialog::zoom_out);
    connect(one_to_one_button, &QPushButton::clicked, this, &PrintPreviewDialog::zoom_one_to_one);
    connect(fit_button, &QPushButton::clicked, this, &PrintPreviewDialog::zoom_to_fit);
    connect(marks_check, &QCheckBox::toggled, view, &DotImageView::set_marks_visible);
    connect(view, &DotImageView::zoomChanged, this, &PrintPreviewDialog::_update_zoom_label);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    new QShortcut(QKeySequence::ZoomIn, this, this, &PrintPreviewDialog::zoom_in);
    new QShortcut(QKeySequence::ZoomOut, this, this, &PrintPreviewDialog::zoom_out);

    _open_fitted();
}

void PrintPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The scroll area has its real size only once the dialog is laid out for
    // showing: fit again then, the first time only, so the operator's own
    // zoom is never undone.
    if (!_shown) {
        _shown = true;
        if (QLayout *l = layout())
            l->activate();
        _open_fitted();
    }
}

void PrintPreviewDialog::_open_fitted()
{
    // Small labels open large enough to see their dots; large ones open whole.
    zoom_to_fit();
    if (view->zoom() > 4 * one_to_one_zoom())
        view->set_zoom(4 * one_to_one_zoom());
    _update_zoom_label();
}

double PrintPreviewDialog::one_to_one_zoom() const
{
    const double ratio = devicePixelRatioF();
    return ratio > 0 ? 1.0 / ratio : 1.0;
}

void PrintPreviewDialog::zoom_in() { view->set_zoom(view->zoom() * 2); }

void PrintPreviewDialog::zoom_out() { view->set_zoom(view->zoom() / 2); }

void PrintPreviewDialog::zoom_one_to_one() { view->set_zoom(one_to_one_zoom()); }

void PrintPreviewDialog::zoom_to_fit()
{
    const QSize room = scroll->viewport()->size() - QSize(4, 4);
    const QImage &image = view->image();
    if (image.width() <= 0 || image.height() <= 0 || room.width() <= 0 || room.height() <= 0)
        return;
    view->set_zoom(std::min(double(room.width()) / image.width(), double(room.height()) / image.height()));
}

void PrintPreviewDialog::_update_zoom_label()
{
    const double pixels_per_dot = view->zoom() / one_to_one_zoom();
    zoom_label->setText(pixels_per_dot >= 1 ? QStringLiteral("%1 pixels por ponto").arg(pixels_per_dot, 0, 'g', 3)
                                            : QStringLiteral("%1 pontos por pixel").arg(1 / pixels_per_dot, 0, 'g', 3));
}
