// The multi-line edit control (WC_MLE), a QPlainTextEdit (MleWidget).
//
// What it does with the requests it knows:
// - Styles at creation: MLS_VSCROLL / MLS_HSCROLL put that scroll bar on for
//   good, without them it is never shown; without MLS_BORDER there is no
//   frame; MLS_WORDWRAP starts with word wrap on; MLS_READONLY.
// - Text is exchanged as bytes (textcodec.h): UTF-8, and any byte sequence
//   at all comes back out as it went in. MLM_FORMAT: MLFIE_NOTRANS and
//   MLFIE_CFTEXT exchange LF line ends; MLFIE_WINFMT takes a CR LF pair as a
//   line end on import and writes CR LF on export (a lone CR stays a CR).
//   A byte the document cannot show as it is (a zero byte, a CR, invalid
//   UTF-8) shows as a box; typing or pasting the character behind that box
//   puts that character's own bytes in, never the byte it marks.
// - Insertion points are the document's cursor positions: a line end counts
//   one, a character outside the BMP (and so an escaped byte) two. Sizes
//   and counts are full ULONGs; texts have no limit of their own.
// - MLM_SETIMPORTEXPORT(buffer, size) names the transfer buffer.
//   MLM_IMPORT(PIPT, count) inserts count bytes of it (at most its size) at
//   the insertion point and moves the point behind them; the result is the
//   bytes imported. An import is not an edit: the changed flag stays, no
//   MLN_CHANGE is sent, it cannot be undone.
//   MLM_EXPORT(PIPT, PULONG count) copies the whole characters from the
//   insertion point that fit in count bytes (and in the buffer), moves the
//   point past them and sets *count to the bytes copied, which it returns.
//   MLM_QUERYFORMATTEXTLENGTH(ipt, length or -1) is what such an export of
//   that range gives. The exported bytes are kept until the text changes.
// - MLM_QUERYTEXTLENGTH: characters (positions). MLM_SETWRAP / MLM_QUERYWRAP:
//   word wrap at the control's width; the text is not touched by it.
// - The changed flag is set by every change of the text other than an import
//   (the user's editing, MLM_INSERT), each of which also sends
//   WM_CONTROL(id, MLN_CHANGE) to the owner. MLM_SETCHANGED returns the
//   previous value.
// - MLM_DISABLEREFRESH / MLM_ENABLEREFRESH nest; redrawing resumes with the
//   last enable. MLM_SETFORMATRECT is accepted: the text always fits the
//   control's current size.
// - MLM_SETSEL(anchor, cursor), MLM_QUERYSEL(MLFQS_*).
// - MLM_SEARCH(MLFSEARCH_*, MLE_SEARCHDATA*) finds the cchFind bytes of
//   pchFind starting at or after iptStart and ending at or before iptStop
//   (-1: the end); a match covers whole characters. An empty search text
//   matches nothing; without MLFSEARCH_CASESENSITIVE both sides compare by
//   their full Unicode case folding ("grüße" finds "GRÜSSE"), bytes that are
//   not UTF-8 as they are. A match sets iptStart and cchFound (positions)
//   and, with MLFSEARCH_SELECTMATCH, is selected and scrolled into view.
// - MLM_INSERT(text) replaces the selection, or inserts at the cursor.
// - WM_BEGINDRAG and WM_CONTEXTMENU that reach the control do nothing: the
//   control has no drag or menu of its own.
#include "kernel/input.h"
#include "controls/mlewidget.h"
#include "controls/controlclasses.h"
#include "kernel/wincore.h"

#include <QTextCursor>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct MleState : ControlState {
    char* transfer = nullptr;
    ULONG transferSize = 0;
    ULONG format = MLFIE_CFTEXT;
    bool changed = false;
    int refreshOff = 0;
};

struct Mle {
    WindowRecord* rec = nullptr;
    MleState* state = nullptr;
    MleWidget* widget = nullptr;

    explicit operator bool() const { return state && widget; }
};

Mle mleOf(HWND hwnd)
{
    Mle m;
    m.rec = pmcore::find(hwnd);
    if (!m.rec)
        return m;
    m.state = dynamic_cast<MleState*>(m.rec->control.get());
    m.widget = qobject_cast<MleWidget*>(m.rec->widget.data());
    return m;
}

