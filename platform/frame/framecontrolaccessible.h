// One control of a frame (a button of the min/max control, or any control
// the frame draws itself) for assistive tools: an accessible object of its
// own with no widget behind it, its role, name, place, state and press
// action read from the frame's records.
#pragma once

#include "frame/framecontrol.h"

#include <QAccessibleInterface>
#include <QPointer>

class FrameControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The object whose accessible object holds this one as a child.
    FrameControlAccessible(QObject* parentObject, HWND frame, pmframe::FrameControl control);

    HWND frame() const { return frame_; }
    pmframe::FrameControl control() const { return control_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QPointer<QObject> parentObject_;
    HWND frame_;
    pmframe::FrameControl control_;
};
