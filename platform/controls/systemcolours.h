// The system's own colours for the parts of a control that are windows of
// their own in PM, such as the scroll bars of an edit control: a colour set
// on the control does not reach them.
#pragma once

class QWidget;

namespace pmcontrols {

// Gives the widget the application's palette with every role set, so that
// its parent's palette no longer passes down to it. Every widget pinned so
// shares one palette, which also lets the style reuse what it drew for one
// of them. Nothing passes the application's palette on to it either: call
// again when systemColoursChanged(w) says so.
void pinToSystemColours(QWidget* w);
bool systemColoursChanged(const QWidget* w);

}  // namespace pmcontrols
