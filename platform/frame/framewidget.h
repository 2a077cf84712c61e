// The top-level window of a frame. It has no window-manager decorations: it
// draws the frame's border itself and sizes the frame from it, through the
// window manager where it can and by following the pointer where it cannot.
#pragma once

#include "kernel/pmwidget.h"
#include "pmwin.h"

class FrameWidget : public PmWidget {
    Q_OBJECT
public:
    explicit FrameWidget(HWND hwnd);

    // The system menu's Move and Size: the window manager's move or resize,
    // else a tracking mode of our own (pointer or arrow keys; Enter or a
    // click accepts, Escape puts the frame back).
    void trackMove();
    void trackSize();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    enum class Mode { None, PointerSize, KeyMove, KeySize };

    bool sizable() const;
    LONG border() const;
    Qt::Edges edgesAt(const QPoint& pos) const;
    void showSizeCursor(Qt::Edges edges);
    void beginKeyTracking(Mode mode);
    void endTracking(bool accept);
    void trackTo(const QPoint& delta);
    void applyGeometry(const QRect& qtRect);
    void watchGrab();

    HWND hwnd_;
    Mode mode_ = Mode::None;

    Qt::Edges edges_;
    QPoint pressGlobal_;
    QPoint keyOffset_;
    QRect startGeometry_;
};
