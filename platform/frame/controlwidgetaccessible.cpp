// A frame control with a widget of its own, for assistive tools.
#include "frame/controlwidgetaccessible.h"
#include "kernel/wincore.h"

// Any control other than the title bar is announced as a button.
ControlWidgetAccessible::ControlWidgetAccessible(QWidget* w, HWND hwnd, pmframe::FrameControl control)
    : QAccessibleWidget(w, control == pmframe::FrameControl::TitleBar ? QAccessible::TitleBar : QAccessible::Button)
    , hwnd_(hwnd)
    , control_(control)
{
}

// Looked up afresh on each call, and 0 once the control's window has no record.
HWND ControlWidgetAccessible::frame() const
{
    WindowRecord* rec = pmcore::find(hwnd_);
    return rec ? rec->owner : 0;
}

QString ControlWidgetAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return pmframe::controlName(frame(), control_);
    return QAccessibleWidget::text(t);
}

QStringList ControlWidgetAccessible::actionNames() const { return pmframe::controlActionNames(control_); }

// A name that is not among the control's actions does nothing; the press goes to the owning frame
// with the control's kind, not to hwnd_.
void ControlWidgetAccessible::doAction(const QString& name)
{
    if (actionNames().contains(name))
        pmframe::pressControl(frame(), control_);
}

// Empty when the control has no key or the action is not one of its own.
QStringList ControlWidgetAccessible::keyBindingsForAction(const QString& name) const
{
    QString key = pmframe::controlKeyBinding(control_);
    return !key.isEmpty() && actionNames().contains(name) ? QStringList{key} : QStringList{};
}
