#pragma once

#include <QString>
#include <QWidget>

// A thin millimetre ruler beside the canvas: ticks every 5 mm from the
// label's origin to the end of the label sheet, numbers every 10 mm, and a
// tint over the parts before and beyond the sheet.
class FixedRuler : public QWidget {
    Q_OBJECT
public:
    explicit FixedRuler(Qt::Orientation orientation, QWidget *parent = nullptr);

    void set_scene_length_px(double length);
    // `scroll_offset`: how far the ruler's first pixel lies beyond the label's
    // origin, in view pixels; negative while the origin lies inside the ruler.
    void set_view_state(double zoom, double scroll_offset);

    Qt::Orientation orientation;
    double scene_length_px = 100;
    double zoom_factor = 1.0;
    double scroll_offset_px = 0;
    int mm_step = 5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _horizontal() const { return orientation == Qt::Horizontal; }
};
