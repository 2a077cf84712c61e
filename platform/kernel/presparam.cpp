// Presentation parameters: kept in the window's record exactly as given and
// mirrored to the widget's palette and font.
#include "kernel/fontname.h"
#include "kernel/wincore.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <cstring>

namespace {

QColor rgb(const std::vector<uint8_t>& v)
{
    ULONG c = 0;
    std::memcpy(&c, v.data(), std::min<size_t>(4, v.size()));
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

void apply(WindowRecord& rec, bool colours, bool font);

// Colours given to a hidden widget reach its palette when it is shown, in
// one change: a note sets its background and then its text colour as it is
// built, and each change of a palette goes through every child.
class PendingColours : public QObject {
public:
    static void wait(QWidget* w)
    {
        // Installed again, a filter is still there once.
        static auto* pending = new PendingColours;
        w->installEventFilter(pending);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show)
            return false;
        auto* w = static_cast<QWidget*>(o);
        w->removeEventFilter(this);
        WindowRecord* rec = pmcore::find(pmcore::hwndOfWidget(w));
        if (rec && rec->widget == w)
            apply(*rec, true, false);
        return false;
    }
};

// Mirrors the colours and, when asked, the font: each change of a palette or
// a font goes through every child of the widget.
void apply(WindowRecord& rec, bool colours, bool font)
{
    QWidget* w = rec.widget.data();
    if (!w)
        return;
    if (colours && !w->isVisible()) {
        PendingColours::wait(w);
        colours = false;
    }
    if (colours) {
        QPalette pal = w->palette();
        if (auto it = rec.presParams.find(PP_BACKGROUNDCOLOR); it != rec.presParams.end()) {
            QColor c = rgb(it->second);
            pal.setColor(QPalette::Base, c);
            pal.setColor(QPalette::Window, c);
            w->setAutoFillBackground(true);
        }
        if (auto it = rec.presParams.find(PP_FOREGROUNDCOLOR); it != rec.presParams.end()) {
            QColor c = rgb(it->second);
            pal.setColor(QPalette::Text, c);
            pal.setColor(QPalette::WindowText, c);
        }
        w->setPalette(pal);
    }
    if (auto it = rec.presParams.find(PP_FONTNAMESIZE); font && it != rec.presParams.end()) {
        const char* name = reinterpret_cast<const char*>(it->second.data());
        if (*name)
            w->setFont(pmfont::fromNameSize(name));
        else
            w->setFont(QFont());
    }
}

}  // namespace

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID value)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || !value)
        return FALSE;
    const auto* bytes = static_cast<const uint8_t*>(value);
    std::vector<uint8_t> v;
    if (id == PP_FONTNAMESIZE) {
        // A text: kept up to its terminator, which is stored with it.
        size_t n = strnlen(reinterpret_cast<const char*>(bytes), cbParam);
        v.assign(bytes, bytes + n);
        v.push_back(0);
    } else {
        v.assign(bytes, bytes + cbParam);
    }
    // The widget already shows a value set again unchanged (a note sets its
    // colours and font twice as it is built); the owner still hears of it.
    auto old = rec->presParams.find(id);
    const bool same = old != rec->presParams.end() && old->second == v;
    rec->presParams[id] = std::move(v);
    if (!same)
        apply(*rec, id == PP_BACKGROUNDCOLOR || id == PP_FOREGROUNDCOLOR, id == PP_FONTNAMESIZE);
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
    return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID buffer, ULONG fs)
{
    for (WindowRecord* rec = pmcore::find(hwnd); rec && !pmcore::isDesktopLike(rec->hwnd);
         rec = (fs & QPF_INHERIT) ? pmcore::find(rec->parent) : nullptr) {
        for (ULONG id : {id1, id2}) {
            if (!id)
                continue;
            auto it = rec->presParams.find(id);
            if (it == rec->presParams.end())
                continue;
            if (pulId)
                *pulId = id;
            const auto& v = it->second;
            if (!buffer || cbBuf == 0)
                return 0;
            size_t n = std::min<size_t>(v.size(), cbBuf);
            std::memcpy(buffer, v.data(), n);
            if (id == PP_FONTNAMESIZE && n == cbBuf)
                static_cast<char*>(buffer)[n - 1] = 0;   // a cut text still ends
            return static_cast<ULONG>(n);
        }
    }
    return 0;
}

namespace pmcore {

void applyPresParams(WindowRecord& rec)
{
    if (rec.presParams.empty())
        return;
    const bool colours = rec.presParams.count(PP_BACKGROUNDCOLOR) || rec.presParams.count(PP_FOREGROUNDCOLOR);
    apply(rec, colours, true);
}

}  // namespace pmcore

BOOL WinRemovePresParam(HWND hwnd, ULONG id)
{
    WindowRecord* rec = pmcore::find(hwnd);
    if (!rec || !rec->presParams.erase(id))
        return FALSE;
    if (QWidget* w = rec->widget.data()) {
        w->setPalette(QPalette());
        w->setFont(QFont());
    }
    apply(*rec, true, true);
    return TRUE;
}
