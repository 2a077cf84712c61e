// Message boxes: an application-modal box of the platform's own
// (MessageBoxWindow), seen and answered through the automation seam.
#include "automation/automationstate.h"
#include "dialogs/messageboxwindow.h"
#include "kernel/wincore.h"

#include <QPointer>
#include <QTimer>

namespace {

struct ButtonDef {
    const char* text;
    ULONG id;
};

// The low four bits of style choose the set, in the order the buttons are passed to the box. A
// value with no case gets a lone OK, which showMessageBox then also takes as the escape answer.
std::vector<ButtonDef> buttonsFor(ULONG style)
{
    switch (style & 0x000F) {
    case MB_OKCANCEL:
        return {{"OK", MBID_OK}, {"Cancel", MBID_CANCEL}};
    case MB_RETRYCANCEL:
        return {{"Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"Abort", MBID_ABORT}, {"Retry", MBID_RETRY}, {"Ignore", MBID_IGNORE}};
    case MB_YESNO:
        return {{"Yes", MBID_YES}, {"No", MBID_NO}};
    case MB_YESNOCANCEL:
        return {{"Yes", MBID_YES}, {"No", MBID_NO}, {"Cancel", MBID_CANCEL}};
    default:
        return {{"OK", MBID_OK}};
    }
}

// Looks only at bits 4 to 7, so the icon is independent of the button set in the low bits; a value
// with no case shows no icon.
MessageBoxWindow::Icon iconFor(ULONG style)
{
    switch (style & 0x00F0) {
    case MB_ERROR:
        return MessageBoxWindow::Icon::error;
    case MB_WARNING:
        return MessageBoxWindow::Icon::warning;
    case MB_INFORMATION:
        return MessageBoxWindow::Icon::information;
    case MB_QUERY:
        return MessageBoxWindow::Icon::query;
    default:
        return MessageBoxWindow::Icon::none;
    }
}

// A button's text as the user reads it: without the mnemonic's marks.
std::string shownText(const QString& text)
{
    // The order matters: a doubled mark is parked as \x01 first, or remove() would take it along
    // with the single ones. "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01 Quit", then
    // "Save & Quit". It works on a copy because replace() and remove() change the string in place.
    return QString(text).replace("&&", "\x01").remove('&').replace('\x01', '&').toStdString();
}

ULONG showMessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style,
                     const std::vector<std::pair<std::string, ULONG>>& custom)
{
    // While boxes are suppressed the caller gets MBID_ERROR at once, and nothing is recorded in
    // the automation state.
    if (pmcore::messageBoxesSuppressed())
        return MBID_ERROR;
    std::vector<MessageBoxWindow::Button> buttons;
    // Custom buttons replace the style's set entirely; style then still chooses the icon.
    if (custom.empty())
        for (const ButtonDef& d : buttonsFor(style))
            buttons.push_back({QString::fromUtf8(d.text), d.id});
    for (auto& [t, id] : custom)
        buttons.push_back({QString::fromUtf8(t.c_str()), id});
    // Closed without a button: the only button, or the cancel answer.
    ULONG escapeId = buttons.size() == 1 ? buttons.front().id : MBID_CANCEL;

    MessageBoxWindow box(owner, QString::fromUtf8(caption ? caption : ""), QString::fromUtf8(text ? text : ""),
                         iconFor(style), buttons, escapeId);
    if (!box.window())
        return MBID_ERROR;

    pmauto::MessageBoxSeen seen{owner, caption ? caption : "", text ? text : "", style, {}};
    for (const auto& b : buttons)
        seen.buttons.push_back(shownText(b.text));
    // Recorded before run(), which does not return until the box is answered, so the box can be
    // seen while it is still up.
    pmauto::state().boxes.push_back(seen);

    if (auto answer = pmauto::state().messageBoxAnswer) {
        QPointer<QWidget> guard(box.window());
        // Queued before run() because run() blocks: the zero timer fires inside the message loop
        // it starts. The lambda holds box by reference, which lives in this stack frame, but keeps
        // its own copies of answer and seen.
        QTimer::singleShot(0, box.window(), [&box, guard, answer, seen] {
            if (guard)
                box.answer(answer(seen));
        });
    }
    return box.run();
}

}  // namespace

ULONG WinMessageBox(HWND, HWND owner, PCSZ text, PCSZ caption, USHORT, ULONG style)
{
    return showMessageBox(owner, text, caption, style, {});
}

ULONG WinMessageBox2(HWND, HWND owner, PCSZ text, PCSZ caption, ULONG, MB2INFO* info)
{
    // A count of zero must stop here: an empty list would make showMessageBox fall back to the
    // style's buttons.
    if (!info || info->cButtons == 0 || info->cButtons > 8)
        return MBID_ERROR;
    std::vector<std::pair<std::string, ULONG>> buttons;
    for (ULONG i = 0; i < info->cButtons; ++i) {
        // Changes the "~" mnemonic mark to Qt's "&" and doubles a literal "&" so that it is not
        // taken for one: "~Save & exit" becomes "&Save && exit", which shownText turns into "Save
        // & exit".
        std::string label;
        for (const char* c = info->mb2d[i].achText; *c && c < info->mb2d[i].achText + sizeof(info->mb2d[i].achText); ++c)
            label += *c == '~' ? "&" : *c == '&' ? "&&" : std::string(1, *c);
        buttons.emplace_back(label, info->mb2d[i].idButton);
    }
    return showMessageBox(owner, text, caption, info->flStyle, buttons);
}
