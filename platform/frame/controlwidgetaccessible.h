// A frame control that is a widget of its own (the title bar, the
// system-menu button) for assistive tools: the widget's place and state,
// with the control's role, name and press action.
#pragma once

#include "frame/framecontrol.h"

#include <QAccessibleWidget>

class ControlWidgetAccessible : public QAccessibleWidget {
public:
    // hwnd is the control's window; its owner is the frame.
    ControlWidgetAccessible(QWidget* w, HWND hwnd, pmframe::FrameControl control);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    HWND frame() const;

    HWND hwnd_;
    pmframe::FrameControl control_;
};
