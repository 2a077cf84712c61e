// Finding the typed state of the platform's own windows.
#include "kernel/ownwindow.h"

#include <QWidget>

OwnWindow* OwnWindow::of(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* own = dynamic_cast<OwnWindow*>(w))
            return own;
    return nullptr;
}
