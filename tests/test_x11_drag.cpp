// Moving a note by dragging its text with the right mouse button, on a real
// desktop under each window manager of the table: the note follows the
// pointer's whole way since the button went down, the way that came before
// the drag was recognised included.
#include "support/notesfile.h"
#include "support/x11session.h"

namespace {

class X11Drag : public X11ManagerTest {};

TEST_P(X11Drag, ANoteDraggedByItsTextMovesAsFarAsThePointer)
{
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, plainNote(200, 300, 300, 200), "alpha")
                               .bytes());
    startVelko({"^Note #1$"});
    QString note = frame("^Note #1$");
    const QRect before = geometry(note);
    drag(note, 150, 120, 120, 80, 3);   // PM's button 2 is the right one
    ASSERT_TRUE(waitFor([&] { return geometry(note).topLeft() != before.topLeft(); })) << "the note did not move";
    ASSERT_TRUE(waitForSettled());
    const QPoint moved = geometry(note).topLeft() - before.topLeft();
    EXPECT_NEAR(moved.x(), 120, 1) << "moved by " << moved.x() << "," << moved.y();
    EXPECT_NEAR(moved.y(), 80, 1) << "moved by " << moved.x() << "," << moved.y();
    EXPECT_EQ(geometry(note).size(), before.size());
}

VELKO_X11_MANAGERS(X11Drag);

}  // namespace
