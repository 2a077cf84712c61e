// The static control (WC_STATIC): a text, a group box or an icon. It takes
// no input and no focus.
#include "controls/mnemonic.h"
#include "frame/icon.h"
#include "controls/controlclasses.h"
#include "kernel/wincore.h"

#include <QGroupBox>
#include <QLabel>

#include <cstdlib>

namespace {

struct StaticState : ControlState {
    void textSet(WindowRecord& rec) override;
};

// The type is a number held in the masked bits, not a set of flags, so it is compared as a whole.
ULONG typeOf(const WindowRecord& rec) { return rec.style & SS_TYPEMASK; }

Qt::Alignment alignmentFor(ULONG style)
{
    // Centre wins when both centre and right are set; with neither flag the text goes left, and
    // likewise to the top on the next line.
    Qt::Alignment a = (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    a |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    return a;
}

// "#n" names icon resource n.
ULONG iconIdOf(const std::string& text)
{
    // 0 stands for no icon number: "#12" gives 12, while "12", "#" and "#abc" all give 0.
    if (text.size() < 2 || text[0] != '#')
        return 0;
    return static_cast<ULONG>(std::strtoul(text.c_str() + 1, nullptr, 10));
}

void show(WindowRecord& rec)
{
    // The widget's class decides what is updated; a null widget fails both casts and nothing
    // happens.
    if (auto* box = qobject_cast<QGroupBox*>(rec.widget.data())) {
        box->setTitle(pmmnemonic::plain(rec.text));
    } else if (auto* label = qobject_cast<QLabel*>(rec.widget.data())) {
        if (typeOf(rec) == SS_ICON)
            label->setPixmap(pmicon::pixmap(iconIdOf(rec.text)));
        else
            label->setText(pmmnemonic::plain(rec.text));
    }
}

MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE) {
        if (WindowRecord* rec = pmcore::find(hwnd))
            rec->control = std::make_unique<StaticState>();
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

QWidget* makeStatic(WindowRecord& rec, QWidget* parent)
{
    QWidget* w;
    if (typeOf(rec) == SS_GROUPBOX) {
        w = new QGroupBox(parent);
    } else {
        auto* label = new QLabel(parent);
        // Without this QLabel guesses the format, and a text such as "<b>x</b>" would be shown as
        // markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(typeOf(rec) == SS_ICON ? Qt::AlignCenter : alignmentFor(rec.style));
        label->setWordWrap((rec.style & DT_WORDBREAK) != 0);
        w = label;
    }
    w->setFocusPolicy(Qt::NoFocus);
    // Drawn as a whole, before its text is set in show().
    rec.widget = w;
    // show() reaches the widget through rec.widget, so it must run after that assignment.
    show(rec);
    return w;
}

// A later change of text takes the same path as the first one, so an icon control loads the newly
// named icon.
void StaticState::textSet(WindowRecord& rec) { show(rec); }

}  // namespace

namespace pmclasses {

void registerStatic() { pmcore::registerSystemClass(WC_STATIC, staticProc, 0, makeStatic); }

}  // namespace pmclasses
