// The min/max control for assistive tools: one widget that draws two
// buttons, so its accessible object holds a child object for each.
#pragma once

#include "pmwin.h"

#include <QAccessibleWidget>
#include <QList>

class MinMaxButtons;

class MinMaxAccessible : public QAccessibleWidget {
public:
    explicit MinMaxAccessible(MinMaxButtons* w);
    ~MinMaxAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    // The buttons' objects, made once the frame is known, kept by id.
    void makeChildren() const;

    HWND control_;
    mutable QList<QAccessible::Id> children_;
};
