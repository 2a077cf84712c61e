// A message box as a dialog of the platform's own: a frame with the title
// bar, system menu and dialog border that every dialog has (no manager's
// decorations), the icon, the text and a row of push buttons; application
// modal, transient for its owner and typed a dialog.
#pragma once

#include "pmwin.h"

#include <QObject>
#include <QString>

#include <vector>

class QPushButton;
class QWidget;

class MessageBoxWindow : public QObject {
public:
    enum class Icon { none, information, warning, error, query };
    struct Button {
        QString text;       // "&" marks the mnemonic
        ULONG id;
    };

    // escapeId: the answer of Escape, the system menu's Close and any
    // answer no button has.
    MessageBoxWindow(HWND owner, const QString& caption, const QString& text, Icon icon,
                     const std::vector<Button>& buttons, ULONG escapeId);
    ~MessageBoxWindow() override;

    // Shows the box and runs a message loop until it is answered; the
    // activation then goes back to the window that had it.
    ULONG run();
    // Ends the box as the button of id would (escapeId when none has it).
    void answer(ULONG id);
    QWidget* window() const;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    static MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    void buildContent(const QString& text, Icon icon);
    void placeOnOwner();
    // From the button that has the keys to the next or previous one.
    void moveFocus(QObject* from, bool forward);

    HWND owner_;
    HWND frame_ = 0;
    PFNWP previousProc_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<std::pair<QPushButton*, ULONG>> buttons_;
    ULONG escapeId_;
    bool answered_ = false;
    ULONG result_ = 0;
    HWND activeAtAnswer_ = 0;
};