MRESULT boolResult(bool b) { return MRFROMLONG(b ? TRUE : FALSE); }

int position(LONG ipt) { return static_cast<int>(std::max<LONG>(ipt, 0)); }

void noteEdit(HWND hwnd)
{
    Mle m = mleOf(hwnd);
    if (!m)
        return;
    m.state->changed = true;
    if (m.rec->owner)
        WinSendMsg(m.rec->owner, WM_CONTROL, MPFROM2SHORT(m.rec->id, MLN_CHANGE), MPFROMHWND(hwnd));
}

MRESULT setFormat(Mle& m, ULONG format)
{
    if (format != MLFIE_CFTEXT && format != MLFIE_NOTRANS && format != MLFIE_WINFMT)
        return boolResult(false);
    m.state->format = format;
    m.widget->setLineEnds(format == MLFIE_WINFMT ? textcodec::LineEnds::CrLf : textcodec::LineEnds::Lf);
    return boolResult(true);
}

MRESULT setImportExport(Mle& m, char* buffer, ULONG size)
{
    m.state->transfer = buffer;
    m.state->transferSize = buffer ? size : 0;
    return boolResult(buffer != nullptr);
}

MRESULT importText(Mle& m, PIPT ipt, ULONG count)
{
    if (!m.state->transfer)
        return MRFROMLONG(0);
    const ULONG n = std::min(count, m.state->transferSize);
    const int end = m.widget->importBytes(ipt ? position(*ipt) : 0, m.state->transfer, n);
    if (ipt)
        *ipt = end;
    return MRFROMLONG(n);
}

MRESULT exportText(Mle& m, PIPT ipt, PULONG count)
{
    if (!m.state->transfer || !count)
        return MRFROMLONG(0);
    int pos = ipt ? position(*ipt) : 0;
    const size_t n = m.widget->exportBytes(pos, m.state->transfer, std::min(*count, m.state->transferSize));
    if (ipt)
        *ipt = pos;
    *count = static_cast<ULONG>(n);
    return MRFROMLONG(n);
}

MRESULT queryFormatTextLength(Mle& m, LONG start, LONG length)
{
    const int from = position(start);
    const int to = length < 0 ? -1 : static_cast<int>(std::min<int64_t>(int64_t(from) + length, INT32_MAX));
    return MRFROMLONG(m.widget->exportLength(from, to));
}

MRESULT setChanged(Mle& m, bool changed)
{
    const bool previous = m.state->changed;
    m.state->changed = changed;
    return boolResult(previous);
}

MRESULT disableRefresh(Mle& m)
{
    if (m.state->refreshOff++ == 0)
        m.widget->setUpdatesEnabled(false);
    return boolResult(true);
}

MRESULT enableRefresh(Mle& m)
{
    if (m.state->refreshOff > 0 && --m.state->refreshOff == 0)
        m.widget->setUpdatesEnabled(true);
    return boolResult(true);
}

MRESULT querySelection(Mle& m, USHORT which)
{
    const QTextCursor c = m.widget->textCursor();
    switch (which) {
    case MLFQS_MINSEL:
        return MRFROMLONG(c.selectionStart());
    case MLFQS_MAXSEL:
        return MRFROMLONG(c.selectionEnd());
    case MLFQS_ANCHORSEL:
        return MRFROMLONG(c.anchor());
    case MLFQS_CURSORSEL:
        return MRFROMLONG(c.position());
    default:
        return MPFROM2SHORT(static_cast<USHORT>(c.selectionStart()), static_cast<USHORT>(c.selectionEnd()));
    }
}

MRESULT search(Mle& m, ULONG flags, MLE_SEARCHDATA* data)
{
    if (!data || !data->pchFind)
        return boolResult(false);
    const size_t n = data->cchFind > 0 ? static_cast<size_t>(data->cchFind) : 0;
    int length = 0;
    const int at = m.widget->find(data->pchFind, n, position(data->iptStart), data->iptStop,
                                  (flags & MLFSEARCH_CASESENSITIVE) != 0, length);
    if (at < 0)
        return boolResult(false);
    data->iptStart = at;
    data->cchFound = static_cast<USHORT>(length);
    if (flags & MLFSEARCH_SELECTMATCH) {
        m.widget->select(at, at + length);
        m.widget->ensureCursorVisible();
    }
    return boolResult(true);
}

