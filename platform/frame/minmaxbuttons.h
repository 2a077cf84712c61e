// The minimize/maximize control (FID_MINMAX of a frame): a minimize and a
// maximize button, as the frame's FCF_MINBUTTON and FCF_MAXBUTTON ask; the
// maximize button restores while the frame is maximized.
#pragma once

#include "pmwin.h"

#include <QWidget>

class MinMaxButtons : public QWidget {
    Q_OBJECT
public:
    MinMaxButtons(HWND hwnd, QWidget* parent);

    static void registerClass();
    HWND hwnd() const { return hwnd_; }
    static PCSZ className();
    // The number of buttons the control shows; the frame gives each a square.
    static int buttonCount(HWND hwnd);

    enum class Button { None, Minimize, Maximize };
    static bool hasButton(HWND hwnd, Button b);
    // Where the button lies in a control of that size; empty where it has none.
    static QRect buttonRect(HWND hwnd, Button b, QSize size);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Button buttonAt(const QPoint& pos) const;
    QRect buttonRect(Button b) const;
    void drawButton(QPainter& p, Button b);
    HWND frame() const;

    HWND hwnd_;
    Button pressed_ = Button::None;
};
