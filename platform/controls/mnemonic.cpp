// Mnemonic markers in control texts.
#include "controls/mnemonic.h"

namespace pmmnemonic {

QString forButton(const std::string& text)
{
    QString in = QString::fromUtf8(text.c_str()), out;
    // A "~" with nothing after it stays as it is: "~Save~" gives "&Save~".
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '&')
            out += "&&";
        else if (in[i] == '~' && i + 1 < in.size())
            out += '&';
        else
            out += in[i];
    }
    return out;
}

QString plain(const std::string& text)
{
    QString in = QString::fromUtf8(text.c_str()), out;
    // Drops each "~" that has a character after it, so "E~xit" gives "Exit".
    for (qsizetype i = 0; i < in.size(); ++i)
        if (in[i] != '~' || i + 1 >= in.size())
            out += in[i];
    return out;
}

QChar letter(const std::string& text)
{
    QString in = QString::fromUtf8(text.c_str());
    // Only the first "~" counts; when it ends the text, the result is null.
    qsizetype at = in.indexOf('~');
    return at >= 0 && at + 1 < in.size() ? in[at + 1].toLower() : QChar();
}

}  // namespace pmmnemonic
