// WinTrackRect's tracking rectangle: a frameless top-level outline that
// the pointer and the arrow keys move while a modal loop runs.
#pragma once

#include "pmwin.h"
#include "kernel/ownwindow.h"

#include <QEventLoop>
#include <QWidget>

class TrackRectWidget : public QWidget, public OwnWindow {
    Q_OBJECT
public:
    // info's rectangles are in PM desktop coordinates here.
    explicit TrackRectWidget(const TRACKINFO& info);
    ~TrackRectWidget() override;

    // Runs the tracking loop; true when the user accepted the rectangle.
    bool run();
    const RECTL& rect() const { return rect_; }

    // The widget of the loop that runs now, or null.
    static TrackRectWidget* current();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void moveBy(LONG dx, LONG dy);      // PM directions: dy > 0 is up
    void pointerAt(const QPoint& now);  // the pointer, in global coordinates, is at now
    RECTL fitted(RECTL r, bool grid) const;    // grid, sizes and boundary applied
    void place();
    void grabInput();
    void finish(bool accepted);

    TRACKINFO info_;
    RECTL raw_;                         // the rectangle as moved, before the grid
    RECTL rect_;                        // as shown
    QPoint lastPointer_;
    QEventLoop loop_;
    bool accepted_ = false;
};
