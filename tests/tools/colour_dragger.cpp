// Another program's colour picker, for the X tests: a window of one colour
// that drags it the plain Qt way (application/x-color, and its name as text).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace {

class Source : public QWidget {
protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton) || dragging_)
            return;
        dragging_ = true;
        auto* data = new QMimeData;
        data->setColorData(QColor(0x12, 0x34, 0x56));
        data->setText("#123456");
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        dragging_ = false;
    }

private:
    bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Source w;
    w.setWindowTitle("Colour source");
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    w.setPalette(p);
    w.setAutoFillBackground(true);
    w.resize(120, 120);
    w.move(760, 60);
    w.show();
    return app.exec();
}
