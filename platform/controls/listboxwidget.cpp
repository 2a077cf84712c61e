// The Qt mirror of the list box.
#include "controls/listboxwidget.h"
#include "controls/listboxstate.h"
#include "kernel/wincore.h"

#include <QKeyEvent>
#include <QMouseEvent>

ListBoxWidget::ListBoxWidget(HWND hwnd, ULONG style, QWidget* parent)
    : QListWidget(parent)
    , hwnd_(hwnd)
{
    // A click toggles an item in a multiple-selection list box; the cursor
    // moves without selecting.
    setSelectionMode((style & LS_MULTIPLESEL) ? MultiSelection : SingleSelection);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    // PM clips long item texts and has no horizontal scroll bar unless asked.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy((style & LS_HORZSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
}

void ListBoxWidget::notifyOwner(USHORT code)
{
    // The record goes before the widget does; a widget whose list box is
    // destroyed has nobody left to tell.
    WindowRecord* rec = pmcore::find(hwnd_);
    if (!rec || rec->widget.data() != this || !rec->owner)
        return;
    WinSendMsg(rec->owner, WM_CONTROL, MPFROM2SHORT(rec->id, code), MPFROMHWND(hwnd_));
}

void ListBoxWidget::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        notifyOwner(LN_ENTER);
        return;
    }
    QListWidget::keyPressEvent(e);
}

void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    QModelIndex index = indexAt(e->position().toPoint());
    if (e->button() != Qt::LeftButton || !index.isValid()) {
        QListWidget::mouseDoubleClickEvent(e);
        return;
    }
    // The first click of the pair has already toggled the item; the second
    // only makes sure the cursor is on it and tells the owner.
    e->accept();
    if (currentIndex() != index)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    notifyOwner(LN_ENTER);
}

void ListBoxWidget::focusInEvent(QFocusEvent* e)
{
    QListWidget::focusInEvent(e);
    notifyOwner(LN_SETFOCUS);
}

void ListBoxWidget::focusOutEvent(QFocusEvent* e)
{
    QListWidget::focusOutEvent(e);
    notifyOwner(LN_KILLFOCUS);
}

void ListBoxWidget::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListWidget::selectionChanged(selected, deselected);
    if (quiet_)
        return;     // the list box's own messages changed the state first
    if (ListBoxState* state = pmlistbox::stateOf(hwnd_)) {
        for (const QModelIndex& i : deselected.indexes())
            if (state->valid(i.row()))
                state->items[i.row()].selected = false;
        for (const QModelIndex& i : selected.indexes())
            if (state->valid(i.row()))
                state->items[i.row()].selected = true;
    }
    notifyOwner(LN_SELECT);
}

void ListBoxWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListWidget::currentChanged(current, previous);
    if (quiet_)
        return;
    if (ListBoxState* state = pmlistbox::stateOf(hwnd_); state && state->valid(current.row()))
        state->cursor = current.row();
}
