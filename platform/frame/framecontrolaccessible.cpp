// A frame control without a widget of its own, for assistive tools.
#include "frame/framecontrolaccessible.h"
#include "kernel/wincore.h"

// The object holds a frame handle and a kind of control but no copy of their state: its answers
// are looked up when asked for, so a change in the frame needs no update here.
FrameControlAccessible::FrameControlAccessible(QObject* parentObject, HWND frame, pmframe::FrameControl control)
    : parentObject_(parentObject)
    , frame_(frame)
    , control_(control)
{
}

bool FrameControlAccessible::isValid() const
{
    // The parent pointer clears itself when that object is destroyed, and the lookup fails once
    // the control's window is gone; either one ends this object's validity.
    return parentObject_ && pmcore::find(pmframe::controlWindow(frame_, control_));
}

QAccessibleInterface* FrameControlAccessible::parent() const
{
    return parentObject_ ? QAccessible::queryAccessibleInterface(parentObject_.data()) : nullptr;
}

QWindow* FrameControlAccessible::window() const
{
    // With no widget of its own, the control borrows its native window from the parent's
    // accessible object.
    QAccessibleInterface* p = parent();
    return p ? p->window() : nullptr;
}

QString FrameControlAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? pmframe::controlName(frame_, control_) : QString();
}

QRect FrameControlAccessible::rect() const { return pmframe::controlScreenRect(frame_, control_); }

QAccessible::Role FrameControlAccessible::role() const
{
    return control_ == pmframe::FrameControl::TitleBar ? QAccessible::TitleBar : QAccessible::Button;
}

QAccessible::State FrameControlAccessible::state() const
{
    QAccessible::State s;
    if (!pmframe::controlShown(frame_, control_))
        s.invisible = true;
    return s;
}

void* FrameControlAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast matters because the class has two bases: through a void pointer, the caller would
    // take the address of the wrong base for the action interface.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList FrameControlAccessible::actionNames() const { return pmframe::controlActionNames(control_); }

void FrameControlAccessible::doAction(const QString& name)
{
    // Names outside the control's list are ignored, and both system-menu actions lead to the same
    // press.
    if (actionNames().contains(name))
        pmframe::pressControl(frame_, control_);
}

QStringList FrameControlAccessible::keyBindingsForAction(const QString& name) const
{
    QString key = pmframe::controlKeyBinding(control_);
    return !key.isEmpty() && actionNames().contains(name) ? QStringList{key} : QStringList{};
}
