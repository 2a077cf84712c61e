// The Qt mirror of the multi-line edit control.
#include "controls/mlewidget.h"
#include "controls/textsearch.h"
#include "pmwin.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstring>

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
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        cache_.valid = false;
        if (!importing_ && (removed || added))
            emit edited();
    });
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
    if (wrapPending_)
        return;
    wrapPending_ = true;
    QTimer::singleShot(0, this, [this] {
        wrapPending_ = false;
        applyWrap();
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

const MleWidget::ExportCache& MleWidget::exported()
{
    if (cache_.valid)
        return cache_;
    cache_.bytes.clear();
    cache_.blockStarts.clear();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (!cache_.blockStarts.empty())
            cache_.bytes += lineEnd();
        cache_.blockStarts.push_back(cache_.bytes.size());
        textcodec::encode(b.text(), cache_.bytes, ends_);
    }
    cache_.valid = true;
    return cache_;
}

int MleWidget::boundary(int pos) const
{
    pos = std::clamp(pos, 0, textLength());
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
    if (pos >= textLength())
        return c.bytes.size();
    const QTextBlock b = document()->findBlock(pos);
    return c.blockStarts[b.blockNumber()] + textcodec::encodedLength(QStringView(b.text()).left(pos - b.position()), ends_);
}

size_t MleWidget::exportBytes(int& pos, char* out, size_t max)
{
    const int start = boundary(pos);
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
    QPlainTextEdit::keyPressEvent(e);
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
