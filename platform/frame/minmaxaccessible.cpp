// The min/max control's accessible object and its two buttons.
#include "frame/minmaxaccessible.h"
#include "frame/framecontrolaccessible.h"
#include "frame/minmaxbuttons.h"
#include "kernel/wincore.h"

// Presents the control to assistive tools as a grouping whose children are made on demand. The
// child queries first run makeChildren, which registers an object for each button and keeps only
// its id. Later queries turn the ids back into interfaces, and the destructor releases them by id.
MinMaxAccessible::MinMaxAccessible(MinMaxButtons* w)
    : QAccessibleWidget(w, QAccessible::Grouping)
    , control_(w->hwnd())
{
}

MinMaxAccessible::~MinMaxAccessible()
{
    for (QAccessible::Id id : std::as_const(children_))
        QAccessible::deleteAccessibleInterface(id);
}

void MinMaxAccessible::makeChildren() const
{
    if (!children_.isEmpty())
        return;
    // Without a record or an owner nothing is made and the list stays empty, so the next query
    // tries again.
    WindowRecord* rec = pmcore::find(control_);
    if (!rec || !rec->owner)
        return;
    // The control's buttons never change: they follow the frame's creation flags.
    for (pmframe::FrameControl c : {pmframe::FrameControl::Minimize, pmframe::FrameControl::Maximize}) {
        // A button without a control window is left out, so index 0 is Maximize when there is no
        // Minimize.
        if (!pmframe::controlWindow(rec->owner, c))
            continue;
        auto* button = new FrameControlAccessible(object(), rec->owner, c);
        children_.append(QAccessible::registerAccessibleInterface(button));
    }
}

int MinMaxAccessible::childCount() const
{
    makeChildren();
    return int(children_.size());
}

QAccessibleInterface* MinMaxAccessible::child(int index) const
{
    makeChildren();
    return index >= 0 && index < children_.size() ? QAccessible::accessibleInterface(children_.at(index)) : nullptr;
}

int MinMaxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    makeChildren();
    for (int i = 0; i < children_.size(); ++i)
        if (QAccessible::accessibleInterface(children_.at(i)) == child)
            return i;
    return -1;
}

QAccessibleInterface* MinMaxAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
            return c;
    return nullptr;
}