MRESULT insert(Mle& m, const char* text)
{
    if (!text)
        return boolResult(false);
    m.widget->replaceSelection(text, std::strlen(text));
    m.state->changed = true;
    return boolResult(true);
}

MRESULT mleMessage(Mle& m, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case MLM_FORMAT:
        return setFormat(m, LONGFROMMP(mp1));
    case MLM_SETIMPORTEXPORT:
        return setImportExport(m, static_cast<char*>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2));
    case MLM_IMPORT:
        return importText(m, static_cast<PIPT>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2));
    case MLM_EXPORT:
        return exportText(m, static_cast<PIPT>(PVOIDFROMMP(mp1)), static_cast<PULONG>(PVOIDFROMMP(mp2)));
    case MLM_QUERYFORMATTEXTLENGTH:
        return queryFormatTextLength(m, static_cast<LONG>(LONGFROMMP(mp1)), static_cast<LONG>(LONGFROMMP(mp2)));
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(m.widget->textLength());
    case MLM_SETWRAP:
        m.widget->setWrap(LONGFROMMP(mp1) != 0);
        return boolResult(true);
    case MLM_QUERYWRAP:
        return boolResult(m.widget->wraps());
    case MLM_QUERYCHANGED:
        return boolResult(m.state->changed);
    case MLM_SETCHANGED:
        return setChanged(m, LONGFROMMP(mp1) != 0);
    case MLM_DISABLEREFRESH:
        return disableRefresh(m);
    case MLM_ENABLEREFRESH:
        return enableRefresh(m);
    case MLM_SETFORMATRECT:
        return boolResult(true);
    case MLM_SETSEL:
        m.widget->select(position(static_cast<LONG>(LONGFROMMP(mp1))), position(static_cast<LONG>(LONGFROMMP(mp2))));
        return boolResult(true);
    case MLM_QUERYSEL:
        return querySelection(m, SHORT1FROMMP(mp1));
    case MLM_SEARCH:
        return search(m, LONGFROMMP(mp1), static_cast<MLE_SEARCHDATA*>(PVOIDFROMMP(mp2)));
    case MLM_INSERT:
        return insert(m, static_cast<const char*>(PVOIDFROMMP(mp1)));
    default:
        return nullptr;
    }
}

bool isMleMessage(ULONG msg)
{
    switch (msg) {
    case MLM_FORMAT:
    case MLM_SETIMPORTEXPORT:
    case MLM_IMPORT:
    case MLM_EXPORT:
    case MLM_QUERYFORMATTEXTLENGTH:
    case MLM_QUERYTEXTLENGTH:
    case MLM_SETWRAP:
    case MLM_QUERYWRAP:
    case MLM_QUERYCHANGED:
    case MLM_SETCHANGED:
    case MLM_DISABLEREFRESH:
    case MLM_ENABLEREFRESH:
    case MLM_SETFORMATRECT:
    case MLM_SETSEL:
    case MLM_QUERYSEL:
    case MLM_SEARCH:
    case MLM_INSERT:
        return true;
    default:
        return false;
    }
}

MRESULT mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        if (WindowRecord* rec = pmcore::find(hwnd))
            rec->control = std::make_unique<MleState>();
        return nullptr;
    case WM_BEGINDRAG:
        return nullptr;
    case WM_CONTEXTMENU:
        return boolResult(true);
    default:
        break;
    }
    if (isMleMessage(msg)) {
        Mle m = mleOf(hwnd);
        return m ? mleMessage(m, msg, mp1, mp2) : nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

QWidget* makeMleWidget(WindowRecord& rec, QWidget* parent)
{
    auto* w = new MleWidget(rec.style, parent);
    const HWND hwnd = rec.hwnd;
    QObject::connect(w, &MleWidget::edited, w, [hwnd] { noteEdit(hwnd); });
    pminput::install(w);
    return w;
}

}  // namespace

namespace pmclasses {

void registerMle() { pmcore::registerSystemClass(WC_MLE, mleProc, 0, makeMleWidget); }

}  // namespace pmclasses
