// The message box window: built on a frame of the platform, so that it looks
// and behaves as every other dialog does, and run in the program's message loop.
#include "dialogs/messageboxwindow.h"
#include "dialogs/dialogowner.h"
#include "kernel/wincore.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <map>

namespace {

// Text wider than this wraps.
constexpr int maxTextWidth = 420;
constexpr int margin = 12;

std::map<HWND, MessageBoxWindow*>& boxes()
{
    static std::map<HWND, MessageBoxWindow*> table;
    return table;
}

QStyle::StandardPixmap pixmapFor(MessageBoxWindow::Icon icon)
{
    switch (icon) {
    case MessageBoxWindow::Icon::information:
        return QStyle::SP_MessageBoxInformation;
    case MessageBoxWindow::Icon::warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageBoxWindow::Icon::error:
        return QStyle::SP_MessageBoxCritical;
    case MessageBoxWindow::Icon::query:
        return QStyle::SP_MessageBoxQuestion;
    case MessageBoxWindow::Icon::none:
        break;
    }
    return QStyle::SP_CustomBase;
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(HWND owner, const QString& caption, const QString& text, Icon icon,
                                   const std::vector<Button>& buttons, ULONG escapeId)
    : owner_(owner)
    , escapeId_(escapeId)
{
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, FS_DLGBORDER, &flags, nullptr, caption.toUtf8().constData(), 0,
                                NULLHANDLE, 0, nullptr);
    QWidget* w = window();
    if (!w)
        return;
    boxes()[frame_] = this;
    previousProc_ = WinSubclassWindow(frame_, frameProc);
    pmdialog::makeTransient(w, owner);
    w->setWindowModality(Qt::ApplicationModal);

    content_ = new QWidget(w);
    for (const Button& b : buttons) {
        auto* button = new QPushButton(b.text, content_);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, id = b.id] { answer(id); });
        buttons_.emplace_back(button, b.id);
    }
    if (!buttons_.empty())
        buttons_.front().first->setDefault(true);
    buildContent(text, icon);
    placeOnOwner();
}

MessageBoxWindow::~MessageBoxWindow()
{
    // The frame's own procedure sees its WM_DESTROY through this one.
    if (pmcore::find(frame_))
        WinDestroyWindow(frame_);
    boxes().erase(frame_);
}

QWidget* MessageBoxWindow::window() const { return pmcore::widgetOf(frame_); }

