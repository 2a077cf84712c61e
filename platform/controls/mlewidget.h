// The Qt mirror of a multi-line edit control: a plain-text editor whose text
// goes in and out as bytes (textcodec.h). Positions are the document's
// cursor positions; a line end is one position.
#pragma once

#include "pmtypes.h"
#include "controls/textcodec.h"

#include <QPixmap>
#include <QPlainTextEdit>

#include <string>
#include <vector>

class MleWidget : public QPlainTextEdit {
    Q_OBJECT
public:
    MleWidget(ULONG style, QWidget* parent);

    void setLineEnds(textcodec::LineEnds ends);
    void setWrap(bool on);
    bool wraps() const;

    int textLength() const;

    // Inserts bytes at pos as the program's own import: no edit for the
    // changed flag, no step to undo, the view's cursor stays where it was.
    // Returns the position behind the inserted text.
    int importBytes(int pos, const char* bytes, size_t n);
    // Copies the whole characters from pos that fit in max bytes; pos moves
    // past them. Returns the bytes copied.
    size_t exportBytes(int& pos, char* out, size_t max);
    // The bytes an export of [from, to) yields; to < 0 means to the end.
    size_t exportLength(int from, int to);

    // The first match of the bytes at or after from that ends at or before
    // to (to < 0: the end), or -1; length is set to the match's length.
    // Without case sensitivity both sides compare by their full Unicode case
    // folding; bytes that are not UTF-8 compare as they are.
    int find(const char* bytes, size_t n, int from, int to, bool caseSensitive, int& length);
    // Replaces the selection (or inserts at the cursor) as an edit.
    void replaceSelection(const char* bytes, size_t n);
    void select(int anchor, int cursor);

signals:
    // The text changed other than by an import.
    void edited();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void pinScrollBars();

    // The caret is drawn here, not by the editor, so that a blink can show
    // the pixels under it again from a copy instead of drawing its line:
    // drawing a line draws every glyph of it, the clipped ones too.
    struct BlinkKey {
        int position = -1, anchor = -1, edits = -1, hScroll = 0, vScroll = 0;
        QSize size;
        bool focus = false;
        bool operator==(const BlinkKey&) const = default;
    };
    BlinkKey blinkKey() const;
    QRect blinkRect() const;
    void drawCaret(QPainter& p, const QRect& clip);
    static QPixmap pixelsShown(QPainter& p, const QRect& r);
    int caretWidth_ = 1;
    int edits_ = 0;              // counts changes of the text
    QPixmap blinkPixels_;        // what lies under the caret, without it
    QRect blinkPixelsRect_;
    BlinkKey blinkPixelsKey_;

    struct ExportCache {
        bool valid = false;
        std::string bytes;
        // The byte offset of each block, found in the bytes when first asked
        // for (a save reads the whole text and needs none).
        bool startsFound = false;
        std::vector<size_t> blockStarts;
    };

    const ExportCache& exported();
    const std::vector<size_t>& blockStarts();
    void keepImportedBytes(const char* bytes, size_t n);
    size_t exportShort(int start, int& pos, char* out, size_t max);
    void applyWrap();
    // Breaks words anywhere while a block holds one too long to look past.
    void checkLongWords(int from, int added);
    // Wrapping is laid out once control returns to the event loop, so that
    // switching it off and on again around an export costs nothing.
    bool wrapWanted_ = false;
    bool wrapPending_ = false;
    int boundary(int pos) const;          // clamped, never inside a surrogate pair
    size_t byteOffset(int pos);           // pos at a boundary
    const char* lineEnd() const;

    textcodec::LineEnds ends_ = textcodec::LineEnds::Lf;
    bool importing_ = false;
    ExportCache cache_;
};
