#pragma once

#include <QString>

// What the canvas asks of the window that holds it. The canvas looks the
// host up on its top-level window and skips these calls when there is none
// (for instance while it is being constructed).
class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    virtual void update_rulers(double width, double height) = 0;
    virtual void set_zoom_text(const QString &text) = 0;
    virtual void document_mark_changed() = 0;
};
