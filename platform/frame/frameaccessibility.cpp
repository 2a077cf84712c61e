// The accessible objects of the frame's controls and their change notices.
#include "frame/frameaccessibility.h"
#include "frame/controlwidgetaccessible.h"
#include "frame/minmaxaccessible.h"
#include "frame/framecontrol.h"
#include "frame/framecontrolaccessible.h"
#include "frame/minmaxbuttons.h"
#include "frame/sysmenubutton.h"
#include "frame/titlebar.h"
#include "kernel/wincore.h"

#include <QAccessible>

namespace pmframe {

namespace {

// Asked once for each class name of an object's class chain, most derived first.
QAccessibleInterface* controlAccessible(const QString& className, QObject* object)
{
    // Both tests are needed: the name says which step of the class chain Qt is asking about, and
    // the cast gives the typed pointer the accessible object is built on.
    if (className == QLatin1String(TitleBar::staticMetaObject.className()))
        if (auto* w = qobject_cast<TitleBar*>(object))
            return new ControlWidgetAccessible(w, w->hwnd(), FrameControl::TitleBar);
    if (className == QLatin1String(SysMenuButton::staticMetaObject.className()))
        if (auto* w = qobject_cast<SysMenuButton*>(object))
            return new ControlWidgetAccessible(w, w->hwnd(), FrameControl::SystemMenu);
    if (className == QLatin1String(MinMaxButtons::staticMetaObject.className()))
        if (auto* w = qobject_cast<MinMaxButtons*>(object))
            return new MinMaxAccessible(w);
    // Null leaves the object to Qt, which goes on to the next class name or factory, so other
    // widgets keep their stock accessible objects.
    return nullptr;
}

void nameChanged(QAccessibleInterface* iface)
{
    // Null is let through here so that callers can hand over the result of a query unchecked.
    if (!iface)
        return;
    QAccessibleEvent e(iface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&e);
}

}  // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(controlAccessible);
}

void controlNamesChanged(HWND frame)
{
    // Without a tool listening, nothing is made only to be told.
    if (!QAccessible::isActive())
        return;
    if (QWidget* t = pmcore::widgetOf(controlWindow(frame, FrameControl::TitleBar)))
        nameChanged(QAccessible::queryAccessibleInterface(t));
    // The two buttons share one window, and controlWindow gives it for Maximize only if the frame
    // has that button, so a frame with Minimize alone is passed over.
    if (QWidget* mm = pmcore::widgetOf(controlWindow(frame, FrameControl::Maximize))) {
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(mm);
        // Just the Maximize child changes its name with the frame's state; the query may give
        // null, hence the test of the group in the loop's condition.
        for (int i = 0; group && i < group->childCount(); ++i)
            if (auto* button = dynamic_cast<FrameControlAccessible*>(group->child(i));
                button && button->control() == FrameControl::Maximize)
                nameChanged(button);
    }
}

}  // namespace pmframe