void MessageBoxWindow::buildContent(const QString& text, Icon icon)
{
    auto* grid = new QGridLayout(content_);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setHorizontalSpacing(margin);
    grid->setVerticalSpacing(margin);
    QStyle* style = content_->style();
    int column = 0;
    if (icon != Icon::none) {
        int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, content_);
        auto* picture = new QLabel(content_);
        picture->setPixmap(style->standardIcon(pixmapFor(icon), nullptr, content_).pixmap(size, size));
        picture->setFixedSize(size, size);
        grid->addWidget(picture, 0, column++, Qt::AlignTop);
    }
    auto* label = new QLabel(content_);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    // The label's size is fixed from the text, so the box's own is exact.
    QFontMetrics fm(label->font());
    QRect r = fm.boundingRect(QRect(0, 0, maxTextWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
    label->setFixedSize(r.width() + 4, std::max(r.height(), fm.height()));
    grid->addWidget(label, 0, column, Qt::AlignTop);

    auto* row = new QHBoxLayout;
    row->addStretch();
    for (auto& [button, id] : buttons_) {
        button->setMinimumWidth(std::max(75, button->sizeHint().width()));
        row->addWidget(button);
    }
    row->addStretch();
    grid->addLayout(row, 1, 0, 1, column + 1);
    grid->activate();
}

// The client area's size, with the frame's decorations around it, centred on
// the owner's window (or on the screen) and kept on the screen.
void MessageBoxWindow::placeOnOwner()
{
    QSize inside = content_->layout()->sizeHint();
    RECTL r{0, 0, inside.width(), inside.height()};
    WinCalcFrameRect(frame_, &r, FALSE);
    LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    LONG border = -r.xLeft, title = r.yTop - inside.height() - border;
    content_->setGeometry(border, border + title, inside.width(), inside.height());

    const WindowRecord& d = pmcore::desktop();
    QRect area(0, 0, d.cx, d.cy);
    if (!pmcore::isDesktopLike(owner_))
        if (WindowRecord* o = pmcore::find(owner_); o && o->widget && o->widget->window()->isVisible())
            area = o->widget->window()->geometry();
    QPoint centre = area.center();
    LONG x = std::clamp<LONG>(centre.x() - cx / 2, 0, std::max<LONG>(0, d.cx - cx));
    LONG qtY = std::clamp<LONG>(centre.y() - cy / 2, 0, std::max<LONG>(0, d.cy - cy));
    WinSetWindowPos(frame_, NULLHANDLE, x, d.cy - qtY - cy, cx, cy, SWP_MOVE | SWP_SIZE);
}

ULONG MessageBoxWindow::run()
{
    if (!window())
        return MBID_ERROR;
    const HWND before = pmcore::activeFrame();
    // Counted while it is on screen, however the loop below ends.
    struct Shown {
        Shown() { ++pmcore::messageBoxesShown(); }
        ~Shown() { --pmcore::messageBoxesShown(); }
    } shown;
    if (!buttons_.empty())
        buttons_.front().first->setFocus(Qt::OtherFocusReason);
    WinSetWindowPos(frame_, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    while (!answered_) {
        QMSG msg;
        if (!WinGetMsg(0, &msg, 0, 0, 0)) {
            // The program is ending: the box ends too, and the outer loop
            // still sees WM_QUIT.
            WinPostMsg(0, WM_QUIT, msg.mp1, msg.mp2);
            answer(escapeId_);
            break;
        }
        WinDispatchMsg(0, &msg);
    }
    pmdialog::giveActivationBack(before, activeAtAnswer_, owner_, frame_);
    return result_;
}

void MessageBoxWindow::answer(ULONG id)
{
    if (answered_)
        return;
    bool known = std::any_of(buttons_.begin(), buttons_.end(), [id](const auto& b) { return b.second == id; });
    result_ = known ? id : escapeId_;
    answered_ = true;
    activeAtAnswer_ = pmcore::activeFrame();
    // Hidden still modal: Qt ends a window's modality only as it hides.
    WinShowWindow(frame_, FALSE);
    // Wakes the loop, which may be waiting for input.
    WinPostMsg(frame_, WM_NULL, nullptr, nullptr);
}

// Tab and the arrows walk the buttons; Enter presses the one with the
// focus, Escape gives the escape answer.
bool MessageBoxWindow::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier)
        return false;
    switch (k->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveFocus(obj, !(k->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveFocus(obj, false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* b = qobject_cast<QPushButton*>(obj))
            b->click();
        return true;
    case Qt::Key_Escape:
        answer(escapeId_);
        return true;
    default:
        return false;
    }
}

void MessageBoxWindow::moveFocus(QObject* from, bool forward)
{
    if (buttons_.empty())
        return;
    long n = static_cast<long>(buttons_.size()), at = 0;
    for (long i = 0; i < n; ++i)
        if (buttons_[i].first == from)
            at = i;
    at = forward ? (at + 1) % n : (at - 1 + n) % n;
    buttons_[at].first->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// The system menu's Close and the desktop's close request are Escape.
MRESULT MessageBoxWindow::frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto it = boxes().find(hwnd);
    MessageBoxWindow* box = it == boxes().end() ? nullptr : it->second;
    if (msg == WM_CLOSE && box) {
        box->answer(box->escapeId_);
        return nullptr;
    }
    PFNWP previous = box ? box->previousProc_ : nullptr;
    return previous ? previous(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}
