// The minimize/maximize control (FID_MINMAX) of a frame.
#include "frame/minmaxbuttons.h"
#include "frame/bevel.h"
#include "frame/frame.h"
#include "kernel/wincore.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The creation data is the frame's FCF_* flags.
struct MinMaxState : ControlState {
    // Both buttons show when WM_CREATE brings no flags.
    bool minimize = true;
    bool maximize = true;
};

// Null when the window is gone or its record holds no state of this type, so callers test the
// result before they use it.
MinMaxState* minMaxState(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec ? dynamic_cast<MinMaxState*>(rec->control.get()) : nullptr;
}

MRESULT minMaxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        if (WindowRecord* rec = pmcore::find(hwnd)) {
            auto st = std::make_unique<MinMaxState>();
            if (const auto* flags = static_cast<const ULONG*>(mp1)) {
                st->minimize = (*flags & FCF_MINBUTTON) != 0;
                st->maximize = (*flags & FCF_MAXBUTTON) != 0;
            }
            rec->control = std::move(st);
        }
        // A zero result lets the creation of the window go on.
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

MinMaxButtons::MinMaxButtons(HWND hwnd, QWidget* parent)
    : QWidget(parent)
    , hwnd_(hwnd)
{
}

PCSZ MinMaxButtons::className() { return "#frame.minmax"; }

void MinMaxButtons::registerClass()
{
    pmcore::registerSystemClass(className(), minMaxProc, 0,
                                [](WindowRecord& rec, QWidget* parent) { return new MinMaxButtons(rec.hwnd, parent); }, true);
}

int MinMaxButtons::buttonCount(HWND hwnd)
{
    MinMaxState* st = minMaxState(hwnd);
    return st ? int(st->minimize) + int(st->maximize) : 0;
}

// The owner in the control's record is the frame; it is looked up at each use, and 0 means that
// the control or its owner is gone.
HWND MinMaxButtons::frame() const
{
    WindowRecord* rec = pmcore::find(hwnd_);
    return rec ? rec->owner : 0;
}

bool MinMaxButtons::hasButton(HWND hwnd, Button b)
{
    MinMaxState* st = minMaxState(hwnd);
    if (!st)
        return false;
    // Button::None falls through to the second test and gives false, even when both buttons exist.
    return b == Button::Minimize ? st->minimize : b == Button::Maximize && st->maximize;
}

// The buttons share the width equally, rounded down. With two buttons in a width of 41, w is 20:
// Minimize takes columns 0 to 19, Maximize 20 to 39, and column 40 belongs to neither. A single
// Maximize button starts at 0 and takes the whole width.
QRect MinMaxButtons::buttonRect(HWND hwnd, Button b, QSize size)
{
    MinMaxState* st = minMaxState(hwnd);
    int n = buttonCount(hwnd);
    // The test for n == 0 must come before the division below.
    if (!st || n == 0 || !hasButton(hwnd, b))
        return {};
    int w = size.width() / n;
    if (b == Button::Minimize)
        return QRect(0, 0, w, size.height());
    return QRect(st->minimize ? w : 0, 0, w, size.height());
}

QRect MinMaxButtons::buttonRect(Button b) const { return buttonRect(hwnd_, b, size()); }

MinMaxButtons::Button MinMaxButtons::buttonAt(const QPoint& pos) const
{
    for (Button b : {Button::Minimize, Button::Maximize})
        if (buttonRect(b).contains(pos))
            return b;
    return Button::None;
}

void MinMaxButtons::drawButton(QPainter& p, Button b)
{
    QRect r = buttonRect(b);
    // A button that the frame did not ask for has an empty rectangle and is not drawn.
    if (r.isEmpty())
        return;
    const QPalette& pal = palette();
    bool down = pressed_ == b;
    p.fillRect(r, pal.color(QPalette::Button));
    const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
    // Swapping the light and dark edges makes a held button look sunken.
    pmframe::drawBevel(p, r, down ? dark : light, down ? light : dark);

    p.setPen(QPen(pal.color(QPalette::ButtonText), 2));
    // The glyph keeps a quarter of the button free on each side: a 20 by 20 button at the origin
    // gives a 10 by 10 glyph at (5, 5).
    QRect g = r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4);
    if (down)
        g.translate(1, 1);
    WindowRecord* f = pmcore::find(frame());
    if (b == Button::Minimize) {
        p.drawLine(g.left(), g.bottom(), g.right(), g.bottom());
    } else if (f && f->maximized) {
        // Restore: two overlapping windows.
        int d = g.width() / 3;
        // For a glyph 10 wide, d is 3: one 7 by 7 window sits at the upper right and the next line
        // draws the other at the lower left.
        p.drawRect(g.adjusted(d, 0, 0, -d));
        p.drawRect(g.adjusted(0, d, -d, 0));
    } else {
        p.drawRect(g);
    }
}

void MinMaxButtons::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawButton(p, Button::Minimize);
    drawButton(p, Button::Maximize);
}

void MinMaxButtons::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // A press beside the buttons stores None, and the release then does nothing.
    pressed_ = buttonAt(e->position().toPoint());
    update();
}

void MinMaxButtons::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    Button b = pressed_;
    // Cleared before any return below, so that a cancelled click also leaves the button raised.
    pressed_ = Button::None;
    update();
    // The release must fall on the button that was pressed; sliding off it cancels the click.
    if (b == Button::None || buttonAt(e->position().toPoint()) != b)
        return;
    HWND f = frame();
    // The frame's state is read at the release, so the choice between restore and maximize follows
    // what the frame is now.
    WindowRecord* rec = pmcore::find(f);
    if (!rec)
        return;
    if (b == Button::Minimize)
        pmframe::sysCommand(f, SC_MINIMIZE);
    else
        pmframe::sysCommand(f, rec->maximized ? SC_RESTORE : SC_MAXIMIZE);
}
