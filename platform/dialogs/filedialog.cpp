// The standard file dialog on Qt's own (widget-based) file dialog.
#include "automation/automationstate.h"
#include "dialogs/dialogowner.h"
#include "kernel/wincore.h"
#include "pmstddlg.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cstring>

namespace {

// Runs Qt's file dialog modally for a FILEDLG and writes the outcome back into it. The fields set
// up the dialog before exec(); a zero timer then centres it and calls the automation hook from
// inside its event loop. When the loop ends the activation is handed back first, and only then is
// the choice read and copied.
void startFrom(QFileDialog& dialog, const char* fullFile)
{
    // strnlen bounds the read, so a buffer filled without a terminator is not overrun.
    QString name = QFile::decodeName(QByteArray(fullFile, static_cast<qsizetype>(strnlen(fullFile, CCHMAXPATH))));
    if (name.isEmpty()) {
        dialog.setDirectory(QDir::currentPath());
        return;
    }
    QFileInfo info(name);
    dialog.setDirectory(info.absolutePath());
    if (!info.isDir())
        dialog.selectFile(info.fileName());
}

void centreOn(QFileDialog& dialog, QWidget* owner)
{
    QRect area = owner ? owner->frameGeometry() : QRect();
    if (!area.isValid())
        return;
    // The frame's rectangle, because move() places the frame's corner and not the client area's.
    QRect r = dialog.frameGeometry();
    r.moveCenter(area.center());
    dialog.move(r.topLeft());
}

}  // namespace

HWND WinFileDlg(HWND, HWND owner, FILEDLG* fd)
{
    // A refused structure is left untouched, lReturn included.
    if (!fd || fd->cbSize != sizeof(FILEDLG))
        return NULLHANDLE;
    fd->lReturn = 0;
    fd->lSRC = 0;
    // Its parent makes it a dialog transient for the owner's window (the
    // main window's for the desktop), which it is also centred on.
    QWidget* ownerWidget = pmdialog::transientParentFor(owner);
    QFileDialog dialog(ownerWidget);
    // The item views disabled below are child widgets, which a native dialog would not have.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A save-as dialog asks before its choice replaces an existing file
    // (Qt's own question, answered Yes or No).
    bool saveAs = (fd->fl & FDS_SAVEAS_DIALOG) != 0;
    dialog.setAcceptMode(saveAs ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saveAs ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (fd->pszTitle)
        dialog.setWindowTitle(QString::fromUtf8(fd->pszTitle));
    if (fd->pszOKButton)
        dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8(fd->pszOKButton));
    if (fd->pszIType)
        dialog.setNameFilter(QString::fromUtf8(fd->pszIType));
    startFrom(dialog, fd->szFullFile);
    if (saveAs && !(fd->fl & FDS_ENABLEFILELB))
        for (auto* view : dialog.findChildren<QAbstractItemView*>())
            view->setEnabled(false);

    // Copied before exec(), as szFullFile is overwritten with the choice later. The entry is
    // recorded even if the user cancels.
    pmauto::FileDialogSeen seen{owner, fd->pszTitle ? fd->pszTitle : "",
                                std::string(fd->szFullFile, strnlen(fd->szFullFile, CCHMAXPATH)), fd->fl};
    pmauto::state().fileDialogs.push_back(seen);
    QPointer<QFileDialog> guard(&dialog);
    bool centre = (fd->fl & FDS_CENTER) != 0;
    // Fires only once exec() runs the event loop. The lambda holds its own copy of `seen` and
    // checks the pointer in case the dialog has gone.
    QTimer::singleShot(0, &dialog, [guard, centre, ownerWidget, seen] {
        if (!guard)
            return;
        if (centre)
            centreOn(*guard, ownerWidget);
        if (auto answer = pmauto::state().fileDialogStarted)
            answer(seen, guard.data());
    });
    // The active frame when it ends, before a manager's fallback is heard of.
    const HWND before = pmcore::activeFrame();
    HWND atEnd = 0;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&atEnd] { atEnd = pmcore::activeFrame(); });
    int outcome = dialog.exec();
    pmdialog::giveActivationBack(before, atEnd, owner);
    if (outcome != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        // Cancelling still returns a valid handle, so callers tell it from OK by lReturn;
        // NULLHANDLE is for errors.
        fd->lReturn = DID_CANCEL;
        return owner ? owner : HWND_DESKTOP;
    }
    QByteArray chosen = QFile::encodeName(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
    // Counted in encoded bytes, with one kept for the terminator: the longest path that fits has
    // CCHMAXPATH - 1. A longer one leaves szFullFile as it was.
    if (chosen.size() >= static_cast<qsizetype>(CCHMAXPATH)) {
        fd->lSRC = FDS_ERR_NAME_TOO_LONG;
        return NULLHANDLE;
    }
    std::memcpy(fd->szFullFile, chosen.constData(), static_cast<size_t>(chosen.size()));
    fd->szFullFile[chosen.size()] = 0;
    fd->lReturn = DID_OK;
    return owner ? owner : HWND_DESKTOP;
}
