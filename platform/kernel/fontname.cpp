// PM font texts ("points.face") to Qt fonts and back.
#include "kernel/fontname.h"

#include <QStringList>

namespace pmfont {

// Splits at dots: "12.Helv.Bold" gives 12 points, face "Helv" and the style "Bold". Without a dot
// the whole text is the face and the size stays Qt's default.
QFont fromNameSize(const char* nameSize)
{
    QString text = QString::fromUtf8(nameSize);
    int dot = text.indexOf('.');
    bool ok = false;
    int points = dot > 0 ? text.left(dot).toInt(&ok) : 0;
    QStringList parts = text.mid(dot + 1).split('.');
    QString face = parts.value(0);
    QFont f;
    const QString lower = face.toLower();
    if (lower == "helv" || lower.startsWith("helvetica") || lower == "system proportional" || lower == "warpsans") {
        f.setStyleHint(QFont::SansSerif);
        f.setFamily("Sans Serif");
    } else if (lower.startsWith("tms rmn") || lower.startsWith("times")) {
        f.setStyleHint(QFont::Serif);
        f.setFamily("Serif");
    } else if (lower.startsWith("courier") || lower.startsWith("system vio") || lower.startsWith("system monospaced")) {
        f.setStyleHint(QFont::Monospace);
        f.setFamily("Monospace");
    } else if (!face.isEmpty()) {
        f.setFamily(face);
    }
    // Sizes outside 1 to 199, or not a number, leave the default size.
    if (ok && points > 0 && points < 200)
        f.setPointSize(points);
    // Part 0 is the face, so styles start at 1; unknown ones are ignored.
    for (int i = 1; i < parts.size(); ++i) {
        if (parts[i].compare("Bold", Qt::CaseInsensitive) == 0)
            f.setBold(true);
        else if (parts[i].compare("Italic", Qt::CaseInsensitive) == 0)
            f.setItalic(true);
    }
    return f;
}

QString toNameSize(const QFont& font)
{
    // A font sized in pixels reports -1 for both point sizes and ends up as 10.
    int points = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    if (points <= 0)
        points = 10;
    // The face is the Qt family, so "8.Helv" read by fromNameSize comes back as "8.Sans Serif".
    QString text = QString("%1.%2").arg(points).arg(font.family());
    if (font.bold())
        text += ".Bold";
    if (font.italic())
        text += ".Italic";
    return text;
}

}  // namespace pmfont
