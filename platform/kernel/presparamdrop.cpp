// Drops of colours and fonts on any window, turned into WinSetPresParam.
#include "kernel/presparamdrop.h"
#include "kernel/wincore.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

namespace {

// Turns a colour or font dropped on a widget into a presentation parameter of the window behind
// it. An event filter on the application sees drag events before the widgets do, finds the window
// a widget mirrors and answers the drag itself when the data is a colour or a font; a drop then
// goes through WinSetPresParam. The filter works once install has run, and a widget is offered
// drags only after acceptDrops.
bool carriesPresParam(const QMimeData* m)
{
    return m && (m->hasColor() || m->hasFormat(pmdrop::fontMimeType));
}

// Sets what was dropped on the window of the widget; false when the data
// holds nothing usable.
bool applyDrop(HWND hwnd, const QMimeData* m, Qt::KeyboardModifiers mods)
{
    if (m->hasColor()) {
        QColor c = qvariant_cast<QColor>(m->colorData());
        if (!c.isValid())
            return false;
        ULONG rgb = (ULONG(c.red()) << 16) | (ULONG(c.green()) << 8) | ULONG(c.blue());
        ULONG id = (mods & Qt::ControlModifier) ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR;
        return WinSetPresParam(hwnd, id, sizeof rgb, &rgb);
    }
    QByteArray name = m->data(pmdrop::fontMimeType);
    int dot = name.indexOf('.');
    // "10.Helv" passes: the dot is at 2 and "10" is all digits. ".Helv" fails with the dot at 0,
    // "10." for want of a face.
    bool points = dot > 0 && std::all_of(name.begin(), name.begin() + dot, [](char c) { return c >= '0' && c <= '9'; });
    if (!points || dot + 1 >= name.size() || name.contains('\0'))
        return false;   // not "points.face"
    // The size takes in the null that QByteArray keeps after its data.
    return WinSetPresParam(hwnd, PP_FONTNAMESIZE, ULONG(name.size() + 1), name.data());
}

class DropFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        auto* w = obj->isWidgetType() ? static_cast<QWidget*>(obj) : nullptr;
        // Drag enter and move events derive from QDropEvent, so one cast serves all three types.
        auto* de = static_cast<QDropEvent*>(e);
        HWND hwnd = w ? pmcore::hwndOfWidget(w) : 0;
        if (!hwnd || !carriesPresParam(de->mimeData()))
            return false;   // text and everything else: the widget's own
        de->setDropAction(Qt::CopyAction);
        // An unusable drop is refused but still consumed, so the widget does not handle it a
        // second time.
        if (e->type() == QEvent::Drop && !applyDrop(hwnd, de->mimeData(), de->modifiers())) {
            de->ignore();
            return true;
        }
        de->accept();
        return true;
    }
};

}  // namespace

namespace pmdrop {

QMimeData* colourData(const QColor& colour)
{
    auto* m = new QMimeData;
    m->setColorData(colour);
    return m;
}

QMimeData* fontData(const QString& nameSize)
{
    auto* m = new QMimeData;
    m->setData(fontMimeType, nameSize.toUtf8());
    return m;
}

void install()
{
    // Turns null when the application object deletes the filter, so a later application gets a new
    // one.
    static QPointer<QObject> filter;
    if (filter || !qApp)
        return;
    filter = new DropFilter(qApp);
    qApp->installEventFilter(filter);
}

void acceptDrops(QWidget* w)
{
    w->setAcceptDrops(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        area->viewport()->setAcceptDrops(true);
}

}  // namespace pmdrop
