// The Qt mirror of the multi-line edit control.
#include "controls/mlewidget.h"
#include "controls/systemcolours.h"
#include "controls/textsearch.h"
#include "pmwin.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEngine>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

MleWidget::MleWidget(ULONG style, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setHorizontalScrollBarPolicy((style & MLS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((style & MLS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFrameShape((style & MLS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    wrapWanted_ = style & MLS_WORDWRAP;
    applyWrap();
    setReadOnly(style & MLS_READONLY);
    setTabChangesFocus(false);
    setFocusPolicy(Qt::StrongFocus);
    pinScrollBars();
    // The editor lays the caret out but draws none; paintEvent draws it.
    caretWidth_ = cursorWidth();
    setCursorWidth(0);
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        cache_.valid = false;
        ++edits_;
        // Before the document lays the change out.
        checkLongWords(from, added);
        if (!importing_ && (removed || added))
            emit edited();
    });
}

// The scroll bars keep the system's colours whatever the control is given.
void MleWidget::pinScrollBars()
{
    pmcontrols::pinToSystemColours(verticalScrollBar());
    pmcontrols::pinToSystemColours(horizontalScrollBar());
}

bool MleWidget::event(QEvent* e)
{
    const bool done = QPlainTextEdit::event(e);
    // A new application palette reaches the control as a change of its own.
    if (e->type() == QEvent::PaletteChange && pmcontrols::systemColoursChanged(verticalScrollBar()))
        pinScrollBars();
    return done;
}

namespace {

// A block longer than this keeps its shaped glyphs between layout and
// drawing: shaping it again for every paint (a blink, a key) costs more
// than the memory, which its layout takes for a moment anyway.
constexpr int kKeptLayout = 1024;

// Qt looks for a word's end before it breaks a word that does not fit, on
// every line again, so a word of n characters takes n * n / width to lay
// out. Words this long are broken anywhere instead.
constexpr int kLongWord = 4096;

bool breaksWord(QChar c) { return c.isSpace() || (c.unicode() >= 0x2E80 && c.unicode() < 0xD800); }

bool holdsLongWord(const QString& text)
{
    int run = 0;
    for (QChar c : text) {
        run = breaksWord(c) ? 0 : run + 1;
        if (run > kLongWord)
            return true;
    }
    return false;
}

}  // namespace

void MleWidget::checkLongWords(int from, int added)
{
    // Each block keeps whether it holds a long word in its user state.
    bool any = false;
    const QTextBlock last = document()->findBlock(from + added);
    for (QTextBlock b = document()->findBlock(from); b.isValid(); b = b.next()) {
        // A block no longer than a long word cannot hold one.
        const bool longWord = b.length() - 1 > kLongWord && holdsLongWord(b.text());
        if (b.length() > kKeptLayout)
            b.layout()->setCacheEnabled(true);
        b.setUserState(longWord ? 1 : 0);
        any = any || longWord;
        if (b == last)
            break;
    }
    if (!any && wordWrapMode() == QTextOption::WrapAnywhere)
        for (QTextBlock b = document()->begin(); b.isValid() && !any; b = b.next())
            any = b.userState() == 1;
    const QTextOption::WrapMode mode = any ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

MleWidget::BlinkKey MleWidget::blinkKey() const
{
    const QTextCursor c = textCursor();
    // Focus changes only how a selection looks.
    return {c.position(), c.anchor(), edits_, horizontalScrollBar()->value(), verticalScrollBar()->value(),
            viewport()->size(), c.hasSelection() && hasFocus() && isActiveWindow()};
}

// Where a blink of the caret changes pixels, in the viewport, when the
// caret's line is long enough for a copy of them to pay; else empty.
QRect MleWidget::blinkRect() const
{
    const QTextCursor c = textCursor();
    const QTextBlock b = c.block();
    const QTextLayout* layout = b.layout();
    // The block cursor of overwrite mode and text being composed are the
    // editor's own drawing.
    if (overwriteMode() || !layout || !layout->preeditAreaText().isEmpty())
        return {};
    const QTextLine line = layout->lineForTextPosition(c.positionInBlock());
    if (!line.isValid() || line.textLength() <= kKeptLayout)
        return {};
    // The editor repaints a little more than the caret's own width.
    return cursorRect(c).adjusted(-6, -2, 7 + caretWidth_, 2).intersected(viewport()->rect());
}

// The caret as the editor would draw it, while its blink shows it.
void MleWidget::drawCaret(QPainter& p, const QRect& clip)
{
    const QAbstractTextDocumentLayout::PaintContext ctx = getPaintContext();
    const bool editable = !isReadOnly();
    if (ctx.cursorPosition == -1 || !(editable || (textInteractionFlags() & Qt::TextSelectableByKeyboard)))
        return;
    const QTextBlock b = ctx.cursorPosition < -1 ? textCursor().block() : document()->findBlock(ctx.cursorPosition);
    if (!b.isValid() || !b.isVisible())
        return;
    const QTextLayout* layout = b.layout();
    int at = ctx.cursorPosition - b.position();
    if (ctx.cursorPosition < -1) {
        // Inside text being composed.
        if (!editable || layout->preeditAreaText().isEmpty())
            return;
        at = layout->preeditAreaPosition() - (ctx.cursorPosition + 2);
    } else if (overwriteMode() && at < b.length() - 1) {
        return;   // the editor shows it as the character's block
    }
    const QRectF r = blockBoundingGeometry(b).translated(contentOffset());
    if (r.top() > clip.bottom() || r.bottom() < clip.top())
        return;
    p.setClipRect(clip);
    layout->drawCursor(&p, r.topLeft(), at, caretWidth_);
}

void MleWidget::paintEvent(QPaintEvent* e)
{
    const QRect blink = blinkRect();
    const BlinkKey key = blinkKey();
    if (!blink.isEmpty() && blink.contains(e->region().boundingRect()) && !blinkPixels_.isNull()
        && blinkPixelsRect_ == blink && blinkPixelsKey_ == key) {
        QPainter p(viewport());
        p.drawPixmap(blink.topLeft(), blinkPixels_);
        drawCaret(p, e->rect());
        return;
    }
    QPlainTextEdit::paintEvent(e);
    QPainter p(viewport());
    blinkPixels_ = blink.isEmpty() ? QPixmap() : pixelsShown(p, blink);
    blinkPixelsRect_ = blink;
    blinkPixelsKey_ = key;
    drawCaret(p, e->rect());
}

// The viewport's pixels in r as the editor's paint left them on p's device
// (the window's backing store, or an image the viewport is rendered into);
// null where the device is not an image in memory.
QPixmap MleWidget::pixelsShown(QPainter& p, const QRect& r)
{
    QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    const QImage& image = *static_cast<const QImage*>(device);
    const QRect at = p.deviceTransform().mapRect(QRectF(r)).toAlignedRect();
    if (!image.rect().contains(at))
        return {};
    QPixmap pixels = QPixmap::fromImage(image.copy(at));
    pixels.setDevicePixelRatio(image.devicePixelRatio());
    return pixels;
}

void MleWidget::setLineEnds(textcodec::LineEnds ends)
{
    if (ends_ != ends)
        cache_.valid = false;
    ends_ = ends;
}

void MleWidget::setWrap(bool on)
{
    wrapWanted_ = on;
    // An empty control lays nothing out: the wrap can take effect at once.
    // Told from the bytes where they are known: a save asks every note.
    if (cache_.valid ? cache_.bytes.empty() : document()->isEmpty())
        applyWrap();
    if (wrapPending_ || lineWrapMode() == (on ? WidgetWidth : NoWrap))
        return;
    wrapPending_ = true;
    // One posted call for all controls whose wrap waits, not one each: a
    // save switches the wrap of every note off and on again.
    // Never destroyed: the save at an unexpected exit runs after static
    // objects made later than its registration are gone.
    static auto* waiting = new std::vector<QPointer<MleWidget>>;
    waiting->push_back(this);
    if (waiting->size() == 1)
        QTimer::singleShot(0, [] {
            std::vector<QPointer<MleWidget>> now;
            now.swap(*waiting);
            for (const QPointer<MleWidget>& w : now)
                if (w) {
                    w->wrapPending_ = false;
                    w->applyWrap();
                }
        });
}

void MleWidget::applyWrap()
{
    LineWrapMode mode = wrapWanted_ ? WidgetWidth : NoWrap;
    if (lineWrapMode() != mode)
        setLineWrapMode(mode);
}

bool MleWidget::wraps() const { return wrapWanted_; }

int MleWidget::textLength() const { return document()->characterCount() - 1; }

const char* MleWidget::lineEnd() const { return ends_ == textcodec::LineEnds::CrLf ? "\r\n" : "\n"; }

int MleWidget::importBytes(int pos, const char* bytes, size_t n)
{
    pos = boundary(pos);
    const QString text = textcodec::decode(bytes, n, ends_);
    // The text is laid out once, with the wrap it is shown with.
    applyWrap();
    if (document()->isEmpty()) {
        // Into an empty control as one new text, which leaves no step to
        // undo and the cursor at the start: one layout, of what is seen.
        // The editor's own setPlainText keeps its cursor at the start
        // throughout; inserting into the document would push the cursor to
        // the end, and putting it back lays out every line in between.
        // While the text goes in, the layout's reports of each step (the
        // size of the first line laid out, then of the whole) would fit
        // the scroll bar to the last page each time; the whole text is
        // reported once, after.
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        const bool blocked = layout->blockSignals(true);
        importing_ = true;
        setPlainText(text);
        importing_ = false;
        layout->blockSignals(blocked);
        if (!blocked) {
            emit layout->documentSizeChanged(layout->documentSize());
            viewport()->update();
        }
        keepImportedBytes(bytes, n);
        return textLength();
    }
    const QTextCursor view = textCursor();
    const int anchor = view.anchor(), position = view.position();

    // Turning undo off clears the history: what the program puts in is the
    // starting point, not something the user can take back.
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    importing_ = true;
    QTextCursor at(document());
    at.setPosition(pos);
    at.insertText(text);
    importing_ = false;
    document()->setUndoRedoEnabled(undo);

    const int added = at.position() - pos;
    auto moved = [&](int p) { return p > pos ? p + added : p; };
    QTextCursor kept(document());
    kept.setPosition(moved(anchor));
    kept.setPosition(moved(position), QTextCursor::KeepAnchor);
    setTextCursor(kept);
    return at.position();
}

void MleWidget::keepImportedBytes(const char* bytes, size_t n)
{
    // The codec gives back exactly the bytes it was given, and only their LF
    // bytes start blocks: until the text changes, they are its export.
    if (ends_ != textcodec::LineEnds::Lf)
        return;
    cache_.bytes.assign(bytes, n);
    cache_.blockStarts.clear();
    cache_.startsFound = false;
    cache_.valid = true;
}

const std::vector<size_t>& MleWidget::blockStarts()
{
    exported();
    ExportCache& c = cache_;
    if (!c.startsFound) {
        const char* bytes = c.bytes.data();
        const size_t n = c.bytes.size();
        c.blockStarts.assign(1, 0);
        for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, '\n', bytes + n - p))); ++p)
            c.blockStarts.push_back(static_cast<size_t>(p - bytes) + 1);
        c.startsFound = true;
    }
    return c.blockStarts;
}

const MleWidget::ExportCache& MleWidget::exported()
{
    if (cache_.valid)
        return cache_;
    cache_.bytes.clear();
    cache_.blockStarts.clear();
    // One copy of the whole text, encoded in one pass that notes where
    // each block's bytes begin.
    const QString all = document()->toRawText();
    cache_.bytes.reserve(static_cast<size_t>(all.size()));
    textcodec::encodeParagraphs(all, cache_.bytes, cache_.blockStarts, ends_);
    cache_.startsFound = true;
    cache_.valid = true;
    return cache_;
}

int MleWidget::boundary(int pos) const
{
    pos = std::clamp(pos, 0, textLength());
    if (pos == 0 || pos == textLength())
        return pos;
    const QTextBlock b = document()->findBlock(pos);
    const QString t = b.text();
    const int k = pos - b.position();
    if (k > 0 && k < t.size() && t[k].isLowSurrogate() && t[k - 1].isHighSurrogate())
        ++pos;
    return pos;
}

size_t MleWidget::byteOffset(int pos)
{
    const ExportCache& c = exported();
    if (pos <= 0)
        return 0;
    if (pos >= textLength())
        return c.bytes.size();
    const QTextBlock b = document()->findBlock(pos);
    return blockStarts()[size_t(b.blockNumber())] + textcodec::encodedLength(QStringView(b.text()).left(pos - b.position()), ends_);
}

size_t MleWidget::exportShort(int start, int& pos, char* out, size_t max)
{
    // The same whole characters as below, encoded as they are copied.
    std::string bytes;
    int end = start;
    QTextBlock b = document()->findBlock(start);
    qsizetype k = start - b.position();
    for (bool full = false; b.isValid() && !full;) {
        const QString t = b.text();
        for (qsizetype step = 1; k < t.size(); k += step) {
            const size_t s = textcodec::encodedSize(t, k, step, ends_);
            if (bytes.size() + s > max) {
                full = true;
                break;
            }
            textcodec::encode(QStringView(t).mid(k, step), bytes, ends_);
            end += static_cast<int>(step);
        }
        b = b.next();
        if (full || !b.isValid() || bytes.size() + textcodec::lineEndSize(ends_) > max)
            break;
        bytes += lineEnd();
        end += 1;
        k = 0;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    pos = end;
    return bytes.size();
}

size_t MleWidget::exportBytes(int& pos, char* out, size_t max)
{
    const int start = boundary(pos);
    // A first line of a text not exported yet needs none of the rest.
    if (!cache_.valid && max <= 256)
        return exportShort(start, pos, out, max);
    const size_t from = byteOffset(start);
    const ExportCache& c = exported();
    size_t n = 0;
    int end = start;
    if (c.bytes.size() - from <= max) {
        n = c.bytes.size() - from;
        end = textLength();
    } else {
        // Only whole characters, so that the next export goes on from a
        // character and a cut text holds no broken sequence.
        QTextBlock b = document()->findBlock(start);
        qsizetype k = start - b.position();
        bool full = false;
        while (b.isValid() && !full) {
            const QString t = b.text();
            for (qsizetype step = 1; k < t.size(); k += step) {
                const size_t s = textcodec::encodedSize(t, k, step, ends_);
                if (n + s > max) {
                    full = true;
                    break;
                }
                n += s;
                end += static_cast<int>(step);
            }
            b = b.next();
            if (full || !b.isValid())
                break;
            if (n + textcodec::lineEndSize(ends_) > max)
                break;
            n += textcodec::lineEndSize(ends_);
            end += 1;
            k = 0;
        }
    }
    std::memcpy(out, c.bytes.data() + from, n);
    pos = end;
    return n;
}

size_t MleWidget::exportLength(int from, int to)
{
    from = boundary(from);
    to = to < 0 ? textLength() : boundary(std::max(to, from));
    return byteOffset(to) - byteOffset(from);
}

int MleWidget::find(const char* bytes, size_t n, int from, int to, bool caseSensitive, int& length)
{
    // A search runs over the exported bytes, kept until the text changes, so
    // that searching many notes costs little more than reading their bytes.
    // From the start the document is not asked anything: after a scan of
    // many notes its structures are out of every cache, and asking would
    // cost more than reading the bytes.
    if (n == 0 || (from > 0 && from > textLength()))
        return -1;
    const int start = from > 0 ? boundary(from) : 0;
    textsearch::Place place{start == 0 ? 0 : byteOffset(start), start};
    const std::string_view text = exported().bytes;
    const std::string needle = textsearch::canonicalNeedle(bytes, n, ends_);
    textsearch::Match m;
    if (caseSensitive) {
        m = textsearch::findExact(text, place, needle, ends_);
    } else {
        m = textsearch::findFolded(text, place, needle, ends_);
    }
    if (m.position < 0 || (to >= 0 && m.position + m.length > to))
        return -1;
    length = m.length;
    return m.position;
}

void MleWidget::replaceSelection(const char* bytes, size_t n)
{
    QTextCursor c = textCursor();
    c.insertText(textcodec::decode(bytes, n, ends_));
    setTextCursor(c);
}

void MleWidget::select(int anchor, int cursor)
{
    QTextCursor c(document());
    c.setPosition(boundary(anchor));
    c.setPosition(boundary(cursor), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void MleWidget::keyPressEvent(QKeyEvent* e)
{
    // Shift+Enter would put a line separator inside the line; here every
    // line end is a real one.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(), e->isAutoRepeat(),
                        static_cast<quint16>(e->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        e->setAccepted(plain.isAccepted());
        return;
    }
    // Alt with a key is a command key (a frame's accelerator, a mnemonic),
    // never a character of the text.
    if ((e->modifiers() & Qt::AltModifier) && !e->text().isEmpty() && e->text().at(0).isPrint()) {
        e->ignore();
        return;
    }
    const QString typed = textcodec::fromOutside(e->text());
    if (typed != e->text()) {
        QKeyEvent kept(e->type(), e->key(), e->modifiers(), typed, e->isAutoRepeat(), static_cast<quint16>(e->count()));
        QPlainTextEdit::keyPressEvent(&kept);
        e->setAccepted(kept.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void MleWidget::inputMethodEvent(QInputMethodEvent* e)
{
    const QString committed = textcodec::fromOutside(e->commitString());
    if (committed != e->commitString()) {
        QInputMethodEvent kept(e->preeditString(), e->attributes());
        kept.setCommitString(committed, e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&kept);
        e->setAccepted(kept.isAccepted());
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

bool MleWidget::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void MleWidget::insertFromMimeData(const QMimeData* source)
{
    // Pasted text goes through the codec like any other, so that it can hold
    // nothing the export would not give back.
    if (!canInsertFromMimeData(source) || isReadOnly())
        return;
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    const QByteArray utf8 = text.toUtf8();
    replaceSelection(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QMimeData* MleWidget::createMimeDataFromSelection() const
{
    // The copied text is the selected bytes, not their escapes.
    std::string bytes;
    textcodec::encode(textCursor().selectedText(), bytes);
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return data;
}
