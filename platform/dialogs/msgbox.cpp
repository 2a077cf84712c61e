// Message boxes: an application-modal Qt message box.
#include "automation/automationstate.h"
#include "kernel/wincore.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

struct ButtonDef {
    const char* text;
    ULONG id;
    QMessageBox::ButtonRole role;
};

std::vector<ButtonDef> buttonsFor(ULONG style)
{
    switch (style & 0x000F) {
    case MB_OKCANCEL:
        return {{"OK", MBID_OK, QMessageBox::AcceptRole}, {"Cancel", MBID_CANCEL, QMessageBox::RejectRole}};
    case MB_RETRYCANCEL:
        return {{"Retry", MBID_RETRY, QMessageBox::AcceptRole}, {"Cancel", MBID_CANCEL, QMessageBox::RejectRole}};
    case MB_ABORTRETRYIGNORE:
        return {{"Abort", MBID_ABORT, QMessageBox::RejectRole},
                {"Retry", MBID_RETRY, QMessageBox::AcceptRole},
                {"Ignore", MBID_IGNORE, QMessageBox::DestructiveRole}};
    case MB_YESNO:
        return {{"Yes", MBID_YES, QMessageBox::YesRole}, {"No", MBID_NO, QMessageBox::NoRole}};
    case MB_YESNOCANCEL:
        return {{"Yes", MBID_YES, QMessageBox::YesRole},
                {"No", MBID_NO, QMessageBox::NoRole},
                {"Cancel", MBID_CANCEL, QMessageBox::RejectRole}};
    default:
        return {{"OK", MBID_OK, QMessageBox::AcceptRole}};
    }
}

QMessageBox::Icon iconFor(ULONG style)
{
    switch (style & 0x00F0) {
    case MB_ERROR:
        return QMessageBox::Critical;
    case MB_WARNING:
        return QMessageBox::Warning;
    case MB_INFORMATION:
        return QMessageBox::Information;
    case MB_QUERY:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

}  // namespace


static ULONG pmShowMessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style,
                       const std::vector<std::pair<std::string, ULONG>>& custom)
{
    if (pmcore::messageBoxesSuppressed())
        return MBID_ERROR;
    std::vector<ButtonDef> defs = buttonsFor(style);
    if (!custom.empty()) {
        defs.clear();
        for (auto& [t, id] : custom)
            defs.push_back({t.c_str(), id, defs.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole});
    }

    QWidget* ownerWidget = nullptr;
    if (WindowRecord* rec = pmcore::find(owner); rec && !pmcore::isDesktopLike(owner) && rec->widget)
        ownerWidget = rec->widget->window();

    QMessageBox box(ownerWidget);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    box.setText(QString::fromUtf8(text ? text : ""));
    box.setIcon(iconFor(style));
    std::vector<std::pair<QAbstractButton*, ULONG>> buttons;
    for (const ButtonDef& d : defs)
        buttons.emplace_back(box.addButton(QString::fromUtf8(d.text), d.role), d.id);
    if (!buttons.empty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));

    pmauto::MessageBoxSeen seen{owner, caption ? caption : "", text ? text : "", style, {}};
    for (const ButtonDef& d : defs)
        seen.buttons.push_back(QString::fromUtf8(d.text).replace("&&", "\x01").remove('&').replace('\x01', '&').toStdString());
    pmauto::state().boxes.push_back(seen);

    if (auto answer = pmauto::state().messageBoxAnswer) {
        QTimer::singleShot(0, &box, [&box, &buttons, answer, seen] {
            ULONG id = answer(seen);
            for (auto& [b, bid] : buttons)
                if (bid == id) {
                    b->click();
                    return;
                }
            box.reject();
        });
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [b, id] : buttons)
        if (b == clicked)
            return id;
    // Closed without a button: the escape answer, or the only button.
    return buttons.size() == 1 ? buttons.front().second : MBID_CANCEL;
}

ULONG WinMessageBox(HWND, HWND owner, PCSZ text, PCSZ caption, USHORT, ULONG style)
{
    return pmShowMessageBox(owner, text, caption, style, {});
}

ULONG WinMessageBox2(HWND, HWND owner, PCSZ text, PCSZ caption, ULONG, MB2INFO* info)
{
    if (!info || info->cButtons == 0 || info->cButtons > 8)
        return MBID_ERROR;
    std::vector<std::pair<std::string, ULONG>> buttons;
    for (ULONG i = 0; i < info->cButtons; ++i) {
        std::string label;
        for (const char* c = info->mb2d[i].achText; *c && c < info->mb2d[i].achText + sizeof(info->mb2d[i].achText); ++c)
            label += *c == '~' ? "&" : *c == '&' ? "&&" : std::string(1, *c);
        buttons.emplace_back(label, info->mb2d[i].idButton);
    }
    return pmShowMessageBox(owner, text, caption, info->flStyle, buttons);
}
